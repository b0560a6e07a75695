#pragma once

#include "Unit_NotificationTemplateText.h"
#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

#include <QColor>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class TFieldsTakenOutLabel;
class QPushButton;
class QTextEdit;
class TButtonMenu;

// The call notification a recognised caller brings up: a header line and body lines, edited over a
// picture of the balloon, in which recognition and call fields show as their coloured names.
class TWizardStepClientNotificationFrame : public TWizardStepFrame, public IWizardClientNotificationStep {
    Q_OBJECT
public:
    TWizardStepClientNotificationFrame(
        QWidget* aParent, bool aSingleFrameWizard,
        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields);
    ~TWizardStepClientNotificationFrame() override;

    QLabel* Label_SubHeader = nullptr;
    QLabel* Image_BalloonPreview = nullptr;
    QTextEdit* RichEdit_NotificationTemplateHeader = nullptr;
    QTextEdit* RichEdit_NotificationTemplate = nullptr;
    QLabel* Label_255CharacterLimitation = nullptr;
    QPushButton* Button_AddField = nullptr;
    QMenu* PopupMenu_Field = nullptr;
    // Under the button: the fields that are gone whose tokens were taken out of the template.
    TFieldsTakenOutLabel* Label_FieldsTakenOut = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepClientNotification;
    }
    void ApplyStaticLanguage() override;
    void Initialize() override;
    void SetPageSubHeader(const QString& aText) override;

    TVoxidra2014CommunicationNotificationTemplateRecord NotificationTemplate() const override;
    void
    SetNotificationTemplate(const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) override;
    void ShowFieldsTakenOut(const QStringList& aLabels) override;

    // Fills the field menu anew: call fields, the application's name, then the recognition fields.
    void BuildFieldMenu();
    void Button_AddFieldClick();

    // What the note under the balloon allows: four body lines of at most 128 characters each.
    static constexpr int kMaxBodyLines = 4;
    static constexpr int kMaxLineLength = 128;
    static inline const QColor kOverLimitColour{0x8B, 0x1A, 0x1A};

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void Recolour(QTextEdit* aEditor, int aPointSize);
    // Marks, over the text, the lines and characters beyond those limits.
    void MarkLimits();
    void InsertField(TNotificationTokenKind aKind, const QString& aName);
    TNotificationTemplateText& Text() const;

    std::unique_ptr<TNotificationTemplateText> mText;
    QStringList mRecognitionFieldNames;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mDatasourceFields;
    TVoxidra2014CommunicationNotificationTemplateRecord mDefaultTemplate;
    // What the editors show, read back.
    TVoxidra2014CommunicationNotificationTemplateRecord ReadEditors() const;
    // The template last given as it was, and what the editors read back right after it was written:
    // while they read the same, the template is the one given. A body of no lines reads back as one
    // empty line, and OK on an unchanged template rewrote it.
    struct TWritten {
        TVoxidra2014CommunicationNotificationTemplateRecord mGiven;
        TVoxidra2014CommunicationNotificationTemplateRecord mReadBack;
    };
    std::optional<TWritten> mWritten;
    bool mRecolouring = false;
    // Opens the field menu under "Add field" from the keyboard, at the pointer on a click.
    TButtonMenu* mAddFieldMenu = nullptr;
};
