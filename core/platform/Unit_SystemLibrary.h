#pragma once
// System libraries the program needs only on some paths (libcurl, the ODBC driver manager, X
// extensions), loaded at their first use instead of being linked: every library linked into the
// program is mapped and relocated before main(), and the program's own symbols are looked up across
// all of them. A library is opened by its soname from the system's library folders, as the dynamic
// linker would at start, and stays loaded for the life of the process.

#include <QString>

#include <initializer_list>

// One function of a library and the table field its address goes to.
class TSystemFunction {
public:
    template <typename TFunction>
    TSystemFunction(const char* aName, TFunction*& aField)
        : mName(aName)
        , mField(&aField)
        , mAssign(&Assign<TFunction>) {}

    const char* Name() const { return mName; }
    void Set(void* aAddress) const { mAssign(mField, aAddress); }

private:
    template <typename TFunction>
    static void Assign(void* aField, void* aAddress) {
        *static_cast<TFunction**>(aField) = reinterpret_cast<TFunction*>(aAddress);
    }

    const char* mName;
    void* mField;
    void (*mAssign)(void*, void*);
};

// Opens the library (never closed again: others in the process may share it) and fills every field.
// False when it cannot be opened or lacks a function; every field is null then and aError says why
// ("Cannot load libodbc.so.2: ...", "libodbc.so.2 has no SQLDriversW").
bool LoadSystemLibrary(const char* aSoname, std::initializer_list<TSystemFunction> aFunctions,
                       QString& aError);

// A table of a library's functions, filled by the load function it is made with. Made as a function's
// static, it is filled once per process at the first call from any thread (later callers wait for the
// first): `static const TSystemLibrary<TTable> library(Load); return library.Table(aError);`.
template <typename TTable>
class TSystemLibrary {
public:
    // aLoad(TTable&, QString& aError) -> bool, mostly LoadSystemLibrary with the table's fields.
    template <typename TLoad>
    explicit TSystemLibrary(TLoad aLoad) {
        mLoaded = aLoad(mTable, mError);
        if (!mLoaded)
            mTable = TTable(); // a half-filled table is never handed out
    }
    TSystemLibrary(const TSystemLibrary&) = delete;
    TSystemLibrary& operator=(const TSystemLibrary&) = delete;

    // Null when the library could not be loaded; aError, when given, then says why.
    const TTable* Table(QString* aError = nullptr) const {
        if (!mLoaded && aError)
            *aError = mError;
        return mLoaded ? &mTable : nullptr;
    }

private:
    TTable mTable{};
    bool mLoaded = false;
    QString mError;
};
