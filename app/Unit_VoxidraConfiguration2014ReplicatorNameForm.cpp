/*
 * Builds a one-field name dialog on the shared integration-dialog frame, which provides the OK and
 * Cancel buttons. Initialize sets the translated caption and button texts. Callers preset the name
 * with SetReplicatorName and read it back with ReplicatorName. The constructor calls Initialize
 * before any SetOnTranslate can run, so a caller that sets a translator must call Initialize again
 * for it to apply.
 */
#include "Unit_VoxidraConfiguration2014ReplicatorNameForm.h"

#include <QLineEdit>
#include <QPushButton>

TVoxidraConfiguration2014ReplicatorNameForm::TVoxidraConfiguration2014ReplicatorNameForm(QWidget* aParent)
    : QDialog(aParent) {
    setObjectName(QStringLiteral("VoxidraConfiguration2014ReplicatorNameForm"));
    mFrame = TIntegrationDialogFrame::Create(this, kWidth, kHeight);
    Edit_Name = new QLineEdit(this);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    // The edit starts at x 16 and is 371 wide, which leaves 399 - 16 - 371 = 12 px on the right
    // within kWidth.
    Edit_Name->setGeometry(16, 16, 371, 29);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(16);
    Edit_Name->setFont(font);
    Initialize();
}

QString TVoxidraConfiguration2014ReplicatorNameForm::DoTranslate(const QString& aText) {
    return TIntegrationDialogFrame::Translate(mTranslateEvent, this, aText);
}

void TVoxidraConfiguration2014ReplicatorNameForm::Initialize() {
    setWindowTitle(DoTranslate(QStringLiteral("Recognition name")));
    mFrame.Button_OK->setText(DoTranslate(QStringLiteral("OK")));
    mFrame.Button_Cancel->setText(DoTranslate(QStringLiteral("Cancel")));
}

void TVoxidraConfiguration2014ReplicatorNameForm::showEvent(QShowEvent* aEvent) {
    // The name edit gets the focus before the base show handling runs.
    TIntegrationDialogFrame::FocusEditsFirst(mFrame, {Edit_Name});
    QDialog::showEvent(aEvent);
}

QString TVoxidraConfiguration2014ReplicatorNameForm::ReplicatorName() const {
    return Edit_Name->text();
}

void TVoxidraConfiguration2014ReplicatorNameForm::SetReplicatorName(const QString& aName) {
    Edit_Name->setText(aName);
}
