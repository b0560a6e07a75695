/*
 * Builds two placeholder steps with fixed-position controls. One edits a notification's header in
 * a line edit and its body as newline-separated text. The other lists the names of the scripts it
 * is given and hands the same array back.
 */
#include "Unit_WizardStandInSteps.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

TWizardStepPlainClientNotificationFrame::TWizardStepPlainClientNotificationFrame(QWidget* aParent)
    : TWizardStepFrame(aParent) {
    Edit_Header = new QLineEdit(this);
    Edit_Header->setObjectName(QStringLiteral("Edit_Header"));
    Edit_Header->setGeometry(12, 60, 400, 24);
    Memo_Body = new QPlainTextEdit(this);
    Memo_Body->setObjectName(QStringLiteral("Memo_Body"));
    Memo_Body->setGeometry(12, 92, 400, 120);
}

void TWizardStepPlainClientNotificationFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Call notification")));
}

// An empty body gives an empty list rather than one empty line, so an empty Body survives the
// round trip through SetNotificationTemplate's join. Any other text splits on newlines, one entry
// per line.
TVoxidra2014CommunicationNotificationTemplateRecord TWizardStepPlainClientNotificationFrame::NotificationTemplate() const {
    TVoxidra2014CommunicationNotificationTemplateRecord notification;
    notification.Header = Edit_Header->text();
    const QString body = Memo_Body->toPlainText();
    if (!body.isEmpty())
        notification.Body = body.split(QLatin1Char('\n'));
    return notification;
}

void TWizardStepPlainClientNotificationFrame::SetNotificationTemplate(
    const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) {
    Edit_Header->setText(aTemplate.Header);
    Memo_Body->setPlainText(aTemplate.Body.join(QLatin1Char('\n')));
}

TWizardStepPlainScriptsFrame::TWizardStepPlainScriptsFrame(QWidget* aParent)
    : TWizardStepFrame(aParent) {
    ListBox_Scripts = new QListWidget(this);
    ListBox_Scripts->setObjectName(QStringLiteral("ListBox_Scripts"));
    ListBox_Scripts->setGeometry(12, 61, 400, 200);
}

void TWizardStepPlainScriptsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Scripts")));
}

void TWizardStepPlainScriptsFrame::SetScripts(const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) {
    // The whole array is kept so that Scripts returns every record unchanged; the list shows only
    // the names.
    mScripts = aScripts;
    ListBox_Scripts->clear();
    for (const auto& script : mScripts)
        ListBox_Scripts->addItem(script.Name);
}
