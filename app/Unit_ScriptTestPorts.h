#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"
#include "records/Unit_IdentifierValueRecord.h"

#include "Unit_ScriptWizardPort.h"

#include <QString>

#include <array>

// What a script test and the script editing of the configuration window need of the screen-pop part:
// the executer, the script wizard and the call-field values dialog. The central object reaches them only
// through these, so that its tests record the calls instead of touching the desktop. The script wizard's port
// lives with the screen-pop part, because the recognition wizard's scripts step opens it too.

class IScreenpopExecuterPort {
public:
    virtual ~IScreenpopExecuterPort() = default;
    virtual void
    PrepareScriptRecord(TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aRecognitionFields,
                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aCallFields,
                        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields) = 0;
    // The empty text on success, else why the script did not run (as the executer words it).
    virtual QString ExecutePopup(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) = 0;
    // Lines the executer logs (a macro library's own among them), and the language its texts are asked in.
    virtual void SetOnLog(std::function<void(const QString&)>) {}
    virtual void SetOnGetLanguageId(std::function<uint16_t()>) {}
    // The host (and port) of the file storage the macro libraries come from.
    virtual void SetMacroFilesHost(const QString&) {}
};

// The seven call fields a user may give test values for, in the dialog's order.
enum TTestCallField {
    eTestCallFieldCallerNumber,
    eTestCallFieldCallerName,
    eTestCallFieldDeviceNumber,
    eTestCallFieldDeviceName,
    eTestCallFieldDdiNumber,
    eTestCallFieldDdiName,
    eTestCallFieldCallRecordingId,
    eTestCallFieldCount
};
using TTestCallFieldValues = std::array<QString, eTestCallFieldCount>;
using TTestCallFieldChoice = std::array<bool, eTestCallFieldCount>;

// The modal dialog that asks the call-field values of one script test.
class ICallFieldValuesDialogPort {
public:
    virtual ~ICallFieldValuesDialogPort() = default;
    // Shows only the chosen fields, filled with aValues; true with the edited values on OK.
    virtual bool Execute(TTestCallFieldValues& aValues, const TTestCallFieldChoice& aShown) = 0;
};
