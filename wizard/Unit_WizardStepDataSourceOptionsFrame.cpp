/*
 * Builds the number and synchronisation settings of a data source: two code edits, a warning label
 * for the country code, an interval box and a cloud checkbox. Initialize fills the codes from the
 * location sources and sets the defaults. Each change of the country code text refreshes the
 * warning and tells the wizard its state changed, and GetReadyToProceed accepts only a text that
 * CallingCodeDigits turns into digits. The getters and setters translate between the box's index
 * and the values in kIntervals, and between the checkbox and the cloud choice, keeping to the
 * box's visibility and enabled state.
 */
#include "Unit_WizardStepDataSourceOptionsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "phone/Unit_CountryDialRecord.h"

#include <algorithm>
#include <array>

namespace {

struct TInterval {
    const char* mCaption;
    const char* mValue;
};
// In list order; the value is what AutoUpdateFlags stores.
constexpr std::array<TInterval, 4> kIntervals = {{
    {"Only synchronize manually", ""},
    {"Automatic synchronization every hour", "hour"},
    {"Automatic synchronization every day", "day"},
    {"Automatic synchronization every week", "week"},
}};
// Index 2 is the "day" entry of kIntervals; it is used by Initialize and whenever a stored value
// or the box's index matches no entry.
constexpr int kDefaultInterval = 2;

const QColor kNavy(0x00, 0x00, 0x80);

// The validator is parented to the edit, so it is deleted with it; only the area code uses this
// helper.
QLineEdit* DigitsEdit(QWidget* aParent, const char* aName) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(QLatin1String(aName));
    // Digits only, also for pasted text: a blank or a sign in a code would reach every number.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Plain text so that a translated caption is never read as rich text.
QLabel* Label(QWidget* aParent, const char* aName) {
    auto* label = new QLabel(aParent);
    label->setObjectName(QLatin1String(aName));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TWizardStepDataSourceOptionsFrame::TWizardStepDataSourceOptionsFrame(
    QWidget* aParent, const QString& aDatasourceType, const IDatasourceTypeList& aDatasourceTypes,
    const TTelephonyLocationSources& aLocation)
    : TWizardStepFrame(aParent)
    , mDatasourceType(aDatasourceType)
    , mDatasourceTypes(aDatasourceTypes)
    , mLocation(aLocation) {
    Label_AreaCode = Label(this, "Label_AreaCode");
    Label_AreaCode->move(12, 55);
    Edit_AreaCode = DigitsEdit(this, "Edit_AreaCode");
    Edit_AreaCode->setGeometry(180, 52, 49, 21);
    Label_CountryCode = Label(this, "Label_CountryCode");
    Label_CountryCode->move(12, 82);
    // What is typed stays as typed: a code the step would quietly cut down to its digits
    // ("+0031abc99999999" to "003199999999") would reach every number unnoticed. It is refused instead.
    Edit_CountryCode = new QLineEdit(this);
    Edit_CountryCode->setObjectName(QStringLiteral("Edit_CountryCode"));
    Edit_CountryCode->setGeometry(180, 79, 49, 21);
    Label_CountryCodeRequired = Label(this, "Label_CountryCodeRequired");
    Label_CountryCodeRequired->move(237, 82);
    Label_CountryCodeRequired->hide();
    QPalette red = Label_CountryCodeRequired->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_CountryCodeRequired->setPalette(red);

    Label_SynchronizationHeader = Label(this, "Label_SynchronizationHeader");
    Label_SynchronizationHeader->move(12, 124);
    QPalette navy = Label_SynchronizationHeader->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    Label_SynchronizationHeader->setPalette(navy);
    ComboBox_Synchronization = new QComboBox(this);
    ComboBox_Synchronization->setObjectName(QStringLiteral("ComboBox_Synchronization"));
    ComboBox_Synchronization->setGeometry(12, 152, 300, 23);
    CheckBox_CloudSync = new QCheckBox(this);
    CheckBox_CloudSync->setObjectName(QStringLiteral("CheckBox_CloudSync"));
    CheckBox_CloudSync->setGeometry(12, 186, 400, 19);
    CheckBox_CloudSync->hide();

    // Runs for every change, typed or set by Initialize or SetCountryCode, so the warning and the
    // wizard's readiness always follow the text.
    connect(Edit_CountryCode, &QLineEdit::textChanged, this, [this] { CountryCodeChanged(); });
}

void TWizardStepDataSourceOptionsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Enter the import number settings")));
    Label_AreaCode->setText(Translate(QStringLiteral("Database area code")));
    Label_AreaCode->adjustSize();
    Label_CountryCode->setText(Translate(QStringLiteral("Database country code")));
    Label_CountryCode->adjustSize();
    // The warning's caption is translated and depends on the current text, so it is rebuilt here
    // too.
    ShowCountryCodeMark();
    Label_SynchronizationHeader->setText(Translate(QStringLiteral("Synchronization")));
    QFont heading = font();
    heading.setPixelSize(16);
    Label_SynchronizationHeader->setFont(heading);
    Label_SynchronizationHeader->adjustSize();
    // Refilled in the new language with the choice kept.
    const int selected = ComboBox_Synchronization->currentIndex();
    const QSignalBlocker quiet(ComboBox_Synchronization);
    ComboBox_Synchronization->clear();
    for (const TInterval& interval : kIntervals)
        ComboBox_Synchronization->addItem(Translate(QLatin1String(interval.mCaption)));
    ComboBox_Synchronization->setCurrentIndex(selected);
    CheckBox_CloudSync->setText(Translate(QStringLiteral("Synchronize in the cloud")));
}

void TWizardStepDataSourceOptionsFrame::Initialize() {
    TWizardStepFrame::Initialize();
    // Overwrites any codes set before, so the setters only stick when called after Initialize.
    Edit_AreaCode->setText(GetTelephonyAreaCode(mLocation));
    Edit_CountryCode->setText(GetUserCountryCallingCode(mLocation));
    ComboBox_Synchronization->setCurrentIndex(kDefaultInterval);
    // A type only the cloud reads is stored synchronising in the cloud: shown unchecked, the box said
    // the opposite of what was stored.
    const bool cloudOnly = mDatasourceTypes.GetDatasourceTypeCloudOnly(mDatasourceType);
    CheckBox_CloudSync->setChecked(cloudOnly);
    CheckBox_CloudSync->setEnabled(!cloudOnly);
    // When the type does not allow the cloud method the box is hidden, and CloudSync then reads
    // false even where cloudOnly checked it.
    CheckBox_CloudSync->setVisible(mDatasourceTypes.IsCloudMethodAllowed(mDatasourceType));
    // Called directly so the warning and readiness match the codes just set, whether or not the
    // edit signalled.
    CountryCodeChanged();
}

void TWizardStepDataSourceOptionsFrame::InitializeFocus() {
    Edit_AreaCode->setFocus();
    Edit_AreaCode->selectAll();
}

bool TWizardStepDataSourceOptionsFrame::IsCallingCode(const QString& aText) {
    return !CallingCodeDigits(aText).isEmpty();
}

// Only the country code decides; an empty or unusual area code does not stop the step.
bool TWizardStepDataSourceOptionsFrame::GetReadyToProceed() const {
    return IsCallingCode(Edit_CountryCode->text());
}

void TWizardStepDataSourceOptionsFrame::CountryCodeChanged() {
    ShowCountryCodeMark();
    StateChanged();
}

void TWizardStepDataSourceOptionsFrame::ShowCountryCodeMark() {
    const QString text = Edit_CountryCode->text();
    // Spaces alone count as empty and get "Required field"; any other text gets the hint. Whether
    // either caption shows is decided below by IsCallingCode, so a valid code hides both.
    if (text.trimmed().isEmpty())
        Label_CountryCodeRequired->setText(QStringLiteral("* ") +
                                           Translate(QStringLiteral("Required field")));
    else
        Label_CountryCodeRequired->setText(
            QStringLiteral("* ") + Translate(QStringLiteral("Enter a calling code such as 31 or +31")));
    Label_CountryCodeRequired->adjustSize();
    Label_CountryCodeRequired->setVisible(!IsCallingCode(text));
}

QString TWizardStepDataSourceOptionsFrame::Synchronization() const {
    const int index = ComboBox_Synchronization->currentIndex();
    // Index -1 (no selection, as after a first language fill before Initialize) falls back to the
    // "day" value.
    if (index < 0 || index >= static_cast<int>(kIntervals.size()))
        return QLatin1String(kIntervals[kDefaultInterval].mValue);
    return QLatin1String(kIntervals[static_cast<size_t>(index)].mValue);
}

void TWizardStepDataSourceOptionsFrame::SetSynchronization(const QString& aFlags) {
    // Does nothing until the box holds more than three items, which happens only once
    // ApplyStaticLanguage has filled all four; before that the selection is left as it is.
    if (ComboBox_Synchronization->count() <= 3)
        return;
    int found = kDefaultInterval;
    // Example: "week" selects index 3, an empty string selects index 0 (manual only), and an
    // unknown value such as "month" keeps index 2.
    for (size_t index = 0; index < kIntervals.size(); ++index)
        if (aFlags == QLatin1String(kIntervals[index].mValue))
            found = static_cast<int>(index);
    ComboBox_Synchronization->setCurrentIndex(found);
}

// The box's own visibility, not the screen's: the step is asked while it is hidden behind another.
bool TWizardStepDataSourceOptionsFrame::CloudSync() const {
    // Example: for a cloud-only type whose cloud method is not allowed, Initialize checks the box
    // but hides it, so this returns false.
    return !CheckBox_CloudSync->isHidden() && CheckBox_CloudSync->isChecked();
}

void TWizardStepDataSourceOptionsFrame::SetCloudSync(bool aCloudSync) {
    // A disabled box, whether for a cloud-only type or after FixCloudSync, ignores the call; a
    // hidden box is always left unchecked.
    if (CheckBox_CloudSync->isEnabled())
        CheckBox_CloudSync->setChecked(!CheckBox_CloudSync->isHidden() && aCloudSync);
}

void TWizardStepDataSourceOptionsFrame::FixCloudSync(bool aCloudSync) {
    // The cloud keeps the choice made when the integration was created: a change sends none, so
    // ticking the box changed nothing.
    CheckBox_CloudSync->setChecked(!CheckBox_CloudSync->isHidden() && aCloudSync);
    // Disabled afterwards, so later SetCloudSync calls change nothing either.
    CheckBox_CloudSync->setEnabled(false);
}

QString TWizardStepDataSourceOptionsFrame::AreaCode() const {
    return Edit_AreaCode->text();
}

void TWizardStepDataSourceOptionsFrame::SetAreaCode(const QString& aAreaCode) {
    Edit_AreaCode->setText(aAreaCode);
}

QString TWizardStepDataSourceOptionsFrame::CountryCode() const {
    // The numbers' analysis takes the code's digits; "+31" and "0031" mean 31. What is no calling
    // code stays as typed: the step does not go on with it.
    const QString text = Edit_CountryCode->text();
    // Example: "+31" gives "31", while "abc" has no digits and comes back as "abc", which
    // GetReadyToProceed refuses.
    const QString digits = CallingCodeDigits(text);
    return digits.isEmpty() ? text : digits;
}

void TWizardStepDataSourceOptionsFrame::SetCountryCode(const QString& aCountryCode) {
    Edit_CountryCode->setText(aCountryCode);
}
