/*
 * Reads a folder's script XML files into a list of key and availability-record pairs in name
 * order, and answers lookups by index or by case-insensitive name. ReadScripts clears the list,
 * then passes each file to ReadScriptFile. That function walks the children of the "script" root,
 * gathering localized header and subheader texts and the availability fields. A file whose reading
 * does not complete is left out. Lookups that find nothing give an empty name or a freshly
 * initialized record.
 */
#include "Unit_ScriptManager.h"

#include "cloudapi/Unit_XmlElement.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The entry of one script file; false when the file is to be left out.
bool ReadScriptFile(const QString& aPath, uint16_t aLanguageId, TScriptAvailabilityRecord& aRecord) {
    // Fields the file does not set keep the initialized defaults.
    InitScriptAvailabilityRecord(aRecord);
    QString header;
    QString subheader;
    bool hasHeader = false;
    // Presence is tracked apart from the text, so a header present with empty text still counts
    // when the caption is joined.
    bool hasSubheader = false;
    const bool complete = VisitXmlDocumentChildren(aPath, u"script", [&](const TXmlElement& aElement) {
        if (aElement.mName == QLatin1String("header")) {
            header = ReadLocalizedXmlText(aElement, aLanguageId);
            hasHeader = true;
        } else if (aElement.mName == QLatin1String("subheader")) {
            subheader = ReadLocalizedXmlText(aElement, aLanguageId);
            hasSubheader = true;
        } else if (aElement.mName == QLatin1String("availability")) {
            for (const TXmlElement& child : aElement.mChildren) {
                if (child.mName == QLatin1String("unlinkedscript")) {
                    // With several such children, the last one wins.
                    aRecord.UnlinkedScript = TScriptManager::IsScriptTrueText(child.mText);
                } else if (child.mName == QLatin1String("requiredfield")) {
                    // Field names are kept in file order, duplicates included.
                    aRecord.RequiredRecognitionFields << child.mText;
                } else if (child.mName == QLatin1String("optionalfield")) {
                    aRecord.OptionalRecognitionFields << child.mText;
                } else if (child.mName == QLatin1String("requiredtype")) {
                    // A caption mapping to the custom-field type is not added.
                    const auto type = DatasourceFieldTypeFromCaption(child.mText);
                    if (type != eVoxidra2014CommunicationDatasourceFieldTypeCustomField)
                        aRecord.RequiredRecognitionTypes.push_back(type);
                }
            }
        }
    });
    // An incomplete read drops the whole file, even the parts already gathered.
    if (!complete)
        return false;
    // Header "Sales" and subheader "Orders" give "Sales - Orders"; with neither, the caption keeps
    // its initialized value.
    if (hasHeader && hasSubheader)
        aRecord.Caption = header + QStringLiteral(" - ") + subheader;
    else if (hasHeader)
        aRecord.Caption = header;
    else if (hasSubheader)
        aRecord.Caption = subheader;
    return true;
}

} // namespace

void TScriptManager::ClearScripts() {
    mScripts.clear();
}

void TScriptManager::ReadScripts(const QString& aBaseFolder, uint16_t aLanguageId) {
    // The old catalogue is gone even when the folder cannot be read.
    ClearScripts();
    QDir folder(aBaseFolder);
    // Sorted by name: the order a folder lists its files in is arbitrary here.
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.xml")},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& file : files) {
        QString key = file.fileName();
        // Only the lower-case ending goes: "X.XML" keeps it, as the Windows version has it.
        key.remove(QStringLiteral(".xml"));
        TScriptAvailabilityRecord record;
        // A file listed a moment ago may be gone by now.
        if (!file.exists() || !ReadScriptFile(file.filePath(), aLanguageId, record))
            continue;
        mScripts.emplace_back(key, record);
    }
}

QString TScriptManager::GetScriptFilename(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= ScriptCount())
        return QString();
    // The index follows the name order ReadScripts built.
    return mScripts[static_cast<size_t>(aIndex)].first;
}

TScriptAvailabilityRecord TScriptManager::GetScriptAvailabilityRecord(const QString& aFilename) const {
    for (const auto& entry : mScripts) {
        // If two keys differ only by case, the one earlier in the list is returned.
        if (entry.first.compare(aFilename, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    TScriptAvailabilityRecord record;
    InitScriptAvailabilityRecord(record);
    return record;
}

bool TScriptManager::IsScriptTrueText(const QString& aText) {
    return IsXmlTruthWord(aText);
}
