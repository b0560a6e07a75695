#pragma once

#include "Unit_WizardStepDataSourceSettingsLocalFileFrame.h"

// PerfectView Online: key, database and user come from the XML credentials file the customer has from
// the vendor. The page reads the file itself, each time the file is chosen or settings are handed to
// it, so the values are always the file's as it is now.
class TWizardStepDataSourceSettingsPerfectViewOnlineFrame
    : public TWizardStepDataSourceSettingsLocalFileFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsPerfectViewOnlineFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                        const QString& aDatasourceHeader);

    QPushButton* Button_ChooseFile = nullptr;
    QLabel* Label_FileName = nullptr;

    static constexpr auto kFileFilter = "Xml files|*.xml";
    // A credentials file is a few hundred bytes; anything far larger is not one.
    static constexpr qint64 kMaximumFileSize = 1024 * 1024;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ChooseFileClick();
    void ReadCredentialsFile();

protected:
    void ChooseClick() override { Button_ChooseFileClick(); }

private:
    QString mFileName;
    QString mApiKey;
    QString mDatabaseId;
    QString mUserId;
    QString mApplicationUrl;
    QString mApiUrl;
};
