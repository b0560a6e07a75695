/*
 * Settings page for the Act! type: username, masked password with a reveal toggle, database, a
 * region choice and a Site edit that is shown only while the fifth region, Custom, is selected.
 * The region choice is stored as a short code taken by position from kRegionCodes, and the site is
 * sent only for Custom. Loading settings selects the region with its signals blocked, then fills
 * the site, then lets the base class load the rest. The page is ready only when the base fields
 * are ready, a region is chosen and, for Custom, the site is not empty.
 */
#include "Unit_WizardStepDataSourceSettingsActFrame.h"

#include "Unit_WizardStepDataSourceSettingsFormFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <array>

namespace {

// Every edit starts at this x; the labels take the width to its left minus a margin.
constexpr int kEditLeft = 115;
constexpr int kEditWidth = 390;
// Must match the position of "custom" in kRegionCodes and of the Custom item in the combo box.
constexpr int kCustomIndex = 4;
// The order must match the combo items: the item at index i stores kRegionCodes[i].
const std::array<const char*, 5> kRegionCodes = {"us", "uk", "au", "eu", "custom"};
const char* const kCustomSiteHint = "https://{SiteName}/{DatabaseId}-api";

} // namespace

TWizardStepDataSourceSettingsActFrame::TWizardStepDataSourceSettingsActFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Edit_Username =
        AddSettingEdit(0, QStringLiteral("Username"), QStringLiteral("Username"), &Label_Username);
    Edit_Password = AddSettingEdit(1, QStringLiteral("Password"), QStringLiteral("Password"), &Label_Password,
                                   eSettingMasked);
    AddRevealToggle(Edit_Password);
    Edit_Database =
        AddSettingEdit(2, QStringLiteral("Database"), QStringLiteral("Database"), &Label_Database);
    ComboBox_Region = AddSettingChoice(3, QStringLiteral("Region"), &Label_Region);
    ComboBox_Region->addItems(
        {QStringLiteral("United States (https://apius.act.com)"),
         QStringLiteral("United Kingdom (https://apiuk.act.com)"),
         QStringLiteral("Australia (https://apiau.act.com)"),
         QStringLiteral("Europe (https://apieu.act.com)"),
         QStringLiteral("Custom (") + QLatin1String(kCustomSiteHint) + QLatin1Char(')')});
    // Starts with no region, so GetRegionCode gives an empty code and the page is not ready until
    // the user picks one.
    ComboBox_Region->setCurrentIndex(-1);
    connect(ComboBox_Region, &QComboBox::currentIndexChanged, this, [this] { ComboBox_RegionChange(); });

    Label_CustomSite = new QLabel(QStringLiteral("Site"), this);
    Label_CustomSite->setObjectName(QStringLiteral("Label_CustomSite"));
    Edit_CustomSite = new QLineEdit(this);
    Edit_CustomSite->setObjectName(QStringLiteral("Edit_CustomSite"));
    Edit_CustomSite->setPlaceholderText(QString::fromLatin1(kCustomSiteHint));
    // Edits to the site count as a change of setting, so readiness is checked again while the user
    // types.
    connect(Edit_CustomSite, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });

    // The Site row is laid out with the others but shown only for Custom.
    const std::array<std::pair<QLabel*, QWidget*>, 5> rows = {{{Label_Username, Edit_Username},
                                                               {Label_Password, Edit_Password},
                                                               {Label_Database, Edit_Database},
                                                               {Label_Region, ComboBox_Region},
                                                               {Label_CustomSite, Edit_CustomSite}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are 27 pixels apart from y 48: the fifth row, Site, starts at 156, and its label
        // sits 3 lower at 159.
        const int top = 48 + static_cast<int>(i) * 27;
        rows[i].first->setGeometry(12, top + 3, kEditLeft - 16, 17);
        rows[i].second->setGeometry(kEditLeft, top, kEditWidth, 21);
    }
    Label_CustomSite->hide();
    Edit_CustomSite->hide();
    // Placed below the fifth row, which ends at 177.
    SetCheckingTop(186);
}

QString TWizardStepDataSourceSettingsActFrame::GetRegionCode() const {
    const int index = ComboBox_Region->currentIndex();
    // Index -1 (no choice) gives an empty code.
    return index >= 0 && index < static_cast<int>(kRegionCodes.size())
               ? QString::fromLatin1(kRegionCodes[index])
               : QString();
}

// An unknown or empty code leaves the index at -1, so no region is selected.
void TWizardStepDataSourceSettingsActFrame::SetRegionCode(const QString& aCode) {
    int index = -1;
    for (size_t i = 0; i < kRegionCodes.size(); ++i)
        if (aCode == QLatin1String(kRegionCodes[i]))
            index = static_cast<int>(i);
    // Blocks ComboBox_RegionChange while loading, so ShowCustomSite is called by hand right after.
    const QSignalBlocker blocker(ComboBox_Region);
    ComboBox_Region->setCurrentIndex(index);
    ShowCustomSite();
}

bool TWizardStepDataSourceSettingsActFrame::CustomSiteShown() const {
    return ComboBox_Region->currentIndex() == kCustomIndex;
}

void TWizardStepDataSourceSettingsActFrame::ShowCustomSite() {
    // The hidden edit keeps its text, so choosing Custom again brings the site back.
    Label_CustomSite->setVisible(CustomSiteShown());
    Edit_CustomSite->setVisible(CustomSiteShown());
}

// Fires for user changes only; StateChanged lets readiness be checked again.
void TWizardStepDataSourceSettingsActFrame::ComboBox_RegionChange() {
    ShowCustomSite();
    StateChanged();
}

void TWizardStepDataSourceSettingsActFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_Username->setText(Translate(QStringLiteral("Username")));
    Label_Password->setText(Translate(QStringLiteral("Password")));
    Label_Database->setText(Translate(QStringLiteral("Database")));
    Label_Region->setText(Translate(QStringLiteral("Region")));
    Label_CustomSite->setText(Translate(QStringLiteral("Site")));
    // Only the Custom item is translated; the four regions keep their fixed text.
    ComboBox_Region->setItemText(kCustomIndex, Translate(QStringLiteral("Custom")) + QStringLiteral(" (") +
                                                   QLatin1String(kCustomSiteHint) + QLatin1Char(')'));
}

bool TWizardStepDataSourceSettingsActFrame::GetReadyToProceed() const {
    return TWizardStepDataSourceSettingsFrame::GetReadyToProceed() && ComboBox_Region->currentIndex() >= 0 &&
           (!CustomSiteShown() || !Edit_CustomSite->text().isEmpty());
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsActFrame::GetDatasourceSettings() const {
    auto settings = TWizardStepDataSourceSettingsFrame::GetDatasourceSettings();
    settings.push_back({QStringLiteral("Region"), GetRegionCode()});
    // The site is sent empty unless Custom is selected, even when the hidden edit still holds
    // text.
    settings.push_back(
        {QStringLiteral("CustomSite"), CustomSiteShown() ? Edit_CustomSite->text() : QString()});
    return settings;
}

void TWizardStepDataSourceSettingsActFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // "custom" with CustomSite "crm.example/42-api" selects index 4 and shows the site with that
    // text.
    SetRegionCode(SettingText(aSettings, QStringLiteral("Region")));
    Edit_CustomSite->setText(SettingText(aSettings, QStringLiteral("CustomSite")));
    TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(aSettings);
}
