/*
 * Prepares the wizard's collected record for storage and removes tokens of recognition fields that
 * are gone. Two template walkers, AnyTemplateText and AnyScriptText, visit every text in which a
 * field token may stand. The read-only checks use them with a const record, and TakeOutFieldTokens
 * uses them with a mutable one, so the same walk serves both finding tokens and removing them.
 * UpdateDisabledDatasourceFields combines those checks with catalogue availability and virtual
 * field definitions. PrepareSettingsForFinish runs that first, then sets the default application
 * name and each script's field flags, and for a scripts-only change empties the other parts.
 */
#include "Unit_WizardFinish.h"

#include <type_traits>

namespace {

// A field counts as virtual exactly when it carries a definition; such fields always stay enabled,
// and their definitions are searched for other fields' tokens.
bool IsVirtualField(const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aField) {
    return !aField.FieldDefinition.isEmpty();
}

// Hands aVisit every text of aTemplate in which a recognition field's token may stand; stops at the
// first for which it returns true.
template <typename TTemplate, typename TVisit>
bool AnyTemplateText(TTemplate& aTemplate, TVisit&& aVisit) {
    if (aVisit(aTemplate.Header))
        return true;
    for (auto& line : aTemplate.Body)
        if (aVisit(line))
            return true;
    return false;
}

// The same for the texts of aScript: the program, its arguments, the web page, the keys' texts and the
// macro parameters' values, which are handed over as text and written back when aVisit changed them.
template <typename TScript, typename TVisit>
bool AnyScriptText(TScript& aScript, TVisit&& aVisit) {
    // The first text for which aVisit returns true ends the walk, so later texts are not visited;
    // the removal callers always return false, so every text is visited.
    if (aVisit(aScript.ApplicationExePath) || aVisit(aScript.ApplicationArguments) || aVisit(aScript.WebPage))
        return true;
    for (auto& keystroke : aScript.KeyStrokes)
        if (aVisit(keystroke.ExtraValue))
            return true;
    for (auto& parameter : aScript.CSDParams) {
        // Macro parameter values are variants, converted to text for the visit; they are written
        // back only in a non-const instance and only when the text changed, so an untouched value
        // is never reassigned.
        QString text = VariantValueToText(parameter.Value);
        const QString before = text;
        const bool stop = aVisit(text);
        if constexpr (!std::is_const_v<TScript>)
            if (text != before)
                parameter.Value = text;
        if (stop)
            return true;
    }
    return false;
}

bool TemplateUsesField(const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate,
                       const QString& aLabel) {
    return AnyTemplateText(aTemplate,
                           [&](const QString& aText) { return ContainsFieldToken(aText, aLabel); });
}

bool ScriptUsesField(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript, const QString& aLabel,
                     const TScriptAvailabilityLookup& aAvailability) {
    if (AnyScriptText(aScript, [&](const QString& aText) { return ContainsFieldToken(aText, aLabel); }))
        return true;
    if (!aScript.XmlFile.isEmpty() && aAvailability) {
        QString file = aScript.XmlFile;
        // The catalogue names script files without the suffix, so "invoice.xml" is looked up as
        // "invoice".
        const qsizetype suffix = file.indexOf(QStringLiteral(".xml"));
        if (suffix >= 0)
            file.remove(suffix, 4);
        const TScriptAvailabilityRecord availability = aAvailability(file);
        // A catalogue script uses the field when its availability lists it as required or
        // optional, letter case ignored, even with no token in its texts.
        if (availability.RequiredRecognitionFields.contains(aLabel, Qt::CaseInsensitive) ||
            availability.OptionalRecognitionFields.contains(aLabel, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Takes aLabel's token out of aText; true when there was one.
bool TakeOutFieldToken(QString& aText, const QString& aLabel) {
    if (!ContainsFieldToken(aText, aLabel))
        return false;
    // Every occurrence goes, letter case ignored: with label "Name", "Hi $(name), $(NAME)" becomes
    // "Hi , ".
    aText.remove(QStringLiteral("$(") + aLabel + QLatin1Char(')'), Qt::CaseInsensitive);
    return true;
}

bool VirtualFieldUsesField(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                           const QString& aLabel) {
    for (const auto& field : aFields) {
        if (!IsVirtualField(field))
            continue;
        const QString& definition = field.FieldDefinition;
        // Definitions may also refer to a field through "$LEFT(label," or "$RIGHT(label,"; unlike
        // ContainsFieldToken, these matches heed letter case.
        if (definition.contains(QStringLiteral("$(") + aLabel + QLatin1Char(')')) ||
            definition.contains(QStringLiteral("$LEFT(") + aLabel + QLatin1Char(',')) ||
            definition.contains(QStringLiteral("$RIGHT(") + aLabel + QLatin1Char(',')))
            return true;
    }
    return false;
}

} // namespace

bool ContainsFieldToken(const QString& aText, const QString& aFieldLabel) {
    return aText.contains(QStringLiteral("$(") + aFieldLabel + QLatin1Char(')'), Qt::CaseInsensitive);
}

TFieldTokensTakenOut TakeOutFieldTokens(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord,
                                        const QStringList& aLabels) {
    TFieldTokensTakenOut taken;
    for (const QString& label : aLabels) {
        bool fromTemplate = false;
        AnyTemplateText(aRecord.NotificationTemplate, [&](QString& aText) {
            // The removal stands first in the ||, so it still runs on every text once a token was
            // already found for this label.
            fromTemplate = TakeOutFieldToken(aText, label) || fromTemplate;
            return false;
        });
        bool fromScripts = false;
        for (auto& script : aRecord.Scripts)
            AnyScriptText(script, [&](QString& aText) {
                fromScripts = TakeOutFieldToken(aText, label) || fromScripts;
                return false;
            });
        if (fromTemplate)
            taken.mFromTemplate << label;
        if (fromScripts)
            taken.mFromScripts << label;
    }
    return taken;
}

void UpdateDisabledDatasourceFields(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord,
                                    const TScriptAvailabilityLookup& aAvailability) {
    for (auto& field : aRecord.DatasourceFields) {
        // Disabled is set before any check, so phone number, name and virtual fields are set
        // enabled again on each call, and the other fields start disabled until a use is found.
        const bool candidate = field.FieldType != QLatin1String("Phone number") &&
                               field.FieldType != QLatin1String("Name") && !IsVirtualField(field);
        field.Disabled = candidate;
        if (!candidate)
            continue;
        const QString& label = field.FieldLabel;
        // The order of checks is the template first, then each script's texts and availability,
        // then the virtual fields' definitions; the first use found keeps the field enabled.
        if (TemplateUsesField(aRecord.NotificationTemplate, label)) {
            field.Disabled = false;
            continue;
        }
        bool used = false;
        for (const auto& script : aRecord.Scripts)
            if ((used = ScriptUsesField(script, label, aAvailability)))
                break;
        if (!used)
            used = VirtualFieldUsesField(aRecord.DatasourceFields, label);
        field.Disabled = !used;
    }
}

void PrepareSettingsForFinish(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord,
                              const QString& aCustomApplication,
                              const TScriptAvailabilityLookup& aAvailability) {
    UpdateDisabledDatasourceFields(aRecord, aAvailability);
    if (aRecord.ApplicationName.isEmpty())
        aRecord.ApplicationName = aCustomApplication;
    for (auto& script : aRecord.Scripts) {
        // Only server or client macro scripts send the recognition and call fields along; the
        // per-script field lists are emptied for every script.
        const bool macro = script.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeServerCSD ||
                           script.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeCSD;
        script.IncludeRecognitionFields = macro;
        script.IncludeCallFields = macro;
        script.RecognitionFields.clear();
        script.CallFields.clear();
    }
    // This runs after the steps above, so for a scripts-only change the application name filled in
    // a few lines earlier is cleared again, while the fields' disabled marks stay.
    if (aRecord.UpdateType == eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts) {
        aRecord.ApplicationName.clear();
        aRecord.Enabled = true;
        aRecord.AutoUpdateFlags.clear();
        aRecord.NumberSettings.clear();
        InitNotificationTemplate(aRecord.NotificationTemplate);
        aRecord.DatasourceType.clear();
        aRecord.DatasourceSettings.clear();
        aRecord.WizardSettings.clear();
    }
}
