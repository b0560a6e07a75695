#pragma once

#include <QWidget>

#include <vector>

class IConfigurationCommands;
class IConfigurationModel;
class QComboBox;
class QLabel;
class TKeyPressPanel;

// The configuration window's general information page (Panel_GeneralInformation): the tool's version
// and update state with "Update now", the tenant, and the language box.
class TConfigurationGeneralPage : public QWidget {
    Q_OBJECT
public:
    TConfigurationGeneralPage(const IConfigurationModel& aModel, IConfigurationCommands& aCommands,
                              QWidget* aParent);

    void SetTenantName(const QString& aName);
    // Re-translates the texts, selects the current language without raising its change, and repaints
    // the version line.
    void LanguageChanged();
    // The page's links and controls in their Tab order.
    std::vector<QWidget*> TabOrder() const;

private:
    void RepaintVersionInfo();

    const IConfigurationModel& mModel;
    IConfigurationCommands& mCommands;
    QLabel* Label_GeneralInformationApplication = nullptr;
    QLabel* Label_GeneralInformationApplicationUpToDate = nullptr;
    QLabel* Label_GeneralInformationCompany = nullptr;
    QLabel* Label_GeneralInformationCompanyName = nullptr;
    QComboBox* ComboBox_GeneralInformationLanguage = nullptr;
    TKeyPressPanel* mActionUpdate = nullptr;
};
