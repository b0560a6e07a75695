/*
 * Converts between a connection string and the fields of the connection dialog.
 * OdbcChoiceFromConnectionString falls back to eAdvanced, keeping the raw text, whenever the
 * fields could not show the string faithfully. OdbcConnectionStringFromChoice rebuilds a string in
 * a fixed order: DSN or DRIVER with SERVER, PORT and DATABASE, then the other attributes, then UID
 * and PWD.
 */
#include "odbc/Unit_OdbcConnectionChoice.h"

#include "odbc/Unit_OdbcConnectionString.h"

namespace {

// Keys are matched case-insensitively, so "uid" and "Uid" both fill User.
bool Is(const QString& aKey, const char* aName) {
    return aKey.compare(QLatin1String(aName), Qt::CaseInsensitive) == 0;
}

void AddIfSet(TConnectionStringPairs& aPairs, const char* aKey, const QString& aValue) {
    if (!aValue.isEmpty())
        aPairs.push_back({QString::fromLatin1(aKey), aValue});
}

} // namespace

TOdbcConnectionChoice OdbcChoiceFromConnectionString(const QString& aText) {
    TOdbcConnectionChoice choice;
    // Blank text gives the default choice: eDataSource with every field empty.
    if (aText.trimmed().isEmpty())
        return choice;
    const auto pairs = ParseConnectionString(aText);
    const bool dataSource = pairs && HasConnectionStringKey(*pairs, u"DSN");
    const bool driver = pairs && HasConnectionStringKey(*pairs, u"DRIVER");
    // Both at once, or a file DSN, or an OLE DB provider: the fields would lose what the string means.
    if (!pairs || dataSource == driver || HasConnectionStringKey(*pairs, u"Provider") ||
        HasConnectionStringKey(*pairs, u"FILEDSN")) {
        choice.Mode = TOdbcConnectionMode::eAdvanced;
        choice.Raw = aText;
        return choice;
    }
    choice.Mode = dataSource ? TOdbcConnectionMode::eDataSource : TOdbcConnectionMode::eDriver;
    TConnectionStringPairs others;
    for (const TConnectionStringPair& pair : *pairs) {
        QString* field = nullptr;
        // SERVER, PORT and DATABASE get fields only in driver mode; with a DSN they stay among the
        // others and are written back unchanged.
        if (Is(pair.Key, "DSN"))
            field = &choice.DataSource;
        else if (Is(pair.Key, "DRIVER"))
            field = &choice.Driver;
        else if (Is(pair.Key, "UID"))
            field = &choice.User;
        else if (Is(pair.Key, "PWD"))
            field = &choice.Password;
        else if (driver && Is(pair.Key, "SERVER"))
            field = &choice.Server;
        else if (driver && Is(pair.Key, "PORT"))
            field = &choice.Port;
        else if (driver && Is(pair.Key, "DATABASE"))
            field = &choice.Database;
        // A key given twice keeps its second value among the others, where the driver sees it.
        if (field && field->isEmpty())
            *field = pair.Value;
        else
            others.push_back(pair);
    }
    // Remaining pairs keep their order: "DSN=Sales;UID=u;Timeout=5" gives DataSource "Sales", User
    // "u" and OtherAttributes "Timeout=5".
    choice.OtherAttributes = SerializeConnectionString(others);
    return choice;
}

QString OdbcConnectionStringFromChoice(const TOdbcConnectionChoice& aChoice) {
    TConnectionStringPairs pairs;
    switch (aChoice.Mode) {
    case TOdbcConnectionMode::eAdvanced:
        // The raw text comes back unchanged, so an advanced string is never re-quoted.
        return aChoice.Raw;
    case TOdbcConnectionMode::eDataSource:
        // Without a data source the result is empty, even when other fields are set.
        if (aChoice.DataSource.isEmpty())
            return QString();
        pairs.push_back({QStringLiteral("DSN"), aChoice.DataSource});
        break;
    case TOdbcConnectionMode::eDriver:
        if (aChoice.Driver.isEmpty())
            return QString();
        pairs.push_back({QStringLiteral("DRIVER"), aChoice.Driver});
        AddIfSet(pairs, "SERVER", aChoice.Server);
        AddIfSet(pairs, "PORT", aChoice.Port);
        AddIfSet(pairs, "DATABASE", aChoice.Database);
        break;
    }
    // Further attributes that do not parse are left out rather than spliced into the string.
    if (const auto others = ParseConnectionString(aChoice.OtherAttributes))
        for (const TConnectionStringPair& pair : *others)
            pairs.push_back(pair);
    // UID and PWD always come last, so the example above is rebuilt as
    // "DSN=Sales;Timeout=5;UID=u".
    AddIfSet(pairs, "UID", aChoice.User);
    AddIfSet(pairs, "PWD", aChoice.Password);
    return SerializeConnectionString(pairs);
}
