/*
 * Adapts the script wizard's dialog window to the IScriptWizardPort interface and builds it with
 * options taken from the program's settings. The port keeps the events, catalogue and AlwaysNext
 * choice that callers assign through the interface's setters. Wire copies them into the window
 * before ApplyStaticLanguage and before each entry operation, so setters called on the port any
 * time before those calls take effect. Each entry operation reports whether the dialog ended as
 * Accepted; GetScriptRecord then reads the result straight from the window.
 */
#include "Unit_ScriptWizardPort.h"

#include "Unit_VoxidraConfiguration2014ScriptWizardForm.h"

#include "branding/Unit_BrandingConfig.h"
#include "settings/Unit_ProgramSettings.h"

#include <QCoreApplication>

namespace {

// The script wizard's window behind the port: the caller's events and the AlwaysNext choice reach the
// window before each use.
class TScriptWizardFormPort : public IScriptWizardPort {
public:
    // The window is owned by the port and freed with it; aOptions is moved into the window's
    // constructor.
    TScriptWizardFormPort(QWidget* aPopupParent, TScriptWizardOptions aOptions)
        : mForm(std::make_unique<TVoxidraConfiguration2014ScriptWizardForm>(aPopupParent,
                                                                            std::move(aOptions))) {}

    void ApplyStaticLanguage() override {
        Wire();
        mForm->ApplyStaticLanguage();
    }
    bool CreateScript() override {
        Wire();
        // Any dialog result other than Accepted, such as a cancel or a closed window, yields
        // false.
        return mForm->CreateScript() == QDialog::Accepted;
    }
    bool
    CreateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings) override {
        Wire();
        return mForm->CreateScript(aDatasourceFields, aDatasourceSettings) == QDialog::Accepted;
    }
    bool UpdateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
                      const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
                      bool aSkipToKeys) override {
        Wire();
        return mForm->UpdateScript(aDatasourceFields, aDatasourceSettings, aScriptRecord, aSkipToKeys) ==
               QDialog::Accepted;
    }
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override {
        return mForm->GetScriptRecord();
    }

private:
    // Assigns all five settings on every call rather than once at construction, because the caller
    // sets them on the port only after CreateScriptWizardForm has returned.
    void Wire() {
        mForm->SetOnGetCurrentLanguageId(mGetCurrentLanguageIdEvent);
        mForm->SetScriptCatalogue(mScripts);
        mForm->SetOnTestScript(mTestScriptEvent);
        mForm->SetOnTranslate(mTranslateEvent);
        mForm->SetAlwaysNext(mAlwaysNext);
    }

    std::unique_ptr<TVoxidraConfiguration2014ScriptWizardForm> mForm;
};

} // namespace

// arguments().mid(1) drops the program's own path, so only the command-line arguments reach
// LoadProgramSettings; the settings are read anew for every wizard made.
std::unique_ptr<IScriptWizardPort> CreateScriptWizardForm(QWidget* aPopupParent) {
    // The program's settings say which program and which web search a new script starts with.
    const TProgramSettings settings =
        LoadProgramSettings(Brand().Product, QCoreApplication::arguments().mid(1));
    TScriptWizardOptions options;
    options.mDefaultProgram = settings.mDefaultProgram;
    options.mWebSearchAddress = settings.mWebSearchAddress;
    return std::make_unique<TScriptWizardFormPort>(aPopupParent, std::move(options));
}
