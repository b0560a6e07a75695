#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The small dialog in which the user names, types and defines one virtual recognition field. A click
// on one of the listed fields puts that field's token into the definition where the cursor is.
class TVoxidraConfiguration2014VirtualColumnConfigurationForm : public QDialog {
    Q_OBJECT
public:
    explicit TVoxidraConfiguration2014VirtualColumnConfigurationForm(QWidget* aParent = nullptr);

    QLabel* Label_Name = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLabel* Label_Definition = nullptr;
    QLineEdit* Edit_Definition = nullptr;
    QLabel* Label_Type = nullptr;
    QComboBox* ComboBox_Type = nullptr;
    QLabel* Label_RecognitionFields = nullptr;
    QListWidget* ListBox_RecognitionFields = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    QString ColumnCaption() const;
    void SetColumnCaption(const QString& aCaption);
    QString ColumnDefinition() const;
    void SetColumnDefinition(const QString& aDefinition);
    // CustomField when nothing, or a row the ten types do not have, is selected.
    TVoxidra2014CommunicationDatasourceFieldTypeEnum ColumnType() const;
    // Selects that row when the list has it; otherwise the selection stays.
    void SetColumnType(int aType);
    // The labels of the fields a definition may name, each kept whole (blanks and commas included).
    void SetDatasourceFieldLabels(const QStringList& aLabels);
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

    // After the labels and the translation are set, before the dialog is shown.
    void Initialize();

    void ListBox_RecognitionFieldsClick();

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    QString Translate(const QString& aText);

    TStringToStringEvent mTranslateEvent;
};
