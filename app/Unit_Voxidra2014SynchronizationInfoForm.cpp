/*
 * A dialog with a schedule combo box and a disabled cloud check box, placed in the shared
 * integration frame. The constructor calls Initialize(false), so the box starts hidden. The owner
 * then sets the translator and calls Initialize again with the real cloud availability, which
 * translates the texts and resizes the frame. Initialize clears the combo and unchecks the box, so
 * SetSynchronization and SetCloudSync must come after it. Unknown values fall back to position 2,
 * and a hidden box reads as no cloud sync.
 */
#include "Unit_Voxidra2014SynchronizationInfoForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

// The order must match the four items added in Initialize; position 0, manual only, is stored as
// an empty string.
const QStringList TVoxidra2014SynchronizationInfoForm::kScheduleValues{
    QString(), QStringLiteral("hour"), QStringLiteral("day"), QStringLiteral("week")};

TVoxidra2014SynchronizationInfoForm::TVoxidra2014SynchronizationInfoForm(QWidget* aParent)
    : QDialog(aParent) {
    setObjectName(QStringLiteral("Voxidra2014SynchronizationInfoForm"));
    // The frame is made at the taller layout; Initialize sets the height that fits.
    mFrame = TIntegrationDialogFrame::Create(this, kWidth, kHeightWithCloud);
    ComboBox_Synchronization = new QComboBox(this);
    ComboBox_Synchronization->setObjectName(QStringLiteral("ComboBox_Synchronization"));
    ComboBox_Synchronization->setGeometry(20, 15, 309, 22);
    CheckBox_CloudSync = new QCheckBox(this);
    CheckBox_CloudSync->setObjectName(QStringLiteral("CheckBox_CloudSync"));
    CheckBox_CloudSync->setGeometry(20, 48, 309, 17);
    // The integration update carries no cloud flag, so a change here could never reach the cloud:
    // the box only shows the integration's state.
    CheckBox_CloudSync->setEnabled(false);
    Initialize(false);
}

QString TVoxidra2014SynchronizationInfoForm::DoTranslate(const QString& aText) {
    return TIntegrationDialogFrame::Translate(mTranslateEvent, this, aText);
}

void TVoxidra2014SynchronizationInfoForm::Initialize(bool aCloudSynchronizationAvailable) {
    setWindowTitle(DoTranslate(QStringLiteral("Synchronization")));
    mFrame.Button_OK->setText(DoTranslate(QStringLiteral("OK")));
    mFrame.Button_Cancel->setText(DoTranslate(QStringLiteral("Cancel")));
    CheckBox_CloudSync->setText(DoTranslate(QStringLiteral("Synchronize in the cloud")));
    // Clearing first keeps a repeated Initialize from doubling the items; it also drops the
    // selection.
    ComboBox_Synchronization->clear();
    ComboBox_Synchronization->addItems({DoTranslate(QStringLiteral("Only synchronize manually")),
                                        DoTranslate(QStringLiteral("Automatic synchronization every hour")),
                                        DoTranslate(QStringLiteral("Automatic synchronization every day")),
                                        DoTranslate(QStringLiteral("Automatic synchronization every week"))});
    // Any earlier SetCloudSync is undone here.
    CheckBox_CloudSync->setChecked(false);
    CheckBox_CloudSync->setVisible(aCloudSynchronizationAvailable);
    TIntegrationDialogFrame::Resize(this, mFrame, kWidth,
                                    aCloudSynchronizationAvailable ? kHeightWithCloud : kHeightWithoutCloud);
}

QString TVoxidra2014SynchronizationInfoForm::Synchronization() const {
    const int index = ComboBox_Synchronization->currentIndex();
    // An empty or unselected combo gives -1, which returns "day".
    if (index < 0 || index >= kScheduleValues.size())
        return kScheduleValues.at(kDefaultPosition);
    return kScheduleValues.at(index);
}

void TVoxidra2014SynchronizationInfoForm::SetSynchronization(const QString& aValue) {
    // An unknown text such as "month" gives -1 and selects position 2, "day"; an empty text
    // selects position 0.
    const int index = kScheduleValues.indexOf(aValue);
    ComboBox_Synchronization->setCurrentIndex(index >= 0 ? index : kDefaultPosition);
}

bool TVoxidra2014SynchronizationInfoForm::CloudSync() const {
    // isHidden is used, not isVisible, because isVisible is false until the dialog itself is
    // shown, so reading this before exec would always give false.
    return !CheckBox_CloudSync->isHidden() && CheckBox_CloudSync->isChecked();
}

void TVoxidra2014SynchronizationInfoForm::SetCloudSync(bool aValue) {
    // While the box is hidden it stays unchecked, whatever is passed.
    CheckBox_CloudSync->setChecked(!CheckBox_CloudSync->isHidden() && aValue);
}
