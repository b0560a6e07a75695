#include "Unit_WizardStandInSteps.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

TWizardStepPlainFieldsFrame::TWizardStepPlainFieldsFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
    const QString& aDatasourceIdentifier, const TFieldTypesArray& aFieldTypes)
    : TWizardStepFrame(aParent)
    , mFields(aFields)
    , mDatasourceIdentifier(aDatasourceIdentifier) {
    ListBox_Fields = new QListWidget(this);
    ListBox_Fields->setObjectName(QStringLiteral("ListBox_Fields"));
    ListBox_Fields->setGeometry(12, 48, 400, 300);
    // A preset names the type of its fields; the type listed first wins.
    for (auto& field : mFields) {
        for (int type = 0; type < kDatasourceFieldTypeCount; ++type) {
            if (aFieldTypes[static_cast<size_t>(type)].contains(field.FieldLabel, Qt::CaseInsensitive)) {
                field.FieldType =
                    DatasourceFieldTypeCaption(static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(type));
                break;
            }
        }
        if (field.FieldType.isEmpty())
            field.FieldType = QStringLiteral("Custom field");
    }
    ShowFields();
}

void TWizardStepPlainFieldsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Recognition fields")));
}

void TWizardStepPlainFieldsFrame::SetDatasourceFields(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    mFields = aFields;
    ShowFields();
}

bool TWizardStepPlainFieldsFrame::FieldsOK() {
    return !mFields.empty();
}

void TWizardStepPlainFieldsFrame::ShowFields() {
    ListBox_Fields->clear();
    for (const auto& field : mFields)
        ListBox_Fields->addItem(field.FieldLabel + QStringLiteral(" (") + Translate(field.FieldType) +
                                QLatin1Char(')'));
}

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
    mScripts = aScripts;
    ListBox_Scripts->clear();
    for (const auto& script : mScripts)
        ListBox_Scripts->addItem(script.Name);
}
