#include "Unit_WizardStepScriptTypeFrame.h"

#include "Unit_ChoiceButton.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

bool ScriptAvailabilityOffered(const TScriptAvailabilityRecord& aRecord,
                               const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    if (!aRecord.UnlinkedScript && aFields.empty())
        return false;
    for (const QString& label : aRecord.RequiredRecognitionFields) {
        const bool present = std::any_of(aFields.begin(), aFields.end(), [&](const auto& aField) {
            return aField.FieldLabel.compare(label, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            return false;
    }
    for (const auto type : aRecord.RequiredRecognitionTypes) {
        const bool present = std::any_of(aFields.begin(), aFields.end(), [&](const auto& aField) {
            return DatasourceFieldTypeFromCaption(aField.FieldType) == type;
        });
        if (!present)
            return false;
    }
    return true;
}

TWizardStepScriptTypeFrame::TWizardStepScriptTypeFrame(
    QWidget* aParent, const IScriptCatalogue* aScripts,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepScriptFrame(aParent, aDatasourceFields)
    , mScripts(aScripts) {
    QFont large(font());
    large.setPixelSize(16);
    Label_NewScript = new QLabel(QStringLiteral("Make your own script"), this);
    Label_NewScript->setObjectName(QStringLiteral("Label_NewScript"));
    Label_NewScript->setFont(large);
    Label_NewScript->move(20, 56);

    const auto addButton = [this](const char* aName, int aTop,
                                  TVoxidra2014CommunicationReplicatorScriptTypeEnum aType) {
        auto* button = new TChoiceButton(this);
        button->setObjectName(QString::fromLatin1(aName));
        button->setGeometry(20, aTop, width() - 40, 58);
        connect(button, &QCommandLinkButton::clicked, this, [this, aType] { ChooseOwnKind(aType); });
        return button;
    };
    Button_FindApplication =
        addButton("Button_FindApplication", 86, eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
    Button_OpenApplication = addButton("Button_OpenApplication", 150,
                                       eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
    Button_OpenWebpage =
        addButton("Button_OpenWebpage", 214, eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);

    Label_ExistingScript = new QLabel(QStringLiteral("Use a predefined script"), this);
    Label_ExistingScript->setObjectName(QStringLiteral("Label_ExistingScript"));
    Label_ExistingScript->setFont(large);
    Label_ExistingScript->move(20, 300);
    ComboBox_ExistingScript = new QComboBox(this);
    ComboBox_ExistingScript->setObjectName(QStringLiteral("ComboBox_ExistingScript"));
    ComboBox_ExistingScript->setGeometry(20, 330, width() - 40, ComboBox_ExistingScript->sizeHint().height());
    // Every choice of the user's counts, the same entry again too (after Back), while filling the list
    // never does.
    connect(ComboBox_ExistingScript, &QComboBox::activated, this,
            [this](int aIndex) { ComboBoxExistingScriptChange(aIndex); });
}

void TWizardStepScriptTypeFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetPageHeader(Translate(QStringLiteral("Add a new script")));
    Label_NewScript->setText(Translate(QStringLiteral("Make your own script")));
    Label_NewScript->adjustSize();
    Label_ExistingScript->setText(Translate(QStringLiteral("Use a predefined script")));
    Label_ExistingScript->adjustSize();
    ComboBox_ExistingScript->setPlaceholderText(Translate(QStringLiteral("Choose a predefined script")));
    Button_FindApplication->setText(Translate(QStringLiteral("Perform an action in an active application")));
    Button_FindApplication->setDescription(
        Translate(QStringLiteral("The application can be started if it is not active")));
    Button_OpenApplication->setText(Translate(QStringLiteral("Start an application")));
    Button_OpenWebpage->setText(Translate(QStringLiteral("Open a webpage")));
}

void TWizardStepScriptTypeFrame::Initialize() {
    TWizardStepScriptFrame::Initialize();
    FillExistingScripts();
}

void TWizardStepScriptTypeFrame::InitializeFocus() {
    Button_FindApplication->setFocus(Qt::OtherFocusReason);
}

void TWizardStepScriptTypeFrame::FillExistingScripts() {
    const QSignalBlocker blocker(ComboBox_ExistingScript);
    ComboBox_ExistingScript->clear();
    mComboBoxExistingScriptFilenames.clear();
    const int32_t count = mScripts ? mScripts->ScriptCount() : 0;
    for (int32_t index = 0; index < count; ++index) {
        const QString key = mScripts->ScriptFilename(index);
        const TScriptAvailabilityRecord record = mScripts->ScriptAvailabilityRecord(key);
        if (!ScriptAvailabilityOffered(record, mDatasourceFields))
            continue;
        mComboBoxExistingScriptFilenames << key;
        ComboBox_ExistingScript->addItem(record.Caption.isEmpty() ? key : record.Caption);
    }
    ComboBox_ExistingScript->setCurrentIndex(-1);
}

void TWizardStepScriptTypeFrame::ChooseOwnKind(TVoxidra2014CommunicationReplicatorScriptTypeEnum aType) {
    mScriptType = aType;
    mScriptXml.clear();
    CommandNext(false);
}

void TWizardStepScriptTypeFrame::ComboBoxExistingScriptChange(int aIndex) {
    if (aIndex < 0 || aIndex >= mComboBoxExistingScriptFilenames.size())
        return;
    mScriptType = eVoxidra2014CommunicationReplicatorScriptTypeNone;
    mScriptXml = mComboBoxExistingScriptFilenames[aIndex] + QStringLiteral(".xml");
    CommandNext(false);
}
