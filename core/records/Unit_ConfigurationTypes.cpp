/*
 * Maps the wizard step enum to the lower-case step names used in preset files and back, resets the
 * configuration records to their member defaults, and reads name=value values from the command
 * line. The step table is indexed by the enum's numeric value, so the table and the enum must list
 * the steps in the same order. The record initialisers rely on the defaults declared in the
 * structs, such as Undefined, false, -1 and empty lists.
 */
#include "Unit_ConfigurationTypes.h"

#include <QCoreApplication>

namespace {

// One entry per enum value in enum order: 16 step names plus the final empty entry, which belongs
// to Undefined.
const std::array<const char*, 17> kStepNames = {"application",
                                                "applicationdatasource",
                                                "clientnotification",
                                                "datasourcefields",
                                                "datasourceinformation",
                                                "datasourceoptions",
                                                "datasourcesettings",
                                                "datasourcetype",
                                                "finish",
                                                "scripts",
                                                "scriptcsdparams",
                                                "scriptfindapplication",
                                                "scriptkeystrokes",
                                                "scriptopenapplication",
                                                "scriptopenwebpage",
                                                "scripttype",
                                                ""};

} // namespace

QString ConfigurationStepName(TVoxidra2014ConfigurationStepEnum aStep) {
    const auto index = static_cast<size_t>(aStep);
    // An index past the table, such as an integer cast into the enum from outside its range,
    // yields empty text instead of reading out of bounds.
    return index < kStepNames.size() ? QString::fromLatin1(kStepNames[index]) : QString();
}

TVoxidra2014ConfigurationStepEnum ConfigurationStepFromName(const QString& aName) {
    // The loop stops before the final empty entry, so only the 16 real names can match. An empty
    // name would otherwise match that entry, which is why it is rejected up front and gives
    // Undefined.
    if (!aName.isEmpty())
        for (size_t i = 0; i + 1 < kStepNames.size(); ++i)
            if (aName == QLatin1String(kStepNames[i]))
                return static_cast<TVoxidra2014ConfigurationStepEnum>(i);
    return eVoxidra2014ConfigurationStepUndefined;
}

void InitApplicationDatasourceRecord(TVoxidra2014ConfigurationApplicationDatasourceRecord& aRecord) {
    // Value-initialisation resets every field to its declared default, for example OpenScriptKeys
    // false and every list and vector empty.
    aRecord = {};
}

void InitApplicationRecord(TVoxidra2014ConfigurationApplicationRecord& aRecord) {
    aRecord = {};
}

void InitScriptAvailabilityRecord(TScriptAvailabilityRecord& aRecord) {
    aRecord = {};
}

void InitZOLTIntegrationProgressInfoRecord(TZOLTIntegrationProgressInfoRecord& aRecord) {
    aRecord = {};
}

QString GetCommandLineValue(const QStringList& aArguments, const QString& aName, const QString& aDefault,
                            bool aCaseSensitive, bool aAllowPrefix) {
    const QString wanted = aCaseSensitive ? aName : aName.toLower();
    for (const QString& argument : aArguments) {
        // Only the first '=' separates name from value, so "path=a=b" has name "path" and value
        // "a=b".
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        // An argument without an equals sign has an empty name.
        QString name = eq < 0 ? QString() : argument.left(eq);
        if (!aCaseSensitive)
            name = name.toLower();
        // With aAllowPrefix, wanted "mode" and case-insensitive matching, "-Mode=1" lowers to
        // "-mode": its size is 5 = 4+1, it starts with '-', and the rest equals "mode", so the
        // call returns "1".
        const bool prefixed = aAllowPrefix && name.size() == wanted.size() + 1 &&
                              (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('/'))) &&
                              QStringView(name).mid(1) == wanted;
        if (name == wanted || prefixed)
            return eq < 0 ? QString() : argument.mid(eq + 1);
    }
    return aDefault;
}

QString GetCommandLineValue(const QString& aName, const QString& aDefault, bool aCaseSensitive,
                            bool aAllowPrefix) {
    // mid(1) drops the program path, which Qt places first in arguments().
    return GetCommandLineValue(QCoreApplication::arguments().mid(1), aName, aDefault, aCaseSensitive,
                               aAllowPrefix);
}
