#pragma once

#include "Unit_WizardStepDataSourceSettingsFormFrame.h"

#include <array>

class QRadioButton;

// One way of signing in: its radio button and the edits it needs.
struct TSettingsMode {
    const char* mRadioName;
    const char* mCaption;
    bool mCaptionTranslated;
    int mTop;
    std::vector<TSettingsFormInput> mInputs;
};

// A page that offers two ways of signing in. Stored settings choose the mode: the first rule one of
// whose keys holds some text picks its mode and fills its edits; without any, the fallback mode is
// chosen (its edits filled only where mFallbackFills says so).
struct TSettingsModes {
    const char* mIdentifier;
    std::array<TSettingsMode, 2> mModes;
    std::vector<std::pair<int, std::vector<const char*>>> mRules;
    int mFallbackMode = 0;
    bool mFallbackFills = true;
    int mStatusTop = 159;
};

// HaloPSA and Flexkids: only the chosen mode's labels and edits are enabled, count for going on and
// are written.
class TWizardStepDataSourceSettingsModesFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsModesFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                            const QString& aDatasourceHeader, const TSettingsModes& aModes);

    // The chosen mode (0 or 1).
    int GetMode() const;
    // Enables exactly the chosen mode's labels and edits.
    void UpdateAuthenticationControls();

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    // The page of a type, or none when it has no such page.
    static const TSettingsModes* FindModes(const QString& aIdentifier);

private:
    struct TModeControls {
        QRadioButton* mRadio = nullptr;
        std::vector<QLabel*> mLabels;
        std::vector<QLineEdit*> mEdits;
    };
    void SelectMode(int aMode);

    const TSettingsModes& mModes;
    std::array<TModeControls, 2> mControls;
};
