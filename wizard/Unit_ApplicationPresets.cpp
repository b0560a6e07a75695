/*
 * Turns the applications folder into the presets the wizard offers and the records it configures
 * from. ListApplicationPresets drops the names that ReadDeprecatedPresetNames retires and merges
 * names that differ only in letter case, while the Find functions look files up ignoring case.
 * ReadApplicationPresetFile hands each "datasource" child of the "application" root to
 * ReadDatasourceElement. That function dispatches on each child's name to the script, step header
 * and client notification readers, all filling one datasource record.
 */
#include "Unit_ApplicationPresets.h"

#include "cloudapi/Unit_XmlElement.h"
#include "records/Unit_BareFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>

namespace {

const QString kXmlSuffix = QStringLiteral(".xml");

// A script without a filename is ignored. A missing initialstate counts as "enabled", and any
// state but "disabled" lists the script as enabled. "opened" and "openedkeys" also make it the
// open script, differing only in OpenScriptKeys. Primary is read apart from the state, so a
// disabled script can still be primary, and a later script overwrites OpenScript and
// PrimaryScript.
void ReadScriptElement(const TXmlElement& aElement,
                       TVoxidra2014ConfigurationApplicationDatasourceRecord& aDatasource) {
    const TXmlElement* fileName = aElement.firstChild(u"filename");
    if (!fileName)
        return;
    const TXmlElement* state = aElement.firstChild(u"initialstate");
    const QString initialState = state ? state->mText : QStringLiteral("enabled");
    const TXmlElement* primary = aElement.firstChild(u"primary");
    const QString file = fileName->mText;
    if (initialState == QLatin1String("disabled")) {
        aDatasource.DisabledScripts << file;
    } else {
        aDatasource.EnabledScripts << file;
        if (initialState == QLatin1String("opened")) {
            aDatasource.OpenScript = file;
            aDatasource.OpenScriptKeys = false;
        } else if (initialState == QLatin1String("openedkeys")) {
            aDatasource.OpenScript = file;
            aDatasource.OpenScriptKeys = true;
        }
    }
    if (primary && IsXmlTruthWord(primary->mText))
        aDatasource.PrimaryScript = file;
}

// Serves both header and subheader: aTextName picks the child holding the text. Unknown step names
// and empty localized text add nothing; repeated steps are appended, not replaced.
void ReadStepHeaderElement(const TXmlElement& aElement, const char16_t* aTextName, uint16_t aLanguageId,
                           std::vector<TStepHeaderRecord>& aHeaders) {
    const TXmlElement* stepType = aElement.firstChild(u"steptype");
    const TXmlElement* text = aElement.firstChild(aTextName);
    if (!stepType || !text)
        return;
    const TVoxidra2014ConfigurationStepEnum step = ConfigurationStepFromName(stepType->mText);
    const QString header = ReadLocalizedXmlText(*text, aLanguageId);
    if (step == eVoxidra2014ConfigurationStepUndefined || header.isEmpty())
        return;
    aHeaders.push_back({step, header});
}

void ReadClientNotificationElement(const TXmlElement& aElement, uint16_t aLanguageId,
                                   TVoxidra2014ConfigurationApplicationDatasourceRecord& aDatasource) {
    for (const TXmlElement& child : aElement.mChildren) {
        if (child.mName == QLatin1String("requiredfield")) {
            aDatasource.DefaultClientNotificationRequiredFields << child.mText;
        } else if (child.mName == QLatin1String("line")) {
            // Parts join in document order: recognitionfield "Name", text " calls ", callfield
            // "Number" gives "$(Name) calls #(Number)". Unknown parts add nothing, and a line left
            // empty is dropped.
            QString line;
            for (const TXmlElement& part : child.mChildren) {
                if (part.mName == QLatin1String("recognitionfield"))
                    line += QStringLiteral("$(") + part.mText + QLatin1Char(')');
                else if (part.mName == QLatin1String("callfield"))
                    line += QStringLiteral("#(") + part.mText + QLatin1Char(')');
                else if (part.mName == QLatin1String("text"))
                    line += ReadLocalizedXmlText(part, aLanguageId);
            }
            if (!line.isEmpty())
                aDatasource.DefaultClientNotification << line;
        }
    }
}

// False when the data source makes the whole file unreadable.
bool ReadDatasourceElement(const TXmlElement& aElement, uint16_t aLanguageId,
                           TVoxidra2014ConfigurationApplicationDatasourceRecord& aDatasource) {
    // Children are read in document order, so a repeated id, description or type keeps the last
    // one; unknown names are skipped.
    for (const TXmlElement& child : aElement.mChildren) {
        const QString& name = child.mName;
        if (name == QLatin1String("id")) {
            aDatasource.Id = child.mText;
        } else if (name == QLatin1String("description")) {
            aDatasource.Description = ReadLocalizedXmlText(child, aLanguageId);
        } else if (name == QLatin1String("type")) {
            aDatasource.DatasourceType = child.mText;
        } else if (name == QLatin1String("basesetting")) {
            const TXmlElement* identifier = child.firstChild(u"identifier");
            const TXmlElement* value = child.firstChild(u"value");
            // A setting with an empty identifier or value is skipped, not stored empty.
            if (identifier && value && !identifier->mText.isEmpty() && !value->mText.isEmpty())
                SetIdentifierValue(aDatasource.BaseSettings, identifier->mText, value->mText);
        } else if (name == QLatin1String("fieldtype")) {
            const TXmlElement* value = child.firstChild(u"value");
            // The only case that fails the whole file: a fieldtype with no value child.
            if (!value)
                return false;
            const int type = DatasourceFieldTypeFromCaption(value->mText);
            for (const TXmlElement& fieldName : child.mChildren)
                if (fieldName.mName == QLatin1String("fieldname"))
                    aDatasource.FieldTypes[static_cast<size_t>(type)] << fieldName.mText;
        } else if (name == QLatin1String("skipstep")) {
            const TVoxidra2014ConfigurationStepEnum step = ConfigurationStepFromName(child.mText);
            if (step != eVoxidra2014ConfigurationStepUndefined)
                aDatasource.SkipSteps.push_back(step);
        } else if (name == QLatin1String("script")) {
            ReadScriptElement(child, aDatasource);
        } else if (name == QLatin1String("stepheader")) {
            ReadStepHeaderElement(child, u"header", aLanguageId, aDatasource.StepHeaders);
        } else if (name == QLatin1String("stepsubheader")) {
            ReadStepHeaderElement(child, u"subheader", aLanguageId, aDatasource.StepSubHeaders);
        } else if (name == QLatin1String("clientnotification")) {
            ReadClientNotificationElement(child, aLanguageId, aDatasource);
        }
    }
    return true;
}

} // namespace

QString DefaultApplicationsFolder() {
    // Found ignoring letter case, like the files in it: the folder was made on Windows.
    return FindFolderIgnoringCase(QCoreApplication::applicationDirPath(), QStringLiteral("applications"));
}

// A missing or unopenable file gives an empty set. Each line is trimmed and ".xml" is removed
// wherever it occurs, ignoring case, before lowering: "  OldCrm.XML " becomes "oldcrm".
QSet<QString> ReadDeprecatedPresetNames(const QString& aFolder) {
    QSet<QString> names;
    const QString file = FindBareFileIgnoringCase(aFolder, QStringLiteral("deprecated.bak"));
    QFile input(file);
    if (file.isEmpty() || !input.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QTextStream stream(&input);
    while (!stream.atEnd()) {
        QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        line.remove(kXmlSuffix, Qt::CaseInsensitive);
        names.insert(line.toLower());
    }
    return names;
}

// The case-sensitive sort puts "Acme.xml" before "acme.xml", so "Acme" keeps its spelling and the
// later file only replaces the icon. The icon is looked up before the first letter is raised; both
// lookups ignore case, so they find the same file.
std::vector<TApplicationPresetEntry> ListApplicationPresets(const QString& aFolder) {
    const QSet<QString> retired = ReadDeprecatedPresetNames(aFolder);
    const QDir folder(aFolder);
    QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
    files.sort(Qt::CaseSensitive);
    std::vector<TApplicationPresetEntry> presets;
    QMap<QString, size_t> byLowerName;
    for (const QString& file : files) {
        QString name = file;
        // Removes every ".xml", ignoring case, so "a.xml.xml" lists as "a".
        name.remove(kXmlSuffix, Qt::CaseInsensitive);
        if (name.isEmpty() || retired.contains(name.toLower()))
            continue;
        const QString iconFile = FindBareFileIgnoringCase(aFolder, name + QStringLiteral(".png"));
        // Safe to index: empty names were skipped above.
        name[0] = name[0].toUpper();
        const auto known = byLowerName.constFind(name.toLower());
        if (known != byLowerName.constEnd()) {
            presets[*known].mIconFile = iconFile;
            continue;
        }
        byLowerName.insert(name.toLower(), presets.size());
        presets.push_back({name, iconFile});
    }
    return presets;
}

// An empty name returns at once instead of searching for a file named ".xml".
QString FindApplicationPresetFile(const QString& aFolder, const QString& aName) {
    if (aName.isEmpty())
        return QString();
    return FindBareFileIgnoringCase(aFolder, aName + kXmlSuffix);
}

QString PresetNameFromXmlFileSetting(const QString& aXmlFile) {
    QString name = aXmlFile;
    // The later of either separator wins: "C:\Presets\Acme.xml" gives "Acme.xml", then "Acme".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // Case-sensitive, unlike the listing: "Acme.XML" keeps its suffix.
    const qsizetype suffix = name.indexOf(kXmlSuffix);
    if (suffix >= 0)
        name.remove(suffix, kXmlSuffix.size());
    return name;
}

bool ReadApplicationPresetFile(const QString& aFile, const QString& aDisplayName, uint16_t aLanguageId,
                               TVoxidra2014ConfigurationApplicationRecord& aRecord) {
    // Resetting first keeps nothing from a record read earlier.
    InitApplicationRecord(aRecord);
    aRecord.DisplayName = aDisplayName;
    bool readable = true;
    const bool read = VisitXmlDocumentChildren(aFile, u"application", [&](const TXmlElement& aElement) {
        // Once a datasource fails, later elements are ignored. The broken record stays appended,
        // and the result becomes false.
        if (!readable || aElement.mName != QLatin1String("datasource"))
            return;
        aRecord.Datasources.emplace_back();
        InitApplicationDatasourceRecord(aRecord.Datasources.back());
        readable = ReadDatasourceElement(aElement, aLanguageId, aRecord.Datasources.back());
    });
    return read && readable;
}
