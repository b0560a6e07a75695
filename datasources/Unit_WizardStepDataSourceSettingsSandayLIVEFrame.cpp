/*
 * Builds the Sanday settings page from base-class helpers: two text settings for organization ID
 * and domain, plus a choice between two applications. The base class handles the edits' values,
 * and this class adds the application choice to the written settings and restores it from stored
 * ones.
 */
#include "Unit_WizardStepDataSourceSettingsSandayLIVEFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TWizardStepDataSourceSettingsSandayLIVEFrame::TWizardStepDataSourceSettingsSandayLIVEFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Edit_OrganizationId = AddSettingEdit(0, QStringLiteral("OrganizationId"),
                                         QStringLiteral("OrganizationID"), &Label_OrganizationId);
    Edit_Domain = AddSettingEdit(1, QStringLiteral("Domain"), QStringLiteral("Domain"), &Label_Domain);
    ComboBox_Application = AddSettingChoice(2, QStringLiteral("Application"), &Label_Application);
    ComboBox_Application->addItems({QStringLiteral("Sanday huisarts"), QStringLiteral("Sanday apotheek")});
    // The first application is the default for a new integration.
    ComboBox_Application->setCurrentIndex(0);
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsSandayLIVEFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_OrganizationId->setText(Translate(QStringLiteral("Organization ID")));
    Label_Domain->setText(Translate(QStringLiteral("Domain")));
    Label_Application->setText(Translate(QStringLiteral("Application")));
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsSandayLIVEFrame::GetDatasourceSettings() const {
    auto settings = TWizardStepDataSourceSettingsFrame::GetDatasourceSettings();
    // Appended after the base settings as the shown text, e.g. Sanday apotheek, not as an index.
    settings.push_back({QStringLiteral("Application"), ComboBox_Application->currentText()});
    return settings;
}

void TWizardStepDataSourceSettingsSandayLIVEFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // A missing Application key is looked up as an empty string, which matches no item.
    const int index = ComboBox_Application->findText(
        VariantValueToText(GetIdentifierValue(aSettings, QStringLiteral("Application"), QString())),
        Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 when nothing matches, and that falls back to the first item; e.g. a stored
    // sanday apotheek in lower case selects Sanday huisarts.
    ComboBox_Application->setCurrentIndex(index < 0 ? 0 : index);
    // The combo is set first; the base class then applies the remaining settings.
    TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(aSettings);
}
