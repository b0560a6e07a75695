/*
 * Builds the call-field dialog in code, with no layout managers. The constructor makes a label and
 * a line edit for each row named in kRows, plus a bottom panel with OK and Cancel, then lays
 * everything out with all rows shown. Initialize replaces the title, button texts and labels with
 * what the SetOnTranslate callback returns, so it must run after that callback is set.
 * SetVisibleFields hides the unused rows, stacks the rest without gaps, and sizes and centres the
 * window. Value and SetValue reach a row's edit by its TRow index.
 */
#include "Unit_CallFieldValuesForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Labels run from x 8 to 4 pixels short of the edits at 120, so each label is 108 wide. The edits
// are 382 wide and end at 502, inside the 508-wide window.
constexpr int kWidth = 508;
constexpr int kLabelLeft = 8;
constexpr int kEditLeft = 120;
constexpr int kEditWidth = 382;
constexpr int kFirstTop = 12;
constexpr int kRowStep = 27;
constexpr int kBottomHeight = 43;
constexpr int kBelowRows = 39;

struct TRowNames {
    const char* mLabel;
    const char* mEdit;
    const char* mField;
};
// In the order of the rows, top down. Each label is tied to its row by the field's name: the device
// rows come before the DDI rows, and a label taken by position would name the wrong field.
constexpr TRowNames kRows[TCallFieldValuesForm::eRowCount] = {
    {"Label_CallerNumber", "Edit_CallerNumber", "Caller number"},
    {"Label_CallerNumberName", "Edit_CallerNumberName", "Caller name"},
    {"Label_DeviceNumber", "Edit_DeviceNumber", "Device number"},
    {"Label_DeviceNumberName", "Edit_DeviceNumberName", "Device name"},
    {"Label_DdiNumber", "Edit_DdiNumber", "Ddi number"},
    {"Label_DdiNumberName", "Edit_DdiNumberName", "Ddi name"},
    {"Label_CallRecordingId", "Edit_CallRecordingId", "CallRecordingId"},
};

} // namespace

TCallFieldValuesForm::TCallFieldValuesForm(QWidget* aParent)
    : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Enter the call field values to test the script with"));
    for (int row = 0; row < eRowCount; ++row) {
        mLabels[row] = new QLabel(QString::fromLatin1(kRows[row].mField), this);
        mLabels[row]->setObjectName(QString::fromLatin1(kRows[row].mLabel));
        mEdits[row] = new QLineEdit(this);
        mEdits[row]->setObjectName(QString::fromLatin1(kRows[row].mEdit));
        mLabels[row]->setBuddy(mEdits[row]);
    }
    mBottom = new QWidget(this);
    mBottom->setObjectName(QStringLiteral("Panel_Bottom"));
    mOK = new QPushButton(QStringLiteral("OK"), mBottom);
    mOK->setObjectName(QStringLiteral("Button_OK"));
    mOK->setDefault(true);
    mCancel = new QPushButton(QStringLiteral("Cancel"), mBottom);
    mCancel->setObjectName(QStringLiteral("Button_Cancel"));
    connect(mOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);
    // All rows are shown here so that the dialog has a size and a place before any caller narrows
    // the rows.
    SetVisibleFields(true, true, true, true, true, true, true);
}

QString TCallFieldValuesForm::Translate(const QString& aText) const {
    // Without a callback the English text stays as it is.
    return mTranslateEvent ? mTranslateEvent(aText) : aText;
}

void TCallFieldValuesForm::Initialize() {
    setWindowTitle(Translate(QStringLiteral("Enter the call field values to test the script with")));
    mOK->setText(Translate(QStringLiteral("OK")));
    mCancel->setText(Translate(QStringLiteral("Cancel")));
    for (int row = 0; row < eRowCount; ++row)
        mLabels[row]->setText(Translate(QString::fromLatin1(kRows[row].mField)));
}

void TCallFieldValuesForm::SetVisibleFields(bool aCallerNumber, bool aCallerNumberName, bool aDeviceNumber,
                                            bool aDeviceNumberName, bool aDdiNumber, bool aDdiNumberName,
                                            bool aCallRecordingId) {
    // The order is that of TRow and kRows, so shown[row] belongs to the same row as mLabels[row].
    const bool shown[eRowCount] = {aCallerNumber, aCallerNumberName, aDeviceNumber,   aDeviceNumberName,
                                   aDdiNumber,    aDdiNumberName,    aCallRecordingId};
    int top = kFirstTop;
    for (int row = 0; row < eRowCount; ++row) {
        mLabels[row]->setVisible(shown[row]);
        mEdits[row]->setVisible(shown[row]);
        if (!shown[row])
            continue;
        mLabels[row]->setGeometry(kLabelLeft, top, kEditLeft - kLabelLeft - 4,
                                  mLabels[row]->sizeHint().height());
        mEdits[row]->setGeometry(kEditLeft, top - 3, kEditWidth, mEdits[row]->sizeHint().height());
        top += kRowStep;
    }
    // With all seven rows shown, top ends at 12 + 7 × 27 = 201 and the window is 240 high. The
    // 43-high bottom panel then starts at 197.
    const int height = top + kBelowRows;
    setFixedSize(kWidth, height);
    mBottom->setGeometry(0, height - kBottomHeight, kWidth, kBottomHeight);
    // Both buttons are 75 × 23 at y 11 inside the panel. Cancel sits 8 pixels from the right edge
    // at x 425, and OK sits 6 pixels to its left at x 344.
    mCancel->setGeometry(kWidth - 8 - 75, 11, 75, 23);
    mOK->setGeometry(kWidth - 8 - 75 - 6 - 75, 11, 75, 23);
    // Each call centres the window on the primary screen's free area; with no screen it stays
    // where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// aRow must be a real row; eRowCount lies past the end of the array.
QString TCallFieldValuesForm::Value(TRow aRow) const {
    return mEdits[aRow]->text();
}

void TCallFieldValuesForm::SetValue(TRow aRow, const QString& aValue) {
    mEdits[aRow]->setText(aValue);
}
