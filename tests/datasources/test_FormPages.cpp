// The settings pages that are plain forms of labelled edits, and the pages without settings, made
// through the pool as the wizard makes them.

#include "QuietPageServices.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsFormFrame.h"

#include "QtPrinters.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "winutil/Unit_SecretRedaction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// Joins the settings in their order as Identifier=value text, separated by commas with no spaces.
// For example, {User,"u"},{Pass,""} gives "User=u,Pass=", and an empty array gives an empty
// string. The order is kept, so comparing these strings checks the write order as well as the
// values.
QString Text(const Settings& aSettings) {
    QStringList members;
    for (const auto& setting : aSettings)
        members << setting.Identifier + QLatin1Char('=') + VariantValueToText(setting.Value);
    return members.join(QLatin1Char(','));
}

// Holds one page at a time, built from the fixture's pool, plus a log of the page's data requests
// and a count of its state-change calls. Both survive each Open until a test clears or resets
// them.
class FormPageTest : public ::testing::Test {
protected:
    // Builds the page for one type through the pool, as the wizard does, with no parent widget. It
    // installs the translation, state and request handlers first and calls Initialize last, so
    // anything Initialize triggers already reaches the test's handlers.
    void Open(const char* aIdentifier) {
        // The unique_ptr deletes the previous page before it takes the new one, so each Open
        // starts from a fresh page.
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromLatin1(aIdentifier), nullptr));
        ASSERT_TRUE(mPage) << aIdentifier;
        // Four exact texts map to fixed translations and every other text gets an "nl " prefix. An
        // expected caption therefore shows its path: a mapped word, "nl " plus the English text
        // when it went through translation, or the bare English text when it never did.
        mPage->SetOnTranslate([](QObject*, const QString& aText) {
            if (aText == u"Username")
                return QStringLiteral("Gebruikersnaam");
            if (aText == u"Password")
                return QStringLiteral("Wachtwoord");
            if (aText == u"No settings are required. Click Next to continue")
                return QStringLiteral("Geen instellingen");
            // The expected state text is the pool's type header followed by " wordt
            // gecontroleerd". So the page must replace $Application after translating this text.
            if (aText == u"Checking $Application")
                return QStringLiteral("$Application wordt gecontroleerd");
            // Anything else shows that it went through the translation.
            return QStringLiteral("nl ") + aText;
        });
        // Tests set the count to 0 before an action and then only check that it rose, not by how
        // much.
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        // Logs each request as "identifier count settings". For example, type T with count 50 and
        // settings A=1,B= gives "T 50 A=1,B=". The second string argument is ignored.
        mPage->SetOnDatasourceRequestData([this](QObject*, const QString& aIdentifier, const QString&,
                                                 const Settings& aSettings, int32_t aCount) {
            mRequests << aIdentifier + QLatin1Char(' ') + QString::number(aCount) + QLatin1Char(' ') +
                             Text(aSettings);
        });
        mPage->Initialize();
    }
    // The page's edits in the order of their settings: the order they were added, which is tab order.
    QList<QLineEdit*> Edits() const { return mPage->findChildren<QLineEdit*>(); }
    // Looks a child up by object name with the "Edit_" prefix, so Edit("Password") finds
    // "Edit_Password". The result is null when no such child exists. The helpers below use the
    // same scheme with their own prefixes.
    QLineEdit* Edit(const QString& aName) const {
        return mPage->findChild<QLineEdit*>(QStringLiteral("Edit_") + aName);
    }
    QLabel* Label(const QString& aName) const {
        return mPage->findChild<QLabel*>(QStringLiteral("Label_") + aName);
    }
    QCheckBox* Check(const QString& aName) const {
        return mPage->findChild<QCheckBox*>(QStringLiteral("CheckBox_") + aName);
    }
    QComboBox* Choice(const QString& aName) const {
        return mPage->findChild<QComboBox*>(QStringLiteral("ComboBox_") + aName);
    }
    QRadioButton* Radio(const QString& aName) const {
        return mPage->findChild<QRadioButton*>(QStringLiteral("RadioButton_") + aName);
    }
    // Writes "x" into each named edit, which is the value the expected settings strings such as
    // "ApiKey=x" rely on.
    void Fill(std::initializer_list<const char*> aEdits) const {
        for (const char* name : aEdits)
            Edit(QString::fromLatin1(name))->setText(QStringLiteral("x"));
    }
    // Reads one key's value from the page's settings as text. The default is an empty QString, so
    // a missing key and an empty value both read as "".
    QString Setting(const char* aKey) const {
        return VariantValueToText(
            GetIdentifierValue(mPage->DatasourceSettings(), QString::fromLatin1(aKey), QString()));
    }

    // Declared before mPage, so the members are destroyed in reverse order: the page goes before
    // the pool that made it.
    TVoxidraConfiguration2014DatasourcePool mPool{QuietPageServices()};
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    QStringList mRequests;
    int mStateChanges = 0;
};

// Describes one form page: its edits with the keys they write, which of them are masked or
// optional, and where the status label sits after the check starts.
struct FormCase {
    // The pool's type identifier, passed unchanged to Open and CreateWizardStepFrame.
    const char* type;
    // The edits' names with the keys they write, in the order written.
    std::vector<std::pair<const char*, const char*>> edits;
    // Edit names that must be in Password echo mode and carry exactly one action.
    std::vector<const char*> masked;
    // Edit names that may be empty while Next is still allowed. All other edits are required.
    std::vector<const char*> optional;
    // The expected result of GetStateLabelTop after FinishConfiguration.
    int statusTop;
    // The fixed pairs written after the edits.
    const char* fixedTail = "";
};

// Each entry's edit name can differ from its key, even by letter case alone (edit "Username"
// writes "UserName"). The stored-settings test depends on this, because keys match exactly. Every
// case has at least one edit that is not optional, so a new page is never ready.
const FormCase kUserPasswordForms[] = {
    {"AtlasCRM", {{"Url", "Url"}, {"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"Autotask", {{"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"DPlan",
     {{"Username", "Username"}, {"Password", "Password"}, {"Tenant", "Tenant"}},
     {"Password"},
     {},
     159},
    {"DynamicsEmpire LIVE",
     {{"Username", "Username"},
      {"Password", "Password"},
      {"Domain", "Domain"},
      {"WebServiceUrl", "WebServiceUrl"},
      {"ScreenpopDomain", "ScreenpopDomain"}},
     {"Password"},
     {"ScreenpopDomain"},
     250},
    {"DynamicsNavision",
     {{"Username", "Username"},
      {"Password", "Password"},
      {"WebServiceUrl", "WebServiceUrl"},
      {"ScreenpopUrl", "ScreenpopUrl"}},
     {"Password"},
     {},
     159},
    {"Efficy", {{"Username", "Username"}, {"Password", "Password"}, {"Url", "Url"}}, {"Password"}, {}, 159},
    {"exchange web services",
     {{"Username", "UserName"}, {"Password", "Password"}, {"Url", "Url"}},
     {"Password"},
     {"Url"},
     159},
    {"FysioManager",
     {{"Username", "Username"}, {"Password", "Password"}, {"Domain", "Domain"}},
     {"Password"},
     {},
     159},
    {"Incwo",
     {{"Username", "UserName"}, {"Password", "PassWord"}, {"ServerAddress", "ServerAddress"}},
     {"Password"},
     {},
     159},
    {"KidsVision LIVE",
     {{"Username", "Username"}, {"Password", "Password"}, {"WebServiceUrl", "WebServiceUrl"}},
     {"Password"},
     {},
     159},
    {"Legalsense",
     {{"Username", "Username"}, {"Password", "Password"}, {"Domain", "Domain"}},
     {"Password"},
     {},
     192},
    {"Nanny4All",
     {{"Username", "Username"}, {"Password", "Password"}, {"Domain", "Domain"}},
     {"Password"},
     {},
     200},
    {"Odoo",
     {{"Url", "url"}, {"Database", "database"}, {"User", "user"}, {"Password", "password"}},
     {"Password"},
     {},
     159},
    {"OnView", {{"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"SageCRM", {{"Username", "UserName"}, {"Password", "PassWord"}, {"Url", "Url"}}, {"Password"}, {}, 159},
    {"SugarCRMOnline",
     {{"Username", "UserName"}, {"Password", "PassWord"}, {"Database", "DataBase"}},
     {"Password"},
     {},
     159},
    {"TasTms", {{"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"topdesk simple",
     {{"Url", "Url"}, {"Username", "UserName"}, {"Password", "Password"}},
     {"Password"},
     {},
     159},
    // A user and password with a key or a client.
    {"Archie LIVE",
     {{"Domain", "Domain"}, {"Username", "Username"}, {"Password", "Password"}, {"ApiKey", "ApiKey"}},
     {"Password", "ApiKey"},
     {},
     213},
    {"Cobra LIVE",
     {{"Domain", "Domain"}, {"Username", "Username"}, {"Password", "Password"}, {"ApiKey", "ApiKey"}},
     {"Password", "ApiKey"},
     {},
     180},
    {"MYOBAcumatica",
     {{"Domain", "InstanceUrl"},
      {"ClientId", "ClientId"},
      {"ClientSecret", "ClientSecret"},
      {"Username", "Username"},
      {"Password", "Password"}},
     {"ClientSecret", "Password"},
     {},
     210,
     ",AccessToken=,RefreshToken="},
    {"QuickBase",
     {{"Username", "Username"},
      {"Password", "Password"},
      {"AppToken", "Apptoken"},
      {"Domain", "Domain"},
      {"DatabaseId", "DatabaseId"}},
     {"Password", "AppToken"},
     {},
     186},
    {"Scibu LIVE",
     {{"Username", "Username"},
      {"Password", "Password"},
      {"ClientId", "ClientID"},
      {"ClientSecret", "ClientSecret"},
      {"Domain", "Domain"}},
     {"Password", "ClientSecret"},
     {},
     202},
    // One key each.
    {"actessentials simple", {{"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 78},
    {"Front", {{"ApiToken", "ApiToken"}}, {"ApiToken"}, {}, 80},
    {"GarageSoftware", {{"ClientSecret", "ClientSecret"}}, {"ClientSecret"}, {}, 90},
    {"Infolinq", {{"XCode", "XCode"}}, {"XCode"}, {}, 79},
    {"Insightly", {{"ApiKey", "apiKey"}}, {"ApiKey"}, {}, 135},
    {"Karlia", {{"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 80},
    {"OutSmart", {{"Token", "Token"}}, {"Token"}, {}, 159},
    {"pipelinedeals simple", {{"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 73},
    {"rpmtelco simple", {{"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"SnelStart", {{"Key", "KoppelingSleutel"}}, {"Key"}, {}, 159},
    {"Trengo", {{"Token", "Token"}}, {"Token"}, {}, 159},
    {"Wealthbox", {{"AccessToken", "AccessToken"}}, {"AccessToken"}, {}, 78},
    {"webCRM", {{"AuthorizationCode", "AuthorizationCode"}}, {"AuthorizationCode"}, {}, 87},
    // A key with an address, an account or a second key.
    {"activecampaign simple",
     {{"AccountUrl", "AccountUrl"}, {"ApiUrl", "ApiUrl"}, {"ApiKey", "ApiKey"}},
     {"ApiKey"},
     {},
     132},
    {"AdminConsult", {{"Domain", "Domain"}, {"SoftwareKey", "SoftwareKey"}}, {"SoftwareKey"}, {}, 159},
    {"Bitrix24", {{"Domain", "Domain"}, {"UrlToken", "UrlToken"}}, {"UrlToken"}, {}, 159},
    {"Bloxs",
     {{"Domain", "Domain"}, {"ApiKey", "ApiKey"}, {"ApiSecret", "ApiSecret"}},
     {"ApiKey", "ApiSecret"},
     {},
     159},
    {"BoersWebCrm", {{"Domain", "Domain"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"Chatwoot",
     {{"Domain", "Domain"}, {"AccountId", "AccountID"}, {"ApiKey", "ApiKey"}},
     {"ApiKey"},
     {},
     182},
    {"connectwise simple",
     {{"Site", "Site"},
      {"CompanyId", "CompanyId"},
      {"ApiPublicKey", "ApiPublicKey"},
      {"ApiPrivateKey", "ApiPrivateKey"}},
     {"ApiPublicKey", "ApiPrivateKey"},
     {},
     159},
    {"freshdesk simple", {{"URL", "Url"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 105},
    {"freshservice simple", {{"Url", "Url"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"highrise simple", {{"Uri", "Uri"}, {"Token", "Token"}}, {"Token"}, {}, 159},
    {"LeadSquared",
     {{"AccessKey", "AccessKey"}, {"SecretKey", "SecretKey"}},
     {"AccessKey", "SecretKey"},
     {},
     159},
    {"myphoner", {{"ServerURL", "ServerUrl"}, {"APIKey", "APIKey"}}, {"APIKey"}, {}, 159},
    {"pipedrive simple", {{"Url", "Url"}, {"ApiToken", "ApiToken"}}, {"ApiToken"}, {}, 159},
    {"Pipedrive2024", {{"Url", "Url"}, {"ApiToken", "ApiToken"}}, {"ApiToken"}, {}, 159},
    {"Sharpspring",
     {{"AccountId", "accountID"}, {"SecretKey", "secretKey"}, {"Url", "url"}},
     {"SecretKey"},
     {},
     159},
    {"Shopify", {{"Domain", "InstanceDomain"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"simplicate simple",
     {{"Url", "Url"}, {"ApiKey", "ApiKey"}, {"ApiSecret", "ApiSecret"}},
     {"ApiKey", "ApiSecret"},
     {},
     134},
    {"WeClapp", {{"Token", "AuthenticationToken"}, {"Domain", "Domain"}}, {"Token"}, {}, 159},
    {"Lime", {{"ApiKey", "ApiKey"}, {"Database", "Database"}, {"Server", "Server"}}, {"ApiKey"}, {}, 159},
    {"Gripp", {{"ApiToken", "ApiToken"}, {"Domain", "Domain"}}, {"ApiToken"}, {}, 159},
    {"Sap", {{"ApiDomain", "Domain"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    // With a fixed version pair.
    {"afasonline simple",
     {{"ParticipantNumber", "ParticipantNumber"}, {"TokenXml", "TokenXml"}},
     {"TokenXml"},
     {},
     132,
     ",DatasourceVersion=5"},
    {"afas simple",
     {{"ProfitServicesUrl", "ProfitServicesUrl"}, {"InSiteUrl", "InSiteUrl"}, {"TokenXml", "TokenXml"}},
     {"TokenXml"},
     {},
     132,
     ",DatasourceVersion=5"},
    {"FasterForwardElements",
     {{"Username", "UserName"},
      {"Secret", "Secret"},
      {"Database", "DataBase"},
      {"OrganizationNumber", "OrganisationNumber"}},
     {"Secret"},
     {"OrganizationNumber"},
     159,
     ",DatasourceVersion=2"},
    // Looked up live.
    {"AuditCase LIVE", {{"Domain", "Domain"}, {"Token", "Token"}}, {"Token"}, {}, 159},
    {"Blokkie LIVE", {{"Domain", "Domain"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"Comelit LIVE", {{"SecurityToken", "SecurityToken"}}, {"SecurityToken"}, {}, 159},
    {"Kolibri LIVE", {{"RealEstateAgencyId", "RealEstateAgencyId"}}, {}, {}, 159},
    {"NxtPeople LIVE", {{"ApiToken", "ApiToken"}}, {"ApiToken"}, {}, 159},
    {"SyncroMSP LIVE", {{"Domain", "Domain"}, {"Token", "Token"}}, {"Token"}, {}, 159},
    {"Tim LIVE", {{"TenantId", "TenantId"}, {"UserId", "UserId"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
};

// Compares by content with qstrcmp rather than by pointer, because equal literals need not share
// an address.
bool Contains(const std::vector<const char*>& aNames, const char* aName) {
    return std::any_of(aNames.begin(), aNames.end(),
                       [&](const char* aEntry) { return qstrcmp(aEntry, aName) == 0; });
}

// Drives every table case through fill, order, masking, required-field and check-request rules on
// one page per case.
TEST_F(FormPageTest, FormsWriteEveryEditUnderItsKeyInOrderAndNeedEveryRequiredOne) {
    for (const FormCase& c : kUserPasswordForms) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        // Counts every QLineEdit under the page, so a page with an extra or missing edit fails
        // here before any name lookup.
        ASSERT_EQ(Edits().size(), static_cast<qsizetype>(c.edits.size()));
        // A new page has its required edits empty, so Next must be off.
        EXPECT_FALSE(mPage->ReadyToProceed());
        QStringList expected;
        for (size_t i = 0; i < c.edits.size(); ++i) {
            const auto& [name, key] = c.edits[i];
            QLineEdit* edit = Edit(QString::fromLatin1(name));
            ASSERT_TRUE(edit) << name;
            // Blanks around a value are the user's and go out as typed.
            const QString value = QStringLiteral(" v%1 ").arg(i);
            edit->setText(value);
            expected << QString::fromLatin1(key) + QLatin1Char('=') + value;
            // A masked edit must use Password echo and carry its single reveal action. An unmasked
            // edit has neither.
            const bool masked = Contains(c.masked, name);
            EXPECT_EQ(edit->echoMode(), masked ? QLineEdit::Password : QLineEdit::Normal) << name;
            EXPECT_EQ(edit->actions().size(), masked ? 1 : 0) << name;
            // What the form masks, the logs mask too: the redactor reads the same names.
            if (masked) {
                // The check uses the key, not the edit name, because the redactor sees keys in the
                // settings.
                EXPECT_TRUE(IsSecretMemberName(QString::fromLatin1(key))) << key << " is masked here only";
            }
        }
        EXPECT_TRUE(mPage->ReadyToProceed());
        // For a case with Username then Password, the expected text is "Username= v0 ,Password= v1
        // " followed by the case's fixed tail, if any.
        EXPECT_EQ(Text(mPage->DatasourceSettings()),
                  expected.join(QLatin1Char(',')) + QString::fromLatin1(c.fixedTail));

        // Checks each edit on its own, with the others filled. A single space keeps it ready
        // because values are not trimmed. Clearing it keeps the page ready only for an optional
        // edit. The saved text is put back so the next edit is tested alone.
        for (const auto& [name, key] : c.edits) {
            QLineEdit* edit = Edit(QString::fromLatin1(name));
            const QString kept = edit->text();
            edit->setText(QStringLiteral(" "));
            EXPECT_TRUE(mPage->ReadyToProceed()) << name << ": a blank counts as filled";
            edit->clear();
            EXPECT_EQ(mPage->ReadyToProceed(), Contains(c.optional, name)) << name;
            edit->setText(kept);
        }

        // The test read carries the page's settings, empty values included, and says so at the status top.
        Edit(QString::fromLatin1(c.edits.back().first))->clear();
        for (const char* optional : c.optional)
            Edit(QString::fromLatin1(optional))->clear();
        mRequests.clear();
        // The check does not finish here. It returns false and sends exactly one request carrying
        // the type, the count 50 and the page's current settings.
        EXPECT_FALSE(mPage->FinishConfiguration());
        ASSERT_EQ(mRequests.size(), 1);
        EXPECT_EQ(mRequests[0],
                  QString::fromLatin1(c.type) + QStringLiteral(" 50 ") + Text(mPage->DatasourceSettings()));
        // The last edit's key is followed by "=" and then directly by the fixed tail, which shows
        // that the last edit is written last and that no other setting follows before the tail.
        EXPECT_TRUE(mRequests[0].endsWith(QString::fromLatin1(c.edits.back().second) + QLatin1Char('=') +
                                          QString::fromLatin1(c.fixedTail)));
        EXPECT_EQ(mPage->GetStateLabelTop(), c.statusTop);
        // The state text is the mapped translation of "Checking $Application", with the type's
        // header from the pool put in its place.
        EXPECT_EQ(mPage->StateText(), mPool.GetDatasourceTypeHeader(QString::fromLatin1(c.type)) +
                                          QStringLiteral(" wordt gecontroleerd"));
    }
}

// Feeds stored settings back and checks that each value lands in the edit of its exact key.
TEST_F(FormPageTest, StoredSettingsComeBackIntoTheirEditsByExactKey) {
    for (const FormCase& c : kUserPasswordForms) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        Settings stored;
        for (const auto& [name, key] : c.edits)
            stored.push_back(
                {QString::fromLatin1(key), QString::fromLatin1(name) + QStringLiteral(" value")});
        // Another type's extra setting is no concern of this page.
        stored.push_back({QStringLiteral("Extra"), QStringLiteral("x")});
        // A fixed pair is the page's own, whatever was stored.
        stored.push_back({QStringLiteral("DatasourceVersion"), QStringLiteral("9")});
        // Loading settings must notify the wizard at least once so that Next is refreshed.
        mStateChanges = 0;
        mPage->SetDatasourceSettings(stored);
        EXPECT_GT(mStateChanges, 0);
        EXPECT_TRUE(mPage->ReadyToProceed());
        // Drops the two extra entries again. The expected text is then the stored keys in table
        // order plus the page's own tail: "Extra" is not written, and the version written is the
        // page's own instead of the stored "9".
        stored.pop_back();
        stored.pop_back();
        EXPECT_EQ(Text(mPage->DatasourceSettings()), Text(stored) + QString::fromLatin1(c.fixedTail));

        // A key in another letter case is a different key: its edit is left empty.
        Settings otherCase;
        // Upper-cases each key, for example "Username" becomes "USERNAME". None of them match, and
        // the edits filled by the previous call end up empty, so loading also clears any edit
        // whose key is absent.
        for (const auto& [name, key] : c.edits)
            otherCase.push_back({QString::fromLatin1(key).toUpper(), QStringLiteral("x")});
        mPage->SetDatasourceSettings(otherCase);
        for (const QLineEdit* edit : Edits())
            EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    }
}

// Checks label captions after translation and the reveal action on a masked edit.
TEST_F(FormPageTest, LabelsAreTranslatedExceptProductWordsAndMaskedInputsCanBeRevealed) {
    struct Case {
        const char* type;
        const char* label;
        const char* caption;
    };
    // Captions come in three kinds: a mapped word, "nl " plus English (passed through
    // translation), or bare English (never passed through). "API nl domain" shows a label built as
    // "API " plus the translation of "domain".
    const Case cases[] = {
        {"Incwo", "Username", "Gebruikersnaam"},
        {"Incwo", "Password", "Wachtwoord"},
        {"Incwo", "ServerAddress", "URL"},
        // The vendor's client id and secret go under its user and password keys.
        {"FysioManager", "Username", "nl Client ID"},
        {"FysioManager", "Password", "nl Client secret"},
        {"Infolinq", "XCode", "XCode"},
        {"actessentials simple", "ApiKey", "Api key"},
        {"SnelStart", "Key", "nl Key"},
        {"webCRM", "AuthorizationCode", "nl Application token"},
        {"OutSmart", "Token", "nl Security token"},
        {"Chatwoot", "ApiKey", "nl API Key"},
        {"connectwise simple", "Site", "Site"},
        {"DynamicsNavision", "WebServiceUrl", "WebService URL"},
        {"SageCRM", "Url", "nl Web service URL"},
        {"Sap", "ApiDomain", "API nl domain"},
        {"Tim LIVE", "TenantId", "nl Tenant ID"},
        {"Tim LIVE", "UserId", "nl User ID"},
        {"Kolibri LIVE", "RealEstateAgencyId", "RealEstateAgency ID"},
        {"Lime", "Server", "Server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        // Applies the translation handler installed in Open to the page's fixed texts.
        mPage->ApplyStaticLanguage();
        QLabel* label = Label(QString::fromLatin1(c.label));
        ASSERT_TRUE(label) << c.label;
        EXPECT_EQ(label->text(), QString::fromLatin1(c.caption));
    }

    Open("Incwo");

    QLineEdit* password = Edit(QStringLiteral("Password"));
    ASSERT_EQ(password->actions().size(), 1);
    // The single action on a masked edit is the reveal toggle. One toggle shows the text and a
    // second masks it again.
    QAction* reveal = password->actions().front();
    reveal->toggle();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    reveal->toggle();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

// A hint is only a placeholder. The empty Domain edit still writes "Domain=" and still blocks
// Next.
TEST_F(FormPageTest, HintsShowWhileEmptyAndNeverReachTheSettings) {
    Open("WeClapp");
    EXPECT_EQ(Edit(QStringLiteral("Domain"))->placeholderText(),
              QStringLiteral("https://<domain>.weclapp.com"));
    Edit(QStringLiteral("Token"))->setText(QStringLiteral("t"));
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("AuthenticationToken=t,Domain="));
    EXPECT_FALSE(mPage->ReadyToProceed());

    // This hint follows the interface language.
    Open("Gripp");
    // This hint is built around the translated word "domain", so it changes with the interface
    // language.
    mPage->ApplyStaticLanguage();
    EXPECT_EQ(Edit(QStringLiteral("Domain"))->placeholderText(), QStringLiteral("<nl domain>.gripp.com"));
}

// Checks that edits stand 27 pixels apart in screen order and that focus follows the same order,
// even when the settings are written in a different order.
TEST_F(FormPageTest, ScreenAndTabOrderGoDownThePageWhateverTheOrderOfTheSettings) {
    struct Case {
        const char* type;
        std::vector<const char*> screen;
        int firstTop;
    };
    const Case cases[] = {
        {"Lime", {"ApiKey", "Server", "Database"}, 48},
        {"Scibu LIVE", {"Domain", "Username", "Password", "ClientId", "ClientSecret"}, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        QList<QWidget*> screen;
        for (const char* name : c.screen)
            screen << Edit(QString::fromLatin1(name));
        // The first edit's top differs per page, for example 48 or 61.
        EXPECT_EQ(screen.front()->y(), c.firstTop);
        for (qsizetype i = 1; i < screen.size(); ++i)
            EXPECT_EQ(screen[i]->y(), screen[i - 1]->y() + 27) << c.screen[static_cast<size_t>(i)];
        // Tab order: the edits met walking the focus chain from the top one.
        QList<QWidget*> tabbed;
        // Walks the focus chain from the top edit and keeps only line edits whose direct parent is
        // the page, until as many have been found as are expected.
        for (QWidget* w = screen.front(); tabbed.size() < screen.size(); w = w->nextInFocusChain())
            if (qobject_cast<QLineEdit*>(w) && w->parent() == mPage.get())
                tabbed << w;
        EXPECT_EQ(tabbed, screen);
    }
    // Screen order here is ApiKey, Server, Database, but the settings come out as ApiKey,
    // Database, Server. With Database empty the page is not ready.
    Open("Lime");
    Edit(QStringLiteral("ApiKey"))->setText(QStringLiteral("k"));
    Edit(QStringLiteral("Server"))->setText(QStringLiteral("s"));
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("ApiKey=k,Database=,Server=s"));
}

// Edits sit 27 pixels apart (48, 75, 102) unless the page moves them (48, 77, 104). Each label
// sits 3 pixels below its edit's top.
TEST_F(FormPageTest, RowsSitOnTheGridOrWhereTheirPageMovesThem) {
    struct Case {
        const char* type;
        std::vector<const char*> rows;
        std::vector<int> editTops;
    };
    const Case cases[] = {
        {"Bloxs", {"Domain", "ApiKey", "ApiSecret"}, {48, 75, 102}},
        {"simplicate simple", {"Url", "ApiKey", "ApiSecret"}, {48, 77, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const QString name = QString::fromLatin1(c.rows[i]);
            EXPECT_EQ(Edit(name)->y(), c.editTops[i]) << c.rows[i];
            EXPECT_EQ(Label(name)->y(), c.editTops[i] + 3) << c.rows[i];
        }
    }
}

// Pages without settings: they are ready at once, write nothing whatever is loaded, and still send
// a check request.
TEST_F(FormPageTest, PagesWithoutSettingsAreReadyAtOnceAndKeepNothing) {
    struct Case {
        const char* type;
        const char* label;
        const char* text;
        int statusTop;
    };
    const Case cases[] = {
        {"Datev", "Label_Message", "No configuration is needed for a local Datev sync", 159},
        {"GoogleMaps LIVE", "Label_Info", "Geen instellingen", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        mPage->ApplyStaticLanguage();
        QLabel* label = mPage->findChild<QLabel*>(QString::fromLatin1(c.label));
        ASSERT_TRUE(label);
        // One caption stays in English and the other is the mapped translation, so only the second
        // page passes its text through translation.
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(mPage->ReadyToProceed());
        // Loading a setting into such a page leaves its settings empty, so nothing is kept.
        mPage->SetDatasourceSettings({{QStringLiteral("Domain"), QStringLiteral("kept?")}});
        EXPECT_TRUE(mPage->DatasourceSettings().empty());
        EXPECT_FALSE(mPage->FinishConfiguration());
        ASSERT_EQ(mRequests.size(), 1);
        // With no settings, Text gives "", so the request ends in "50 " with a trailing space.
        EXPECT_EQ(mRequests[0], QString::fromLatin1(c.type) + QStringLiteral(" 50 "));
        EXPECT_EQ(mPage->GetStateLabelTop(), c.statusTop);
        // Cleared at the end of each case, because the size check above counts from zero.
        mRequests.clear();
    }
    // Pool-level flags per type, independent of the pages opened above.
    EXPECT_TRUE(mPool.GetDatasourceTypeLiveSearchMethod(QStringLiteral("GoogleMaps LIVE")));
    EXPECT_FALSE(mPool.GetDatasourceTypeLiveSearchMethod(QStringLiteral("Datev")));
    EXPECT_TRUE(mPool.GetDatasourceTypeCloudMethod(QStringLiteral("Datev")));
}

// The region list starts with nothing chosen (index -1). The site edit is shown and required only
// for the custom entry at index 4.
TEST_F(FormPageTest, ActNeedsARegionAndASiteOnlyForTheCustomOne) {
    Open("Act");
    auto* region = mPage->findChild<QComboBox*>(QStringLiteral("ComboBox_Region"));
    QLineEdit* site = Edit(QStringLiteral("CustomSite"));
    ASSERT_TRUE(region && site);
    EXPECT_EQ(region->currentIndex(), -1);
    EXPECT_TRUE(site->isHidden());
    EXPECT_EQ(Edit(QStringLiteral("Password"))->echoMode(), QLineEdit::Password);
    Edit(QStringLiteral("Username"))->setText(QStringLiteral("u"));
    Edit(QStringLiteral("Password"))->setText(QStringLiteral("p"));
    Edit(QStringLiteral("Database"))->setText(QStringLiteral("d"));
    EXPECT_FALSE(mPage->ReadyToProceed()) << "no region chosen";
    // The region and site keys are written even when empty: "Region=" because nothing is chosen,
    // and "CustomSite=" because the edit is hidden.
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral("Username=u,Password=p,Database=d,Region=,CustomSite="));

    mStateChanges = 0;
    // Choosing an entry must notify the wizard so that Next is refreshed.
    region->setCurrentIndex(4);
    EXPECT_GT(mStateChanges, 0) << "a new region refreshes Next";
    EXPECT_FALSE(site->isHidden());
    EXPECT_FALSE(mPage->ReadyToProceed()) << "custom without a site";
    site->setText(QStringLiteral("https://s/1-api"));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral("Username=u,Password=p,Database=d,Region=custom,CustomSite=https://s/1-api"));

    // Another region hides the site and writes it empty; Custom again brings the kept text back.
    region->setCurrentIndex(3);
    EXPECT_TRUE(site->isHidden());
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral("Username=u,Password=p,Database=d,Region=eu,CustomSite="));
    region->setCurrentIndex(4);
    EXPECT_EQ(site->text(), QStringLiteral("https://s/1-api"));
}

// A stored region code chooses its entry by exact match: us 0, uk 1, au 2, eu 3, custom 4. "EU"
// and "" match nothing, so nothing is chosen and Next stays off.
TEST_F(FormPageTest, ActTakesItsStoredRegionBack) {
    struct Case {
        const char* region;
        int index;
        bool siteShown;
        bool ready;
    };
    const Case cases[] = {
        {"us", 0, false, true},    {"uk", 1, false, true},   {"au", 2, false, true}, {"eu", 3, false, true},
        {"custom", 4, true, true}, {"EU", -1, false, false}, {"", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        Open("Act");
        mPage->SetDatasourceSettings({{QStringLiteral("Username"), QStringLiteral("u")},
                                      {QStringLiteral("Password"), QStringLiteral("p")},
                                      {QStringLiteral("Database"), QStringLiteral("d")},
                                      {QStringLiteral("Region"), QString::fromLatin1(c.region)},
                                      {QStringLiteral("CustomSite"), QStringLiteral("https://s/1-api")}});
        EXPECT_EQ(mPage->findChild<QComboBox*>(QStringLiteral("ComboBox_Region"))->currentIndex(), c.index);
        EXPECT_EQ(!Edit(QStringLiteral("CustomSite"))->isHidden(), c.siteShown);
        EXPECT_EQ(mPage->ReadyToProceed(), c.ready);
        // The stored site is written back only when the custom entry shows it. Otherwise
        // CustomSite is written empty.
        EXPECT_EQ(VariantValueToText(GetIdentifierValue(mPage->DatasourceSettings(),
                                                        QStringLiteral("CustomSite"), QString())),
                  c.siteShown ? QStringLiteral("https://s/1-api") : QString());
    }
}

// A developer key set on the pool for this type is written first and is never shown in an edit or
// a label.
TEST_F(FormPageTest, OpenDentalSendsTheInstallationsDeveloperKeyFirstAndNeverShowsIt) {
    const QString developerKey = QStringLiteral("Dex9Typ6Vgyc4Ucp");
    mPool.SetDeveloperKey(QStringLiteral("OpenDental"), developerKey);
    Open("OpenDental");
    // The page has one edit only, so the developer key has no edit of its own.
    ASSERT_EQ(Edits().size(), 1);
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral("DeveloperAPIKey=Dex9Typ6Vgyc4Ucp,CustomAPIKey="));
    // A stored developer key is not taken back: the installation's own goes out.
    mPage->SetDatasourceSettings({{QStringLiteral("DeveloperAPIKey"), QStringLiteral("Stored")},
                                  {QStringLiteral("CustomAPIKey"), QStringLiteral("mine")}});
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral("DeveloperAPIKey=Dex9Typ6Vgyc4Ucp,CustomAPIKey=mine"));
    for (const QLineEdit* edit : mPage->findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->text().contains(developerKey));
    for (const QLabel* label : mPage->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(developerKey));

    // Not configured: the pair goes out empty (and so is left out of the stored JSON).
    TVoxidraConfiguration2014DatasourcePool unconfigured{QuietPageServices()};
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> page(
        unconfigured.CreateWizardStepFrame(QStringLiteral("OpenDental"), nullptr));
    ASSERT_TRUE(page);
    EXPECT_EQ(Text(page->DatasourceSettings()), QStringLiteral("DeveloperAPIKey=,CustomAPIKey="));
}

// Each checkbox writes a bool under its own name, and at least one must be checked for Next.
TEST_F(FormPageTest, IncludeBoxesWriteBooleansAndAtLeastOneMustBeChecked) {
    struct Case {
        const char* type;
        std::vector<const char*> edits;
        // In the order written, with their state in a new page and when the stored settings leave them out.
        std::vector<const char*> checks;
        std::vector<bool> layout;
        std::vector<bool> storedDefault;
        const char* settings;
        int statusTop;
    };
    // Default states differ between a new page (layout) and a load whose stored settings leave a
    // box out (storedDefault). In the first case the middle box starts unchecked but defaults to
    // checked on load. The last case's edit writes under "Api_Key".
    const Case cases[] = {
        {"carerix",
         {"SystemName", "AccessToken"},
         {"IncludeContacts", "IncludeEmployees", "IncludeCompanies"},
         {true, false, true},
         {true, true, true},
         "SystemName=x,AccessToken=x,IncludeContacts=True,IncludeEmployees=False,IncludeCompanies=True,"
         "DatasourceVersion=2",
         196},
        {"fuse5 simple",
         {"Url", "ApiKey"},
         {"IncludeAccounts", "IncludeContacts", "IncludeLeads"},
         {true, false, false},
         {true, false, false},
         "Url=x,ApiKey=x,IncludeAccounts=True,IncludeContacts=False,IncludeLeads=False",
         174},
        {"Workbooks",
         {"ApiKey"},
         {"Organisations", "People"},
         {true, true},
         {true, true},
         "Api_Key=x,Organisations=True,People=True",
         130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        for (const char* name : c.edits)
            Edit(QString::fromLatin1(name))->setText(QStringLiteral("x"));
        for (size_t i = 0; i < c.checks.size(); ++i) {
            ASSERT_TRUE(Check(QString::fromLatin1(c.checks[i]))) << c.checks[i];
            EXPECT_EQ(Check(QString::fromLatin1(c.checks[i]))->isChecked(), c.layout[i]) << c.checks[i];
        }
        EXPECT_TRUE(mPage->ReadyToProceed());
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QString::fromLatin1(c.settings));
        // The value must be a bool alternative. The "True"/"False" in the expected text is only
        // how VariantValueToText shows it.
        EXPECT_TRUE(std::holds_alternative<bool>(
            GetIdentifierValue(mPage->DatasourceSettings(), QString::fromLatin1(c.checks[0]), QString())));

        // Next follows the boxes at once.
        for (const char* name : c.checks)
            Check(QString::fromLatin1(name))->setChecked(false);
        // With all boxes unchecked, Next is off even though every edit is filled.
        EXPECT_FALSE(mPage->ReadyToProceed());
        mStateChanges = 0;
        Check(QString::fromLatin1(c.checks.back()))->setChecked(true);
        EXPECT_GT(mStateChanges, 0);
        EXPECT_TRUE(mPage->ReadyToProceed());

        // Read back: a box the stored settings leave out takes its default; stored texts count as well.
        mPage->SetDatasourceSettings({});
        for (size_t i = 0; i < c.checks.size(); ++i)
            EXPECT_EQ(Check(QString::fromLatin1(c.checks[i]))->isChecked(), c.storedDefault[i])
                << c.checks[i];
        Settings stored;
        // The first box is stored as the text "False", the others as bools that alternate: i=1
        // true, i=2 false. The expected states are false, true, false, so text values are read as
        // well as bools.
        for (size_t i = 0; i < c.checks.size(); ++i)
            stored.push_back({QString::fromLatin1(c.checks[i]),
                              i == 0 ? TVariantValue(QStringLiteral("False")) : TVariantValue(i % 2 == 1)});
        mPage->SetDatasourceSettings(stored);
        for (size_t i = 0; i < c.checks.size(); ++i)
            EXPECT_EQ(Check(QString::fromLatin1(c.checks[i]))->isChecked(), i % 2 == 1) << c.checks[i];
    }
    // Carerix shows contacts, companies, employees from the top; it writes employees before companies.
    Open("carerix");
    EXPECT_LT(Check(QStringLiteral("IncludeContacts"))->y(), Check(QStringLiteral("IncludeCompanies"))->y());
    EXPECT_LT(Check(QStringLiteral("IncludeCompanies"))->y(), Check(QStringLiteral("IncludeEmployees"))->y());
}

// A stored code chooses the list entry with that exact code. A code with no match, or a missing
// one, falls back to a fixed entry per list (for example index 2, code "US", in the domain list),
// and the entry's code is what gets written.
TEST_F(FormPageTest, ListsWriteTheirCodesAndStoredCodesChooseTheirEntry) {
    struct Case {
        const char* type;
        const char* list;
        // Stored value (none when null), the entry it chooses and what is then written.
        const char* stored;
        int index;
        const char* written;
    };
    const Case cases[] = {
        {"FileVine", "Country", "United States", 0, "United States"},
        {"FileVine", "Country", "Canada", 1, "Canada"},
        // An integration stored before the country existed keeps the host it always had.
        {"FileVine", "Country", nullptr, 0, "United States"},
        {"FileVine", "Country", "canada", 0, "United States"},
        {"ITGlue", "Domain", "AU", 0, "AU"},
        {"ITGlue", "Domain", "EU", 1, "EU"},
        {"ITGlue", "Domain", "US", 2, "US"},
        {"ITGlue", "Domain", "eu", 2, "US"},
        {"ITGlue", "Domain", nullptr, 2, "US"},
        {"Lightspeed", "Language", "nl", 1, "nl"},
        {"Lightspeed", "Language", "NL", 0, "en"},
        {"Lightspeed", "Language", nullptr, 0, "en"},
        {"Lightspeed", "Cluster", "us", 1, "us"},
        {"Lightspeed", "Cluster", "eu", 0, "eu"},
        {"Lightspeed", "Cluster", "x", 0, "eu"},
    };
    for (const Case& c : cases) {
        // The trace shows "(none)" when the case leaves the key out of the stored settings.
        SCOPED_TRACE(std::string(c.type) + " " + (c.stored ? c.stored : "(none)"));
        Open(c.type);
        Settings stored;
        // A null stored value means the key is left out entirely, not stored empty.
        if (c.stored)
            stored.push_back({QString::fromLatin1(c.list), QString::fromLatin1(c.stored)});
        mPage->SetDatasourceSettings(stored);
        QComboBox* list = Choice(QString::fromLatin1(c.list));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->currentIndex(), c.index);
        EXPECT_EQ(Setting(c.list), QString::fromLatin1(c.written));
    }

    // A new page holds the layout's choices; Next needs the edits only.
    Open("ITGlue");
    EXPECT_EQ(Choice(QStringLiteral("Domain"))->currentText(), QStringLiteral("United States"));
    EXPECT_FALSE(mPage->ReadyToProceed());
    Fill({"ApiKey"});
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("Domain=US,ApiKey=x"));

    // The cluster names follow the interface language, the choice and the codes stay.
    Open("Lightspeed");
    // The filled values are replaced by the settings loaded next, and Language, left out of them,
    // falls back to "en".
    Fill({"ApiKey", "ApiSecret"});
    mPage->SetDatasourceSettings({{QStringLiteral("ApiKey"), QStringLiteral("k")},
                                  {QStringLiteral("ApiSecret"), QStringLiteral("s")},
                                  {QStringLiteral("Cluster"), QStringLiteral("us")}});
    mPage->ApplyStaticLanguage();
    // The cluster name is translated ("nl " prefix) while its code stays "us". The language item
    // "Nederlands" is not passed through translation.
    EXPECT_EQ(Choice(QStringLiteral("Cluster"))->currentText(), QStringLiteral("nl United States"));
    EXPECT_EQ(Choice(QStringLiteral("Language"))->itemText(1), QStringLiteral("Nederlands"));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral("ApiKey=k,ApiSecret=s,Language=en,Cluster=us"));
}

// Unlike the table forms, a Domain of spaces only does not count as filled. A padded value is
// still written with its spaces.
TEST_F(FormPageTest, FileVineNeedsADomainBesidesBlanksAndSendsItAsTyped) {
    Open("FileVine");
    Fill({"ApiKey", "ApiSecret"});
    Edit(QStringLiteral("Domain"))->setText(QStringLiteral("   "));
    EXPECT_FALSE(mPage->ReadyToProceed());
    Edit(QStringLiteral("Domain"))->setText(QStringLiteral(" acme "));
    // Ready with Token empty, because Token is optional.
    EXPECT_TRUE(mPage->ReadyToProceed()) << "the token is optional";
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral("ApiKey=x,ApiSecret=x,Country=United States,Domain= acme ,Token="));
    // Loading only Token fills it, and it stays masked.
    mPage->SetDatasourceSettings({{QStringLiteral("Token"), QStringLiteral("t")}});
    EXPECT_EQ(Edit(QStringLiteral("Token"))->text(), QStringLiteral("t"));
    EXPECT_EQ(Edit(QStringLiteral("Token"))->echoMode(), QLineEdit::Password);
}

// The rate edit has a validator and a hint. Its value is written as an int32 only when it parses
// above zero; otherwise the key is left out.
TEST_F(FormPageTest, VtigerWritesItsRateAsANumberOnlyWhenAboveZero) {
    Open("vtiger simple");
    Fill({"Url", "Username", "AccessKey"});
    QLineEdit* rate = Edit(QStringLiteral("RequestsPerMinute"));
    ASSERT_TRUE(rate && rate->validator());
    EXPECT_EQ(rate->placeholderText(), QStringLiteral("Leave empty for maximum"));
    QString typed = QStringLiteral("12a");
    int position = 0;
    // The validator refuses "12a". The cases below set text directly, which skips the validator.
    EXPECT_EQ(rate->validator()->validate(typed, position), QValidator::Invalid);
    struct Case {
        const char* typed;
        int written;
    };
    // The edit takes digits only, but a text set on it (or an old integration's) may hold anything.
    const Case cases[] = {{" 120 ", 120}, {"", 0}, {"0", 0}, {"99999999999", 0}, {"7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rate->setText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(mPage->ReadyToProceed());
        const Settings settings = mPage->DatasourceSettings();
        if (c.written == 0) {
            EXPECT_EQ(Text(settings), QStringLiteral("Url=x,UserName=x,AccessKey=x"));
            continue;
        }
        // When written, the rate is the fourth entry, after the three filled edits.
        ASSERT_EQ(settings.size(), 4u);
        EXPECT_EQ(settings[3].Identifier, QStringLiteral("RequestsPerMinute"));
        ASSERT_TRUE(std::holds_alternative<int32_t>(settings[3].Value));
        EXPECT_EQ(std::get<int32_t>(settings[3].Value), c.written);
    }
    struct Stored {
        TVariantValue value;
        const char* shown;
    };
    // Stored values show only when they are above zero: int32 120 and the text "120" both show
    // "120", while int64 0, the text "-5" and an empty value show nothing.
    const Stored stored[] = {{int32_t(120), "120"},
                             {QStringLiteral("120"), "120"},
                             {int64_t(0), ""},
                             {QStringLiteral("-5"), ""},
                             {TVariantValue(), ""}};
    for (const Stored& c : stored) {
        SCOPED_TRACE(c.shown);
        // Sets "9" first so each case proves that loading overwrites the edit instead of keeping
        // what was there.
        rate->setText(QStringLiteral("9"));
        mPage->SetDatasourceSettings({{QStringLiteral("RequestsPerMinute"), c.value}});
        EXPECT_EQ(rate->text(), QString::fromLatin1(c.shown));
    }
}

// Two radio modes, each with its own edits. Only the checked mode's edits are enabled and written,
// under keys that can differ from the edit names (SecretDomain writes Domain).
TEST_F(FormPageTest, SignInModesEnableTheirOwnEditsAndAnotherModeRefreshesNext) {
    struct Case {
        const char* type;
        const char* first;
        const char* second;
        std::vector<const char*> firstEdits;
        std::vector<const char*> secondEdits;
        const char* firstSettings;
        const char* secondSettings;
        int statusTop;
    };
    const Case cases[] = {
        {"HaloPSA",
         "AuthenticateClientSecret",
         "AuthenticateUsernamePassword",
         {"SecretDomain", "SecretClientId", "ClientSecret"},
         {"UserPasswordDomain", "UserPasswordClientId", "Username", "Password"},
         "Domain=x,ClientID=x,ClientSecret=x",
         "Domain=,ClientID=,Username=,Password=",
         320},
        {"Flexkids LIVE",
         "ConnectorLogin",
         "PersonLogin",
         {"ConnectorUsername", "ConnectorPassword", "ConnectorApiToken"},
         {"PersonUsername", "PersonPassword", "PersonDomain", "PersonApplicationType"},
         "Username=x,Password=x,ConnectorApiToken=x",
         "Username=,Password=,PersonDomain=,PersonApplicationType=",
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        QRadioButton* first = Radio(QString::fromLatin1(c.first));
        QRadioButton* second = Radio(QString::fromLatin1(c.second));
        ASSERT_TRUE(first && second);
        // A new integration without a preset gets no settings: the first mode's edits alone are open.
        EXPECT_TRUE(first->isChecked());
        for (const char* name : c.firstEdits)
            EXPECT_TRUE(Edit(QString::fromLatin1(name))->isEnabled()) << name;
        for (const char* name : c.secondEdits)
            EXPECT_FALSE(Edit(QString::fromLatin1(name))->isEnabled()) << name;
        for (const char* name : c.firstEdits)
            Edit(QString::fromLatin1(name))->setText(QStringLiteral("x"));
        EXPECT_TRUE(mPage->ReadyToProceed());
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QString::fromLatin1(c.firstSettings));

        // The other mode with its edits empty: the wizard hears of it and Next goes off at once.
        mStateChanges = 0;
        // Clicking the other mode notifies the wizard, and with that mode's edits empty Next goes
        // off at once.
        second->click();
        EXPECT_GT(mStateChanges, 0);
        EXPECT_FALSE(mPage->ReadyToProceed());
        EXPECT_FALSE(Edit(QString::fromLatin1(c.firstEdits[0]))->isEnabled());
        EXPECT_TRUE(Edit(QString::fromLatin1(c.secondEdits[0]))->isEnabled());
        // Only the active mode's keys are written, all empty here.
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QString::fromLatin1(c.secondSettings));
        first->click();
        // Switching back shows that the first mode's edits kept their texts while disabled.
        EXPECT_TRUE(mPage->ReadyToProceed()) << "the first mode kept its texts";

        EXPECT_FALSE(mPage->FinishConfiguration());
        EXPECT_EQ(mPage->GetStateLabelTop(), c.statusTop);
    }
    Open("HaloPSA");
    mPage->ApplyStaticLanguage();
    // One page translates its radio caption ("nl " prefix) while the other leaves its caption in
    // English. Its username label takes the mapped word.
    EXPECT_EQ(Radio(QStringLiteral("AuthenticateClientSecret"))->text(),
              QStringLiteral("nl Authenticate with a client ID and secret"));
    EXPECT_EQ(Label(QStringLiteral("ClientSecret"))->text(), QStringLiteral("nl Client secret"));
    Open("Flexkids LIVE");
    mPage->ApplyStaticLanguage();
    EXPECT_EQ(Radio(QStringLiteral("PersonLogin"))->text(), QStringLiteral("Signin with user credentials"));
    EXPECT_EQ(Label(QStringLiteral("PersonUsername"))->text(), QStringLiteral("Gebruikersnaam"));
}

// Stored keys choose the sign-in mode on load, and only that mode's keys are written back.
TEST_F(FormPageTest, StoredSettingsChooseTheSignInMode) {
    struct Case {
        const char* type;
        Settings stored;
        const char* chosen;
        const char* settings;
    };
    // Builds a record with a text value, to keep the cases short.
    auto s = [](const char* aKey, const char* aValue) {
        return TVoxidra2014CommunicationIdentifierValueRecord{QString::fromLatin1(aKey),
                                                              QString::fromLatin1(aValue)};
    };
    // User or password keys choose the user mode on the first page, and its client secret is then
    // not written. On the second page a company token wins, then a user domain; with neither, the
    // company mode is chosen with its edits empty.
    const Case cases[] = {
        // A user or password wins over a client secret, which is then not shown.
        {"HaloPSA",
         {s("Domain", "d"), s("ClientID", "c"), s("ClientSecret", "secret"), s("Username", "u")},
         "AuthenticateUsernamePassword",
         "Domain=d,ClientID=c,Username=u,Password="},
        {"HaloPSA",
         {s("Password", "p")},
         "AuthenticateUsernamePassword",
         "Domain=,ClientID=,Username=,Password=p"},
        {"HaloPSA",
         {s("Domain", "d"), s("ClientID", "c"), s("ClientSecret", "secret")},
         "AuthenticateClientSecret",
         "Domain=d,ClientID=c,ClientSecret=secret"},
        // The company's token decides first, then the user's domain; else the company mode, left empty.
        {"Flexkids LIVE",
         {s("Username", "u"), s("Password", "p"), s("ConnectorApiToken", "t"), s("PersonDomain", "pd")},
         "ConnectorLogin",
         "Username=u,Password=p,ConnectorApiToken=t"},
        {"Flexkids LIVE",
         {s("Username", "u"), s("Password", "p"), s("PersonDomain", "pd"), s("PersonApplicationType", "a")},
         "PersonLogin",
         "Username=u,Password=p,PersonDomain=pd,PersonApplicationType=a"},
        {"Flexkids LIVE",
         {s("Username", "u"), s("Password", "p")},
         "ConnectorLogin",
         "Username=,Password=,ConnectorApiToken="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Open(c.type);
        mStateChanges = 0;
        mPage->SetDatasourceSettings(c.stored);
        EXPECT_GT(mStateChanges, 0);
        EXPECT_TRUE(Radio(QString::fromLatin1(c.chosen))->isChecked());
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QString::fromLatin1(c.settings));
        // Disabled edits belong to the inactive mode, and none of them may hold the stored client
        // secret.
        for (const QLineEdit* edit : Edits()) {
            if (!edit->isEnabled()) {
                EXPECT_NE(edit->text(), QStringLiteral("secret")) << edit->objectName().toStdString();
            }
        }
    }
}

// The list named "Method" chooses the key under which the single masked edit, also named "Method",
// is written: index 0 writes Password and index 1 writes ApiKey. The value stays the same.
TEST_F(FormPageTest, ZendeskWritesItsSecretUnderTheKeyTheListChooses) {
    for (const char* type : {"Zendesk", "zendesklegacy simple"}) {
        SCOPED_TRACE(type);
        Open(type);
        QComboBox* method = Choice(QStringLiteral("Method"));
        QLineEdit* secret = Edit(QStringLiteral("Method"));
        ASSERT_TRUE(method && secret);
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
        Fill({"Username", "Url"});
        EXPECT_FALSE(mPage->ReadyToProceed());
        secret->setText(QStringLiteral("s"));
        EXPECT_TRUE(mPage->ReadyToProceed());
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("UserName=x,Password=s,Url=x"));
        method->setCurrentIndex(1);
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("UserName=x,ApiKey=s,Url=x"));
        mRequests.clear();
        // Only the request is checked here. The return value is ignored.
        mPage->FinishConfiguration();
        ASSERT_EQ(mRequests.size(), 1);
        EXPECT_TRUE(mRequests[0].startsWith(QString::fromLatin1(type) + QStringLiteral(" 50 ")));
    }
    // The pool marks the second type as hidden.
    EXPECT_TRUE(mPool.GetDatasourceTypeHiddenMethod(QStringLiteral("zendesklegacy simple")));

    // Both stored: the API key wins, and a later change of language keeps it an API key.
    Open("Zendesk");
    mPage->SetDatasourceSettings({{QStringLiteral("UserName"), QStringLiteral("u")},
                                  {QStringLiteral("Password"), QStringLiteral("p")},
                                  {QStringLiteral("ApiKey"), QStringLiteral("k")},
                                  {QStringLiteral("Url"), QStringLiteral("w")}});
    mPage->ApplyStaticLanguage();
    EXPECT_EQ(Choice(QStringLiteral("Method"))->currentText(), QStringLiteral("nl API Key"));
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("UserName=u,ApiKey=k,Url=w"));
    // With only Password stored, index 0 is chosen and the edit shows the password.
    mPage->SetDatasourceSettings({{QStringLiteral("Password"), QStringLiteral("p")}});
    EXPECT_EQ(Choice(QStringLiteral("Method"))->currentIndex(), 0);
    EXPECT_EQ(Edit(QStringLiteral("Method"))->text(), QStringLiteral("p"));
}

} // namespace
