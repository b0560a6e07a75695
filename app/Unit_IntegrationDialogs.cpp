/*
 * Runs each integration dialog modally as a local object. The dialog is made under the caller's
 * parent, given the translate event, initialised, filled with the values passed in, centred on the
 * primary screen and executed. Its values are read back only when it is accepted, and the dialog
 * is destroyed when the method returns, after they are copied out.
 */
#include "Unit_IntegrationDialogs.h"

#include "Unit_Voxidra2014SynchronizationInfoForm.h"
#include "Unit_VoxidraConfiguration2014LocationInfoForm.h"
#include "Unit_VoxidraConfiguration2014ReplicatorNameForm.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

// Centred on the screen, as the dialogs always open; a parent that vanished during exec() is fine.
template <class TDialog>
bool RunCentred(TDialog& aDialog) {
    // Without a primary screen, the dialog keeps the position Qt gives it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        aDialog.move(screen->availableGeometry().center() -
                     QPoint(aDialog.width() / 2, aDialog.height() / 2));
    // exec() blocks in its own event loop until the dialog is accepted or rejected; anything other
    // than Accepted counts as Cancel.
    return aDialog.exec() == QDialog::Accepted;
}

} // namespace

std::optional<IIntegrationDialogs::TLocationAnswer>
TIntegrationDialogs::AskLocationInfo(QWidget* aParent, const QString& aAreaCode,
                                     const QString& aCountryCode) {
    TVoxidraConfiguration2014LocationInfoForm dialog(aParent);
    dialog.SetOnTranslate(mTranslate);
    // The translate event is set before Initialize runs, and the current values are set after it.
    dialog.Initialize();
    dialog.SetAreaCode(aAreaCode);
    dialog.SetCountryCode(aCountryCode);
    if (!RunCentred(dialog))
        return std::nullopt;
    return TLocationAnswer{dialog.AreaCode(), dialog.CountryCode()};
}

std::optional<QString> TIntegrationDialogs::AskReplicatorName(QWidget* aParent, const QString& aName) {
    TVoxidraConfiguration2014ReplicatorNameForm dialog(aParent);
    dialog.SetOnTranslate(mTranslate);
    dialog.Initialize();
    dialog.SetReplicatorName(aName);
    if (!RunCentred(dialog))
        return std::nullopt;
    // The name the dialog holds on OK is returned as it is, even when it equals the one given.
    return dialog.ReplicatorName();
}

std::optional<IIntegrationDialogs::TSynchronizationAnswer>
TIntegrationDialogs::AskSynchronizationInfo(QWidget* aParent, bool aCloudSynchronizationAvailable,
                                            const QString& aSynchronization, bool aCloudSync) {
    TVoxidra2014SynchronizationInfoForm dialog(aParent);
    dialog.SetOnTranslate(mTranslate);
    // The cloud-availability flag goes to Initialize before the synchronization text and CloudSync
    // value are set.
    dialog.Initialize(aCloudSynchronizationAvailable);
    dialog.SetSynchronization(aSynchronization);
    dialog.SetCloudSync(aCloudSync);
    if (!RunCentred(dialog))
        return std::nullopt;
    return TSynchronizationAnswer{dialog.Synchronization(), dialog.CloudSync()};
}
