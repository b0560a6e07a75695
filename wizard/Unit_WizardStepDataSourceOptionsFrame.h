#pragma once

#include "Unit_DatasourceTypeList.h"
#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"
#include "phone/Unit_TelephonyLocationSources.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The number settings of a synchronised data source (the area and country code its numbers are
// written in), how often it is imported and, for types that can, whether the cloud synchronises it.
class TWizardStepDataSourceOptionsFrame : public TWizardStepFrame, public IWizardDatasourceOptionsStep {
    Q_OBJECT
public:
    // aLocation: where the computer's own area and country code come from.
    TWizardStepDataSourceOptionsFrame(
        QWidget* aParent, const QString& aDatasourceType, const IDatasourceTypeList& aDatasourceTypes,
        const TTelephonyLocationSources& aLocation = SystemTelephonyLocationSources());

    QLabel* Label_AreaCode = nullptr;
    QLineEdit* Edit_AreaCode = nullptr;
    QLabel* Label_CountryCode = nullptr;
    QLineEdit* Edit_CountryCode = nullptr;
    QLabel* Label_CountryCodeRequired = nullptr;
    QLabel* Label_SynchronizationHeader = nullptr;
    QComboBox* ComboBox_Synchronization = nullptr;
    QCheckBox* CheckBox_CloudSync = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceOptions;
    }
    bool GetReadyToProceed() const override;
    void ApplyStaticLanguage() override;
    void Initialize() override;
    void InitializeFocus() override;

    QString Synchronization() const override;
    void SetSynchronization(const QString& aFlags) override;
    bool CloudSync() const override;
    void SetCloudSync(bool aCloudSync) override;
    void FixCloudSync(bool aCloudSync) override;
    QString AreaCode() const override;
    void SetAreaCode(const QString& aAreaCode) override;
    QString CountryCode() const override;
    void SetCountryCode(const QString& aCountryCode) override;

    // A country's calling code as a user writes it (see CallingCodeDigits): "31", "+31" or "0031".
    static bool IsCallingCode(const QString& aText);

private:
    void CountryCodeChanged();
    // "Required field" while empty, what a calling code is while it is not one, nothing otherwise.
    void ShowCountryCodeMark();

    QString mDatasourceType;
    const IDatasourceTypeList& mDatasourceTypes;
    TTelephonyLocationSources mLocation;
};
