#include "Unit_WizardFinish.h"

namespace {

bool IsVirtualField(const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aField) {
    return !aField.FieldDefinition.isEmpty();
}

bool TemplateUsesField(const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate,
                       const QString& aLabel) {
    if (ContainsFieldToken(aTemplate.Header, aLabel))
        return true;
    for (const QString& line : aTemplate.Body)
        if (ContainsFieldToken(line, aLabel))
            return true;
    return false;
}

bool ScriptUsesField(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript, const QString& aLabel,
                     const TScriptAvailabilityLookup& aAvailability) {
    if (ContainsFieldToken(aScript.ApplicationExePath, aLabel) ||
        ContainsFieldToken(aScript.ApplicationArguments, aLabel) ||
        ContainsFieldToken(aScript.WebPage, aLabel))
        return true;
    for (const auto& parameter : aScript.CSDParams)
        if (ContainsFieldToken(VariantValueToText(parameter.Value), aLabel))
            return true;
    for (const auto& keystroke : aScript.KeyStrokes)
        if (ContainsFieldToken(keystroke.ExtraValue, aLabel))
            return true;
    if (!aScript.XmlFile.isEmpty() && aAvailability) {
        QString file = aScript.XmlFile;
        const qsizetype suffix = file.indexOf(QStringLiteral(".xml"));
        if (suffix >= 0)
            file.remove(suffix, 4);
        const TScriptAvailabilityRecord availability = aAvailability(file);
        if (availability.RequiredRecognitionFields.contains(aLabel, Qt::CaseInsensitive) ||
            availability.OptionalRecognitionFields.contains(aLabel, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool VirtualFieldUsesField(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                           const QString& aLabel) {
    for (const auto& field : aFields) {
        if (!IsVirtualField(field))
            continue;
        const QString& definition = field.FieldDefinition;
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

void UpdateDisabledDatasourceFields(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord,
                                    const TScriptAvailabilityLookup& aAvailability) {
    for (auto& field : aRecord.DatasourceFields) {
        const bool candidate = field.FieldType != QLatin1String("Phone number") &&
                               field.FieldType != QLatin1String("Name") && !IsVirtualField(field);
        field.Disabled = candidate;
        if (!candidate)
            continue;
        const QString& label = field.FieldLabel;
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
        const bool macro = script.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeServerCSD ||
                           script.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeCSD;
        script.IncludeRecognitionFields = macro;
        script.IncludeCallFields = macro;
        script.RecognitionFields.clear();
        script.CallFields.clear();
    }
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
