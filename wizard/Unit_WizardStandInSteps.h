#pragma once

#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// Plain forms of the content steps (call notification, scripts)
// that keep the wizard's whole order usable until their full pages exist: each shows and keeps what
// the wizard hands it and gives it back unchanged or as typed.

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
