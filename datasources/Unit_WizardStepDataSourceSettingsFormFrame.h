#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <utility>
#include <vector>

// One labelled text input of a form page.
struct TSettingsFormInput {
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
    };
    // The controls are Label_ and Edit_ followed by this name.
    const char* mName;
    // The setting the edit holds, letter case as the data source expects it.
    const char* mKey;
    const char* mCaption;
    unsigned mFlags = 0;
    const char* mHint = nullptr;
    // Fixed texts around the caption.
    const char* mPrefix = nullptr;
    const char* mSuffix = nullptr;
    // The row on screen, and so in tab order, where it differs from the order of the settings.
    int mRow = -1;
};

// A settings page made of nothing but labelled edits (or of a fixed message only): the edits' texts are
// the settings one to one, in the order of the inputs.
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
};

class TWizardStepDataSourceSettingsFormFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsFormFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                           const QString& aDatasourceHeader, const TSettingsForm& aForm);

    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    // The form of a type, or none when its page is not a plain form.
    static const TSettingsForm* FindForm(const QString& aIdentifier);

protected:
    const TSettingsForm& mForm;
    std::vector<QLabel*> mLabels;
    std::vector<QLineEdit*> mEdits;
    QLabel* mMessage = nullptr;
};

// Gives a masked edit a trailing toggle that shows its text while checked.
void AddRevealToggle(QLineEdit* aEdit);
