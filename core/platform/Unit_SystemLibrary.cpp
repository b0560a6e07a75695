/*
 * Opens a shared library by its soname and copies each named function's address into its table
 * field; on any failure it nulls every field and puts the reason in aError.
 */
#include "platform/Unit_SystemLibrary.h"

#include <dlfcn.h>

bool LoadSystemLibrary(const char* aSoname, std::initializer_list<TSystemFunction> aFunctions,
                       QString& aError) {
    const QString soname = QString::fromLatin1(aSoname);
    const auto clear = [&] {
        for (const TSystemFunction& function : aFunctions)
            function.Set(nullptr);
    };
    // RTLD_NOW resolves all of the library's symbols here, so a missing dependency fails now and
    // not at a later call; RTLD_LOCAL keeps its symbols out of the process-wide lookup.
    void* handle = ::dlopen(aSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        clear();
        aError =
            QStringLiteral("Cannot load %1: %2").arg(soname, QString::fromLocal8Bit(reason ? reason : ""));
        return false;
    }
    for (const TSystemFunction& function : aFunctions) {
        void* address = ::dlsym(handle, function.Name());
        if (!address) {
            clear();
            aError = QStringLiteral("%1 has no %2").arg(soname, QString::fromLatin1(function.Name()));
            return false;
        }
        function.Set(address);
    }
    return true;
}
