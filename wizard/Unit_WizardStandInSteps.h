#pragma once

#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// Plain forms of the content steps (recognition fields, number options, call notification, scripts)
// that keep the wizard's whole order usable until their full pages exist: each shows and keeps what
// the wizard hands it and gives it back unchanged or as typed.

class TWizardStepPlainFieldsFrame : public TWizardStepFrame, public IWizardDatasourceFieldsStep {
    Q_OBJECT
public:
    TWizardStepPlainFieldsFrame(QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                                const QString& aDatasourceIdentifier, const TFieldTypesArray& aFieldTypes);
    QListWidget* ListBox_Fields = nullptr;
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceFields;
    }
    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray DatasourceFields() const override { return mFields; }
    void SetDatasourceFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) override;
    QString DatasourceIdentifier() const override { return mDatasourceIdentifier; }
    bool FieldsOK() override;
    void SetOnGetAreaCode(TGetStringEvent) override {}
    void SetOnGetCountryCode(TGetStringEvent) override {}

private:
    void ShowFields();
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mFields;
    QString mDatasourceIdentifier;
};

class TWizardStepPlainOptionsFrame : public TWizardStepFrame, public IWizardDatasourceOptionsStep {
    Q_OBJECT
public:
    explicit TWizardStepPlainOptionsFrame(QWidget* aParent);
    QLineEdit* Edit_AreaCode = nullptr;
    QLineEdit* Edit_CountryCode = nullptr;
    QCheckBox* CheckBox_CloudSync = nullptr;
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceOptions;
    }
    void ApplyStaticLanguage() override;
    QString Synchronization() const override { return mSynchronization; }
    void SetSynchronization(const QString& aFlags) override { mSynchronization = aFlags; }
    bool CloudSync() const override;
    void SetCloudSync(bool aCloudSync) override;
    QString AreaCode() const override;
    void SetAreaCode(const QString& aAreaCode) override;
    QString CountryCode() const override;
    void SetCountryCode(const QString& aCountryCode) override;

private:
    QString mSynchronization = QStringLiteral("day");
};

class TWizardStepPlainClientNotificationFrame : public TWizardStepFrame, public IWizardClientNotificationStep {
    Q_OBJECT
public:
    explicit TWizardStepPlainClientNotificationFrame(QWidget* aParent);
    QLineEdit* Edit_Header = nullptr;
    QPlainTextEdit* Memo_Body = nullptr;
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepClientNotification;
    }
    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationNotificationTemplateRecord NotificationTemplate() const override;
    void SetNotificationTemplate(const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) override;
};

class TWizardStepPlainScriptsFrame : public TWizardStepFrame, public IWizardScriptsStep {
    Q_OBJECT
public:
    explicit TWizardStepPlainScriptsFrame(QWidget* aParent);
    QListWidget* ListBox_Scripts = nullptr;
    TVoxidra2014ConfigurationStepEnum GetStepType() const override { return eVoxidra2014ConfigurationStepScripts; }
    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationReplicatorScriptArray Scripts() const override { return mScripts; }
    void SetScripts(const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) override;
    void OpenScript(const QString&, bool) override {}

private:
    TVoxidra2014CommunicationReplicatorScriptArray mScripts;
};
