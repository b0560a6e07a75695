/*
 * A dialog that asks for an area code and a country code. The area code box takes digits only,
 * through a validator. The country code box keeps whatever is typed, and each change runs it
 * through CallingCodeDigits to enable OK and to show or hide a red hint line under the boxes.
 * Initialize runs in the constructor, before SetOnTranslate can have been called, so a caller that
 * sets a translate handler afterwards has to call Initialize again for the texts to follow it.
 * Callers fill the boxes with SetAreaCode and SetCountryCode and read them back with AreaCode and
 * CountryCode.
 */
#include "Unit_VoxidraConfiguration2014LocationInfoForm.h"

#include "phone/Unit_CountryDialRecord.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TVoxidraConfiguration2014LocationInfoForm::TVoxidraConfiguration2014LocationInfoForm(QWidget* aParent)
    : QDialog(aParent) {
    setObjectName(QStringLiteral("VoxidraConfiguration2014LocationInfoForm"));
    // The frame supplies the Button_OK and Button_Cancel used below; the widgets that follow sit
    // at fixed pixel positions inside it.
    mFrame = TIntegrationDialogFrame::Create(this, kWidth, kHeight);
    Label_AreaCode = new QLabel(this);
    Label_AreaCode->setObjectName(QStringLiteral("Label_AreaCode"));
    Label_AreaCode->setTextFormat(Qt::PlainText);
    Label_AreaCode->move(28, 17);
    Edit_AreaCode = new QLineEdit(this);
    Edit_AreaCode->setObjectName(QStringLiteral("Edit_AreaCode"));
    Edit_AreaCode->setGeometry(248, 14, 114, 21);
    Label_CountryCode = new QLabel(this);
    Label_CountryCode->setObjectName(QStringLiteral("Label_CountryCode"));
    Label_CountryCode->setTextFormat(Qt::PlainText);
    Label_CountryCode->move(28, 46);
    Edit_CountryCode = new QLineEdit(this);
    Edit_CountryCode->setObjectName(QStringLiteral("Edit_CountryCode"));
    Edit_CountryCode->setGeometry(248, 43, 114, 21);
    // The area code takes digits only. The country code keeps what is typed and is checked as the
    // wizard's number options step checks it: a box that dropped what it refused turned
    // "+0031abc99999999" into "003199999999" without a word.
    Edit_AreaCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit_AreaCode));
    // Hidden until CountryCodeChanged finds text in the box that yields no calling code digits.
    Label_CountryCodeExpected = new QLabel(this);
    Label_CountryCodeExpected->setObjectName(QStringLiteral("Label_CountryCodeExpected"));
    Label_CountryCodeExpected->setTextFormat(Qt::PlainText);
    Label_CountryCodeExpected->move(28, 72);
    QPalette red = Label_CountryCodeExpected->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_CountryCodeExpected->setPalette(red);
    Label_CountryCodeExpected->hide();
    // The country code box starts empty, so OK starts disabled. Only CountryCodeChanged enables
    // it, whether it runs from typing or from SetCountryCode.
    mFrame.Button_OK->setEnabled(false);
    connect(Edit_CountryCode, &QLineEdit::textChanged, this, [this] { CountryCodeChanged(); });
    Initialize();
}

QString TVoxidraConfiguration2014LocationInfoForm::DoTranslate(const QString& aText) {
    return TIntegrationDialogFrame::Translate(mTranslateEvent, this, aText);
}

void TVoxidraConfiguration2014LocationInfoForm::Initialize() {
    setWindowTitle(DoTranslate(QStringLiteral("Enter the import number settings")));
    Label_AreaCode->setText(DoTranslate(QStringLiteral("Database area code")));
    Label_AreaCode->adjustSize();
    Label_CountryCode->setText(DoTranslate(QStringLiteral("Database country code")));
    Label_CountryCode->adjustSize();
    Edit_CountryCode->setPlaceholderText(DoTranslate(QStringLiteral("Required field")));
    Label_CountryCodeExpected->setText(QStringLiteral("* ") +
                                       DoTranslate(QStringLiteral("Enter a calling code such as 31 or +31")));
    // Each adjustSize lets a label take the width of its current text whenever Initialize runs
    // again.
    Label_CountryCodeExpected->adjustSize();
    mFrame.Button_OK->setText(DoTranslate(QStringLiteral("OK")));
    mFrame.Button_Cancel->setText(DoTranslate(QStringLiteral("Cancel")));
}

void TVoxidraConfiguration2014LocationInfoForm::showEvent(QShowEvent* aEvent) {
    // This runs before QDialog::showEvent, with the area code box first in the list.
    TIntegrationDialogFrame::FocusEditsFirst(mFrame, {Edit_AreaCode, Edit_CountryCode});
    QDialog::showEvent(aEvent);
}

// For example, an empty box gives no digits, so OK is disabled and the hint stays hidden. Text
// that yields no digits keeps OK disabled and shows the hint. Any text that yields digits enables
// OK and hides the hint.
void TVoxidraConfiguration2014LocationInfoForm::CountryCodeChanged() {
    const QString text = Edit_CountryCode->text();
    const bool callingCode = !CallingCodeDigits(text).isEmpty();
    mFrame.Button_OK->setEnabled(callingCode);
    // An empty box says what it needs by its placeholder.
    Label_CountryCodeExpected->setVisible(!callingCode && !text.isEmpty());
}

QString TVoxidraConfiguration2014LocationInfoForm::AreaCode() const {
    return Edit_AreaCode->text();
}

void TVoxidraConfiguration2014LocationInfoForm::SetAreaCode(const QString& aAreaCode) {
    Edit_AreaCode->setText(aAreaCode);
}

QString TVoxidraConfiguration2014LocationInfoForm::CountryCode() const {
    // The raw text comes back only when it yields no calling code digits, and in that state OK is
    // disabled.
    const QString digits = CallingCodeDigits(Edit_CountryCode->text());
    return digits.isEmpty() ? Edit_CountryCode->text() : digits;
}

void TVoxidraConfiguration2014LocationInfoForm::SetCountryCode(const QString& aCountryCode) {
    Edit_CountryCode->setText(aCountryCode);
    // setText raises textChanged only on a change; an empty start must still leave OK disabled.
    CountryCodeChanged();
}
