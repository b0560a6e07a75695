#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;
class QPushButton;

// Kinabase: an app id and secret, and the collection to read, chosen from the list the data source
// gives for them.
class TWizardStepDataSourceSettingsKinabaseFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsKinabaseFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    QLabel* Label_AppId = nullptr;
    QLineEdit* Edit_AppId = nullptr;
    QLabel* Label_Secret = nullptr;
    QLineEdit* Edit_Secret = nullptr;
    QLabel* Label_Collection = nullptr;
    QComboBox* ComboBox_Collections = nullptr;
    QPushButton* Button_GetAvailableCollections = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;

    void Button_GetAvailableCollectionsClick();
    void ComboBox_CollectionsChange();

protected:
    void SettingEditChanged() override;

private:
    void UpdateButton();
    QString SelectedSlug() const;
    void FillCollections(const TJsonValue& aAnswer);

    QStringList mCollections;
};
