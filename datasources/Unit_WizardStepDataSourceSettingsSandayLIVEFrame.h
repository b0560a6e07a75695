/*
 * Declares the Sanday settings frame: public pointers to the labels, the two edits and the
 * application combo that the constructor creates, and overrides for translation and for writing
 * and reading the settings, where the application choice is handled on top of the base class.
 */
#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;

// Sanday, looked up live: the organisation, its domain and which of the two applications it uses.
class TWizardStepDataSourceSettingsSandayLIVEFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsSandayLIVEFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                 const QString& aDatasourceHeader);

    QLabel* Label_OrganizationId = nullptr;
    QLineEdit* Edit_OrganizationId = nullptr;
    QLabel* Label_Domain = nullptr;
    QLineEdit* Edit_Domain = nullptr;
    QLabel* Label_Application = nullptr;
    // Holds the two application names; its current text, not its index, is what gets stored.
    QComboBox* ComboBox_Application = nullptr;

    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
};
