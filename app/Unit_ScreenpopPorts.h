#pragma once

// The screen-pop part behind the ports through which the central object runs script tests: the real
// executer on this desktop and the call-field values dialog.

#include "Unit_ScriptTestPorts.h"

#include "Unit_ScreenpopExecuter2014.h"

#include <functional>

class TScreenpopExecuterPort : public IScreenpopExecuterPort {
public:
    // The executer on the real desktop, with the brand's macro folder.
    TScreenpopExecuterPort();
    explicit TScreenpopExecuterPort(TScreenpopPlatform aPlatform);

    void PrepareScriptRecord(
        TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
        const TVoxidra2014CommunicationIdentifierValueRecordArray& aRecognitionFields,
        const TVoxidra2014CommunicationIdentifierValueRecordArray& aCallFields,
        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields) override;
    QString ExecutePopup(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) override;
    void SetOnLog(std::function<void(const QString&)> aEvent) override;
    void SetOnGetLanguageId(std::function<uint16_t()> aEvent) override;
    void SetMacroFilesHost(const QString& aHost) override;

    TScreenpopExecuter2014& Executer() { return mExecuter; }
    // <local data>/<Product>/scripts/
    static QString DefaultMacroFolder();

private:
    TScreenpopExecuter2014 mExecuter;
};

class TCallFieldValuesDialogPort : public ICallFieldValuesDialogPort {
public:
    // aTranslate: the translation of the dialog's texts; the program's own translator when empty.
    explicit TCallFieldValuesDialogPort(std::function<QString(const QString&)> aTranslate = {});
    bool Execute(TTestCallFieldValues& aValues, const TTestCallFieldChoice& aShown) override;
    // Called with the dialog shown, instead of waiting for the user (tests answer it).
    void SetOnShown(std::function<int(class TCallFieldValuesForm&)> aEvent) {
        mShownEvent = std::move(aEvent);
    }

private:
    std::function<QString(const QString&)> mTranslate;
    std::function<int(class TCallFieldValuesForm&)> mShownEvent;
};
