/*
 * Adapts the screen-pop executer and the call-field values dialog to the ports the central object
 * uses. The executer port passes script preparation and popups through unchanged and rewraps its
 * callbacks, dropping the sender argument the executer supplies. The dialog port builds a fresh
 * modal form on each call, fills it from the values array in enum order and copies the edits back
 * only when the dialog is accepted.
 */
#include "Unit_ScreenpopPorts.h"

#include "Unit_CallFieldValuesForm.h"

#include "branding/Unit_BrandingConfig.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"
#include "winutil/Unit_WindowsHelpers.h"

#include <QDir>

TScreenpopExecuterPort::TScreenpopExecuterPort()
    : TScreenpopExecuterPort(RealScreenpopPlatform()) {}

TScreenpopExecuterPort::TScreenpopExecuterPort(TScreenpopPlatform aPlatform)
    : mExecuter(std::move(aPlatform)) {
    mExecuter.SetMacroFolder(DefaultMacroFolder());
}

QString TScreenpopExecuterPort::DefaultMacroFolder() {
    // Empty when the local application-data folder cannot be found; the executer then gets an
    // empty macro folder.
    const QString data = GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    if (data.isEmpty())
        return QString();
    return QDir(data).filePath(Brand().Product + QStringLiteral("/scripts/"));
}

void TScreenpopExecuterPort::PrepareScriptRecord(
    TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aRecognitionFields,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aCallFields,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields) {
    mExecuter.PrepareScriptRecord(aScriptRecord, aRecognitionFields, aCallFields, aDatasourceFields);
}

QString
TScreenpopExecuterPort::ExecutePopup(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    return mExecuter.ExecutePopup(aScriptRecord);
}

void TScreenpopExecuterPort::SetOnLog(std::function<void(const QString&)> aEvent) {
    // An empty callback is passed on empty rather than wrapped, so the executer sees no handler
    // instead of one that calls nothing.
    if (!aEvent) {
        mExecuter.SetOnLog({});
        return;
    }
    mExecuter.SetOnLog([event = std::move(aEvent)](QObject*, const QString& aLine) { event(aLine); });
}

void TScreenpopExecuterPort::SetOnGetLanguageId(std::function<uint16_t()> aEvent) {
    if (!aEvent) {
        mExecuter.SetOnGetLanguageId({});
        return;
    }
    mExecuter.SetOnGetLanguageId([event = std::move(aEvent)](QObject*) { return event(); });
}

void TScreenpopExecuterPort::SetMacroFilesHost(const QString& aHost) {
    mExecuter.SetMacroFilesHost(aHost);
}

TCallFieldValuesDialogPort::TCallFieldValuesDialogPort(std::function<QString(const QString&)> aTranslate)
    : mTranslate(std::move(aTranslate)) {
    // With no translation given, the port owns a translator; the lambda's shared pointer keeps it
    // alive as long as the port.
    if (!mTranslate) {
        auto translator = std::make_shared<TVoxidraConfiguration2014Translator>();
        mTranslate = [translator](const QString& aText) { return translator->Translate(aText); };
    }
}

bool TCallFieldValuesDialogPort::Execute(TTestCallFieldValues& aValues, const TTestCallFieldChoice& aShown) {
    // The port's fields and the dialog's rows run in the same order.
    static_assert(static_cast<int>(eTestCallFieldCount) == static_cast<int>(TCallFieldValuesForm::eRowCount));
    // A new form on each call, so nothing typed in an earlier test carries over.
    TCallFieldValuesForm form;
    form.SetOnTranslate(mTranslate);
    form.Initialize();
    form.SetVisibleFields(aShown[eTestCallFieldCallerNumber], aShown[eTestCallFieldCallerName],
                          aShown[eTestCallFieldDeviceNumber], aShown[eTestCallFieldDeviceName],
                          aShown[eTestCallFieldDdiNumber], aShown[eTestCallFieldDdiName],
                          aShown[eTestCallFieldCallRecordingId]);
    // Row i of the form is field i of the port, which the static assert ties to the same count.
    for (int i = 0; i < eTestCallFieldCount; ++i)
        form.SetValue(static_cast<TCallFieldValuesForm::TRow>(i), aValues[static_cast<size_t>(i)]);
    // Any result other than QDialog::Accepted, including a closed or cancelled dialog, leaves
    // aValues untouched.
    const int result = mShownEvent ? mShownEvent(form) : form.exec();
    if (result != QDialog::Accepted)
        return false;
    for (int i = 0; i < eTestCallFieldCount; ++i)
        aValues[static_cast<size_t>(i)] = form.Value(static_cast<TCallFieldValuesForm::TRow>(i));
    return true;
}
