#pragma once

// The small modal dialog in which the user types the call-field values a script test runs with. Only
// the rows of the call fields the script uses are shown; the window is as high as they need.

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TCallFieldValuesForm : public QDialog {
    Q_OBJECT
public:
    enum TRow {
        eCallerNumber,
        eCallerNumberName,
        eDeviceNumber,
        eDeviceNumberName,
        eDdiNumber,
        eDdiNumberName,
        eCallRecordingId,
        eRowCount
    };

    explicit TCallFieldValuesForm(QWidget* aParent = nullptr);

    void SetOnTranslate(std::function<QString(const QString&)> aEvent) {
        mTranslateEvent = std::move(aEvent);
    }
    // Translates the window's texts and labels each row with its call field's name.
    void Initialize();
    // Shows the chosen rows, top down from 12 in steps of 27, and fits the window's height to them.
    void SetVisibleFields(bool aCallerNumber, bool aCallerNumberName, bool aDeviceNumber,
                          bool aDeviceNumberName, bool aDdiNumber, bool aDdiNumberName,
                          bool aCallRecordingId);

    QString CallerNumber() const { return Value(eCallerNumber); }
    void SetCallerNumber(const QString& aValue) { SetValue(eCallerNumber, aValue); }
    QString CallerNumberName() const { return Value(eCallerNumberName); }
    void SetCallerNumberName(const QString& aValue) { SetValue(eCallerNumberName, aValue); }
    QString DeviceNumber() const { return Value(eDeviceNumber); }
    void SetDeviceNumber(const QString& aValue) { SetValue(eDeviceNumber, aValue); }
    QString DeviceNumberName() const { return Value(eDeviceNumberName); }
    void SetDeviceNumberName(const QString& aValue) { SetValue(eDeviceNumberName, aValue); }
    QString DdiNumber() const { return Value(eDdiNumber); }
    void SetDdiNumber(const QString& aValue) { SetValue(eDdiNumber, aValue); }
    QString DdiNumberName() const { return Value(eDdiNumberName); }
    void SetDdiNumberName(const QString& aValue) { SetValue(eDdiNumberName, aValue); }
    QString CallRecordingId() const { return Value(eCallRecordingId); }
    void SetCallRecordingId(const QString& aValue) { SetValue(eCallRecordingId, aValue); }

    QString Value(TRow aRow) const;
    void SetValue(TRow aRow, const QString& aValue);

private:
    QString Translate(const QString& aText) const;

    std::array<QLabel*, eRowCount> mLabels{};
    std::array<QLineEdit*, eRowCount> mEdits{};
    QWidget* mBottom = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    std::function<QString(const QString&)> mTranslateEvent;
};
