#pragma once

#include "Unit_RecognitionFields.h"
#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;
class TVoxidraConfiguration2014VirtualColumnConfigurationForm;
class TWizardIconButton;

// One column per recognition field: its name, its type and the preview values, phone numbers in
// international form; virtual fields are added, configured and deleted here. The columns always show
// the records; what was typed goes back into the records only when the fields are read.
class TWizardStepDataSourceFieldsFrame : public TWizardStepFrame, public IWizardDatasourceFieldsStep {
    Q_OBJECT
public:
    TWizardStepDataSourceFieldsFrame(QWidget* aParent,
                                     const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                                     const std::vector<QStringList>& aRows,
                                     const QString& aDatasourceIdentifier,
                                     const TFieldTypesArray& aXmlFieldTypes = {});
    ~TWizardStepDataSourceFieldsFrame() override;

    QLabel* Label_StopReason = nullptr;
    QWidget* Panel_Fields = nullptr;
    QWidget* Panel_FieldsInner = nullptr;
    QScrollBar* ScrollBar_Fields = nullptr;

    // The controls of column aIndex (null outside the columns) and the add button.
    QLineEdit* NameEdit(int aIndex) const;
    QComboBox* TypeBox(int aIndex) const;
    QListWidget* PreviewList(int aIndex) const;
    TWizardIconButton* DeleteButton(int aIndex) const;
    TWizardIconButton* ConfigureButton(int aIndex) const;
    TWizardIconButton* AddButton() const { return mAddButton; }

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceFields;
    }
    void ApplyStaticLanguage() override;
    void Initialize() override;
    void InitializeFocus() override;
    void ResizeContent() override;

    // IWizardDatasourceFieldsStep.
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray DatasourceFields() const override;
    void SetDatasourceFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) override;
    void
    ApplyStoredFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aStoredFields) override;
    QString DatasourceIdentifier() const override { return mDatasourceIdentifier; }
    bool FieldsOK() override;
    void SetOnGetAreaCode(TGetStringEvent aEvent) override { mGetAreaCodeEvent = std::move(aEvent); }
    void SetOnGetCountryCode(TGetStringEvent aEvent) override { mGetCountryCodeEvent = std::move(aEvent); }

    // Runs the virtual column dialog, ready to be shown, and gives its result; the modal run when
    // unassigned (tests answer it instead).
    void SetOnExecuteVirtualColumnDialog(
        std::function<int(TVoxidraConfiguration2014VirtualColumnConfigurationForm&)> aEvent) {
        mExecuteVirtualColumnDialogEvent = std::move(aEvent);
    }

    void AddColumnClick();
    void ConfigureColumnClick(int aIndex);
    void DeleteColumnClick(int aIndex);

private:
    struct TColumn {
        QWidget* mPanel = nullptr;
        QLineEdit* mName = nullptr;
        QComboBox* mType = nullptr;
        QListWidget* mPreview = nullptr;
        TWizardIconButton* mDelete = nullptr;
        TWizardIconButton* mConfigure = nullptr;
    };

    // Takes the columns' names and types into the records.
    void ReadColumns() const;
    void ReadColumnsInto(TRecognitionFields& aFields) const;
    // Why Next is refused for these fields; empty when it is not.
    QString Problem(const TRecognitionFields& aFields);
    // Brings a refusal on screen up to date with the columns.
    void FieldTypeChanged();
    void BuildColumns();
    void LayoutColumns();
    void FillPreview(int aIndex);
    void UpdateScrollBar();
    int ExecuteDialog(TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog);
    const TColumn* Column(int aIndex) const;

    // Mutable: reading the fields takes the columns' text into the records first, also through the
    // const reading the wizard does.
    mutable TRecognitionFields mFields;
    QString mDatasourceIdentifier;
    std::vector<TColumn> mColumns;
    TWizardIconButton* mAddButton = nullptr;
    TGetStringEvent mGetAreaCodeEvent;
    TGetStringEvent mGetCountryCodeEvent;
    std::function<int(TVoxidraConfiguration2014VirtualColumnConfigurationForm&)>
        mExecuteVirtualColumnDialogEvent;
};
