// The settings pages that are plain forms of labelled edits, and the pages without settings, made
// through the pool as the wizard makes them.

#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsFormFrame.h"

#include "QtPrinters.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

QString Text(const Settings& aSettings) {
    QStringList members;
    for (const auto& setting : aSettings)
        members << setting.Identifier + QLatin1Char('=') + VariantValueToText(setting.Value);
    return members.join(QLatin1Char(','));
}

class FormPageTest : public ::testing::Test {
protected:
    void Open(const char* aIdentifier) {
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromLatin1(aIdentifier), nullptr));
        ASSERT_TRUE(mPage) << aIdentifier;
        mPage->SetOnTranslate([](QObject*, const QString& aText) {
            if (aText == u"Username")
                return QStringLiteral("Gebruikersnaam");
            if (aText == u"Password")
                return QStringLiteral("Wachtwoord");
            if (aText == u"No settings are required. Click Next to continue")
                return QStringLiteral("Geen instellingen");
            if (aText == u"Checking $Application")
                return QStringLiteral("$Application wordt gecontroleerd");
            // Anything else shows that it went through the translation.
            return QStringLiteral("nl ") + aText;
        });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetOnDatasourceRequestData(
            [this](QObject*, const QString& aIdentifier, const QString&, const Settings& aSettings, int32_t aCount) {
                mRequests << aIdentifier + QLatin1Char(' ') + QString::number(aCount) + QLatin1Char(' ') +
                                 Text(aSettings);
            });
        mPage->Initialize();
    }
    // The page's edits in the order of their settings: the order they were added, which is tab order.
    QList<QLineEdit*> Edits() const { return mPage->findChildren<QLineEdit*>(); }
    QLineEdit* Edit(const QString& aName) const { return mPage->findChild<QLineEdit*>(QStringLiteral("Edit_") + aName); }
    QLabel* Label(const QString& aName) const { return mPage->findChild<QLabel*>(QStringLiteral("Label_") + aName); }

    TVoxidraConfiguration2014DatasourcePool mPool;
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    QStringList mRequests;
    int mStateChanges = 0;
};

struct FormCase {
    const char* type;
    // The edits' names with the keys they write, in the order written.
    std::vector<std::pair<const char*, const char*>> edits;
    std::vector<const char*> masked;
    std::vector<const char*> optional;
    int statusTop;
    // The fixed pairs written after the edits.
    const char* fixedTail = "";
};

const FormCase kUserPasswordForms[] = {
    {"AtlasCRM", {{"Url", "Url"}, {"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"Autotask", {{"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"DPlan", {{"Username", "Username"}, {"Password", "Password"}, {"Tenant", "Tenant"}}, {"Password"}, {}, 159},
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
     {{"Username", "Username"}, {"Password", "Password"}, {"WebServiceUrl", "WebServiceUrl"}, {"ScreenpopUrl", "ScreenpopUrl"}},
     {"Password"},
     {},
     159},
    {"Efficy", {{"Username", "Username"}, {"Password", "Password"}, {"Url", "Url"}}, {"Password"}, {}, 159},
    {"exchange web services", {{"Username", "UserName"}, {"Password", "Password"}, {"Url", "Url"}}, {"Password"}, {"Url"}, 159},
    {"FysioManager", {{"Username", "Username"}, {"Password", "Password"}, {"Domain", "Domain"}}, {"Password"}, {}, 159},
    {"Incwo", {{"Username", "UserName"}, {"Password", "PassWord"}, {"ServerAddress", "ServerAddress"}}, {"Password"}, {}, 159},
    {"KidsVision LIVE",
     {{"Username", "Username"}, {"Password", "Password"}, {"WebServiceUrl", "WebServiceUrl"}},
     {"Password"},
     {},
     159},
    {"Legalsense", {{"Username", "Username"}, {"Password", "Password"}, {"Domain", "Domain"}}, {"Password"}, {}, 192},
    {"Nanny4All", {{"Username", "Username"}, {"Password", "Password"}, {"Domain", "Domain"}}, {"Password"}, {}, 200},
    {"Odoo", {{"Url", "url"}, {"Database", "database"}, {"User", "user"}, {"Password", "password"}}, {"Password"}, {}, 159},
    {"OnView", {{"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"SageCRM", {{"Username", "UserName"}, {"Password", "PassWord"}, {"Url", "Url"}}, {"Password"}, {}, 159},
    {"SugarCRMOnline", {{"Username", "UserName"}, {"Password", "PassWord"}, {"Database", "DataBase"}}, {"Password"}, {}, 159},
    {"TasTms", {{"Username", "Username"}, {"Password", "Password"}}, {"Password"}, {}, 159},
    {"topdesk simple", {{"Url", "Url"}, {"Username", "UserName"}, {"Password", "Password"}}, {"Password"}, {}, 159},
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
    {"Bloxs", {{"Domain", "Domain"}, {"ApiKey", "ApiKey"}, {"ApiSecret", "ApiSecret"}}, {"ApiKey", "ApiSecret"}, {}, 159},
    {"BoersWebCrm", {{"Domain", "Domain"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"Chatwoot", {{"Domain", "Domain"}, {"AccountId", "AccountID"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 182},
    {"connectwise simple",
     {{"Site", "Site"}, {"CompanyId", "CompanyId"}, {"ApiPublicKey", "ApiPublicKey"}, {"ApiPrivateKey", "ApiPrivateKey"}},
     {"ApiPublicKey", "ApiPrivateKey"},
     {},
     159},
    {"freshdesk simple", {{"URL", "Url"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 105},
    {"freshservice simple", {{"Url", "Url"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"highrise simple", {{"Uri", "Uri"}, {"Token", "Token"}}, {"Token"}, {}, 159},
    {"LeadSquared", {{"AccessKey", "AccessKey"}, {"SecretKey", "SecretKey"}}, {"AccessKey", "SecretKey"}, {}, 159},
    {"myphoner", {{"ServerURL", "ServerUrl"}, {"APIKey", "APIKey"}}, {"APIKey"}, {}, 159},
    {"pipedrive simple", {{"Url", "Url"}, {"ApiToken", "ApiToken"}}, {"ApiToken"}, {}, 159},
    {"Pipedrive2024", {{"Url", "Url"}, {"ApiToken", "ApiToken"}}, {"ApiToken"}, {}, 159},
    {"Sharpspring", {{"AccountId", "accountID"}, {"SecretKey", "secretKey"}, {"Url", "url"}}, {"SecretKey"}, {}, 159},
    {"Shopify", {{"Domain", "InstanceDomain"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    {"simplicate simple", {{"Url", "Url"}, {"ApiKey", "ApiKey"}, {"ApiSecret", "ApiSecret"}}, {"ApiKey", "ApiSecret"}, {}, 134},
    {"WeClapp", {{"Token", "AuthenticationToken"}, {"Domain", "Domain"}}, {"Token"}, {}, 159},
    {"Lime", {{"ApiKey", "ApiKey"}, {"Database", "Database"}, {"Server", "Server"}}, {"ApiKey"}, {}, 159},
    {"Gripp", {{"ApiToken", "ApiToken"}, {"Domain", "Domain"}}, {"ApiToken"}, {}, 159},
    {"Sap", {{"ApiDomain", "Domain"}, {"ApiKey", "ApiKey"}}, {"ApiKey"}, {}, 159},
    // With a fixed version pair.
    {"afasonline simple", {{"ParticipantNumber", "ParticipantNumber"}, {"TokenXml", "TokenXml"}}, {"TokenXml"}, {}, 132,
     ",DatasourceVersion=5"},
    {"afas simple",
     {{"ProfitServicesUrl", "ProfitServicesUrl"}, {"InSiteUrl", "InSiteUrl"}, {"TokenXml", "TokenXml"}},
     {"TokenXml"},
     {},
     132,
     ",DatasourceVersion=5"},
    {"FasterForwardElements",
     {{"Username", "UserName"}, {"Secret", "Secret"}, {"Database", "DataBase"}, {"OrganizationNumber", "OrganisationNumber"}},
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

bool Contains(const std::vector<const char*>& aNames, const char* aName) {
    return std::any_of(aNames.begin(), aNames.end(), [&](const char* aEntry) { return qstrcmp(aEntry, aName) == 0; });
}

TEST_F(FormPageTest, FormsWriteEveryEditUnderItsKeyInOrderAndNeedEveryRequiredOne) {
    for (const FormCase& c : kUserPasswordForms) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        ASSERT_EQ(Edits().size(), static_cast<qsizetype>(c.edits.size()));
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
            const bool masked = Contains(c.masked, name);
            EXPECT_EQ(edit->echoMode(), masked ? QLineEdit::Password : QLineEdit::Normal) << name;
            EXPECT_EQ(edit->actions().size(), masked ? 1 : 0) << name;
        }
        EXPECT_TRUE(mPage->ReadyToProceed());
        EXPECT_EQ(Text(mPage->DatasourceSettings()), expected.join(QLatin1Char(',')) + QString::fromLatin1(c.fixedTail));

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
        EXPECT_FALSE(mPage->FinishConfiguration());
        ASSERT_EQ(mRequests.size(), 1);
        EXPECT_EQ(mRequests[0], QString::fromLatin1(c.type) + QStringLiteral(" 50 ") + Text(mPage->DatasourceSettings()));
        EXPECT_TRUE(mRequests[0].endsWith(QString::fromLatin1(c.edits.back().second) + QLatin1Char('=') +
                                          QString::fromLatin1(c.fixedTail)));
        EXPECT_EQ(mPage->GetStateLabelTop(), c.statusTop);
        EXPECT_EQ(mPage->StateText(), mPool.GetDatasourceTypeHeader(QString::fromLatin1(c.type)) +
                                          QStringLiteral(" wordt gecontroleerd"));
    }
}

TEST_F(FormPageTest, StoredSettingsComeBackIntoTheirEditsByExactKey) {
    for (const FormCase& c : kUserPasswordForms) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        Settings stored;
        for (const auto& [name, key] : c.edits)
            stored.push_back({QString::fromLatin1(key), QString::fromLatin1(name) + QStringLiteral(" value")});
        // Another type's extra setting is no concern of this page.
        stored.push_back({QStringLiteral("Extra"), QStringLiteral("x")});
        // A fixed pair is the page's own, whatever was stored.
        stored.push_back({QStringLiteral("DatasourceVersion"), QStringLiteral("9")});
        mStateChanges = 0;
        mPage->SetDatasourceSettings(stored);
        EXPECT_GT(mStateChanges, 0);
        EXPECT_TRUE(mPage->ReadyToProceed());
        stored.pop_back();
        stored.pop_back();
        EXPECT_EQ(Text(mPage->DatasourceSettings()), Text(stored) + QString::fromLatin1(c.fixedTail));

        // A key in another letter case is a different key: its edit is left empty.
        Settings otherCase;
        for (const auto& [name, key] : c.edits)
            otherCase.push_back({QString::fromLatin1(key).toUpper(), QStringLiteral("x")});
        mPage->SetDatasourceSettings(otherCase);
        for (const QLineEdit* edit : Edits())
            EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    }
}

TEST_F(FormPageTest, LabelsAreTranslatedExceptProductWordsAndMaskedInputsCanBeRevealed) {
    struct Case {
        const char* type;
        const char* label;
        const char* caption;
    };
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
        mPage->ApplyStaticLanguage();
        QLabel* label = Label(QString::fromLatin1(c.label));
        ASSERT_TRUE(label) << c.label;
        EXPECT_EQ(label->text(), QString::fromLatin1(c.caption));
    }

    Open("Incwo");

    QLineEdit* password = Edit(QStringLiteral("Password"));
    ASSERT_EQ(password->actions().size(), 1);
    QAction* reveal = password->actions().front();
    reveal->toggle();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    reveal->toggle();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(FormPageTest, HintsShowWhileEmptyAndNeverReachTheSettings) {
    Open("WeClapp");
    EXPECT_EQ(Edit(QStringLiteral("Domain"))->placeholderText(), QStringLiteral("https://<domain>.weclapp.com"));
    Edit(QStringLiteral("Token"))->setText(QStringLiteral("t"));
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("AuthenticationToken=t,Domain="));
    EXPECT_FALSE(mPage->ReadyToProceed());

    // This hint follows the interface language.
    Open("Gripp");
    mPage->ApplyStaticLanguage();
    EXPECT_EQ(Edit(QStringLiteral("Domain"))->placeholderText(), QStringLiteral("<nl domain>.gripp.com"));
}

TEST_F(FormPageTest, LimeShowsTheServerAboveTheDatabaseButWritesTheDatabaseFirst) {
    Open("Lime");
    QLineEdit* key = Edit(QStringLiteral("ApiKey"));
    QLineEdit* server = Edit(QStringLiteral("Server"));
    QLineEdit* database = Edit(QStringLiteral("Database"));
    EXPECT_LT(key->y(), server->y());
    EXPECT_LT(server->y(), database->y());
    // Tab order: the edits met walking the focus chain from the key.
    QList<QWidget*> tabbed;
    for (QWidget* w = key; tabbed.size() < 3; w = w->nextInFocusChain())
        if (qobject_cast<QLineEdit*>(w) && w->parent() == mPage.get())
            tabbed << w;
    EXPECT_EQ(tabbed, (QList<QWidget*>{key, server, database}));
    key->setText(QStringLiteral("k"));
    server->setText(QStringLiteral("s"));
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("ApiKey=k,Database=,Server=s"));
}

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
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(mPage->ReadyToProceed());
        mPage->SetDatasourceSettings({{QStringLiteral("Domain"), QStringLiteral("kept?")}});
        EXPECT_TRUE(mPage->DatasourceSettings().empty());
        EXPECT_FALSE(mPage->FinishConfiguration());
        ASSERT_EQ(mRequests.size(), 1);
        EXPECT_EQ(mRequests[0], QString::fromLatin1(c.type) + QStringLiteral(" 50 "));
        EXPECT_EQ(mPage->GetStateLabelTop(), c.statusTop);
        mRequests.clear();
    }
    EXPECT_TRUE(mPool.GetDatasourceTypeLiveSearchMethod(QStringLiteral("GoogleMaps LIVE")));
    EXPECT_FALSE(mPool.GetDatasourceTypeLiveSearchMethod(QStringLiteral("Datev")));
    EXPECT_TRUE(mPool.GetDatasourceTypeCloudMethod(QStringLiteral("Datev")));
}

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
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("Username=u,Password=p,Database=d,Region=,CustomSite="));

    mStateChanges = 0;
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
    EXPECT_EQ(Text(mPage->DatasourceSettings()), QStringLiteral("Username=u,Password=p,Database=d,Region=eu,CustomSite="));
    region->setCurrentIndex(4);
    EXPECT_EQ(site->text(), QStringLiteral("https://s/1-api"));
}

TEST_F(FormPageTest, ActTakesItsStoredRegionBack) {
    struct Case {
        const char* region;
        int index;
        bool siteShown;
        bool ready;
    };
    const Case cases[] = {
        {"us", 0, false, true}, {"uk", 1, false, true},   {"au", 2, false, true},
        {"eu", 3, false, true}, {"custom", 4, true, true}, {"EU", -1, false, false},
        {"", -1, false, false},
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
        EXPECT_EQ(VariantValueToText(GetIdentifierValue(mPage->DatasourceSettings(), QStringLiteral("CustomSite"),
                                                        QString())),
                  c.siteShown ? QStringLiteral("https://s/1-api") : QString());
    }
}

} // namespace
