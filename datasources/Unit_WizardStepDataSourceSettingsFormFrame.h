#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <utility>
#include <vector>

class QCheckBox;

// One input of a form page: a labelled text edit, a check box or a labelled drop-down list.
struct TSettingsFormInput {
    enum TKind { eEdit, eCheckBox, eChoice };
    enum TFlag : unsigned {
        // A secret: shown as "*" with a toggle that reveals it while wanted.
        kMasked = 1,
        // Not needed to go on.
        kOptional = 2,
        // The caption is a product's own word and stays as written in every language.
        kUntranslated = 4,
        // The caption spans the page and the edit lies on the row below it, as wide as the page.
        kWide = 8,
        // The translation is lower-cased before the fixed prefix and suffix are put around it.
        kLowerCase = 16,
        // The hint is "<", the lower-cased translation of "Domain", ">" and the hint text, in the
        // interface language.
        kDomainHint = 32,
        // Filled only with something besides blanks (the text still goes out as typed).
        kTrimmedRequired = 64,
        // Digits only, optional; written as a whole number, and only when above 0.
        kPositiveCount = 128,
        // A check box checked in the layout.
        kChecked = 256,
        // A check box read back as checked when the stored settings leave it out.
        kStoredDefaultChecked = 512,
        // A list's entries follow the interface language (otherwise they are the same in every one).
        kTranslatedEntries = 1024,
    };
    // The controls are Label_ and Edit_ (CheckBox_, ComboBox_) followed by this name.
    const char* mName;
    // The setting the input holds, letter case as the data source expects it.
    const char* mKey;
    const char* mCaption;
    unsigned mFlags = 0;
    const char* mHint = nullptr;
    // Fixed texts around the caption.
    const char* mPrefix = nullptr;
    const char* mSuffix = nullptr;
    // The row on screen, and so in tab order, where it differs from the order of the settings.
    int mRow = -1;
    TKind mKind = eEdit;
    // A check box's top (check boxes sit 23 pixels apart, off the grid of the edits).
    int mTop = -1;
    // A list's entries, each its caption and the text it writes; the layout selects mDefaultIndex, and
    // a stored text that is none of the entries' selects it too.
    std::vector<std::pair<const char*, const char*>> mEntries = {};
    int mDefaultIndex = 0;
    // Pixels the label and the edit sit below their row of the grid, as some pages of the Windows
    // version have them.
    int mDrop = 0;
};

// A settings page made of labelled edits, check boxes and drop-down lists (or of a fixed message only):
// the inputs are the settings one to one, in the order of the inputs. Where a page has check boxes,
// at least one of them must be checked.
struct TSettingsForm {
    const char* mIdentifier;
    std::vector<TSettingsFormInput> mInputs;
    // Where "Checking ..." shows during the test read.
    int mStatusTop = 159;
    int mEditLeft = 104;
    int mEditWidth = 313;
    int mEditTop = 48;
    // A fixed message instead of inputs: the label's name, its text and its top.
    const char* mMessageName = nullptr;
    const char* mMessage = nullptr;
    int mMessageTop = 51;
    bool mMessageTranslated = false;
    // Pairs written after the inputs on every call, never shown or read back.
    std::vector<std::pair<const char*, const char*>> mFixedPairs;
    // A pair written before the inputs on every call whose value is a key of this installation (see
    // TDatasourcePageContext), never shown or read back.
    const char* mConfiguredKey = nullptr;
};

class TWizardStepDataSourceSettingsFormFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    // aConfiguredValue is the value of the form's configured pair, if it has one.
    TWizardStepDataSourceSettingsFormFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                           const QString& aDatasourceHeader, const TSettingsForm& aForm,
                                           const QString& aConfiguredValue = QString());

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    // The form of a type, or none when its page is not a form.
    static const TSettingsForm* FindForm(const QString& aIdentifier);

protected:
    // The controls of one input: its label (none for a check box) and its edit, check box or list.
    struct TInputControls {
        QLabel* mLabel = nullptr;
        QWidget* mControl = nullptr;
    };
    const TSettingsForm& mForm;
    QString mConfiguredValue;
    std::vector<TInputControls> mControls;
    QLabel* mMessage = nullptr;
};

// Gives a masked edit a trailing toggle that shows its text while checked.
void AddRevealToggle(QLineEdit* aEdit);
