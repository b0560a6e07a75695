/*
 * Checks the pool of data source types as the wizard sees it: 125 types in a fixed order with
 * distinct identifiers, per-type flags compared with defaults, headers, subheaders and summaries
 * with translation applied, and a page for every row. An identifier that matches no type exactly
 * gets an unknown header, no page and false flags, never another type's. Pools are built from a
 * page-services bundle; construction throws when any service is missing, and each pool's pages use
 * only the services handed to that pool. The DatasourcePoolTest fixture gives every test a fresh
 * pool with quiet services, while the services tests build their own pools.
 */
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"

#include "QtPrinters.h"
#include "QuietPageServices.h"

#include <gtest/gtest.h>

#include "Unit_WizardStepDataSourceSettingsFormFrame.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepDataSourceSettingsModesFrame.h"

#include "zolt/Unit_ZOLTApi.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <map>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// A settings bag of texts.
Settings Bag(std::initializer_list<std::pair<const char*, const char*>> aValues) {
    // Entries keep the given order and repeated identifiers are kept as separate entries.
    Settings bag;
    for (const auto& [identifier, value] : aValues)
        bag.push_back({QString::fromLatin1(identifier), QString::fromLatin1(value)});
    return bag;
}

// The pool order as the type list and the stored integrations know it.
const char* const kPoolOrder[] = {
    "actessentials simple",
    "Act",
    "activecampaign simple",
    "AdminConsult",
    "Adsolut",
    "afasonline simple",
    "afas simple",
    "Archie LIVE",
    "AssistPlanner",
    "AtlasCRM",
    "AuditCase LIVE",
    "Autotask",
    "Bitrix24",
    "Blokkie LIVE",
    "Bloxs",
    "BoersWebCrm",
    "Brightpearl",
    "Bullhorn",
    "BusinessCentral",
    "carerix",
    "Chatwoot",
    "Clio",
    "Cobra LIVE",
    "Comelit LIVE",
    "connectwise simple",
    "Datev",
    "DPlan",
    "DynamicsEmpire LIVE",
    "DynamicsNavision",
    "Efficy",
    "exchange web services",
    "exactonline simple",
    "ExactOnline",
    "excel",
    "exquise exporter",
    "FasterForwardElements",
    "FileVine",
    "Flexkids LIVE",
    "Forth LIVE",
    "freshdesk simple",
    "freshservice simple",
    "Front",
    "fuse5 simple",
    "FysioManager",
    "GarageSoftware",
    "GoogleMaps LIVE",
    "Gripp",
    "GSuite",
    "HaloPSA",
    "HelpScout",
    "highrise simple",
    "hubspot simple",
    "Incwo",
    "Infolinq",
    "Infusionsoft",
    "Insightly",
    "Intercom",
    "ITGlue",
    "Karlia",
    "KidsVision LIVE",
    "Kinabase",
    "Kolibri LIVE",
    "Kleos",
    "LeadSquared",
    "Legalsense",
    "Lightspeed",
    "Lime",
    "msdcrmonline odata simple",
    "Moneybird",
    "MYOB",
    "MYOBAcumatica",
    "myphoner",
    "Nanny4All",
    "NxtPeople LIVE",
    "adodb",
    "Odoo",
    "Office",
    "OnView",
    "OpenDental",
    "dossiflow",
    "Outreach",
    "OutSmart",
    "perfectviewonline simple",
    "Pipedrive2024",
    "pipedrive simple",
    "pipelinedeals simple",
    "QuickBase",
    "QuickBooks",
    "Redtail",
    "rpmtelco simple",
    "salesforce simple",
    "SageCRM",
    "Sanday LIVE",
    "Sap",
    "Scibu LIVE",
    "ServiceNow",
    "Sharpspring",
    "Shopify",
    "simplicate simple",
    "Smokeball",
    "SnelStart",
    "SugarCRMOnline",
    "SuiteCRMOnline",
    "SyncroMSP LIVE",
    "TasTms",
    "Teamleader",
    "csv/text file",
    "TheOfficeManager",
    "Tim LIVE",
    "topdesk simple",
    "Trengo",
    "tribecrm",
    "Voze",
    "vtiger simple",
    "Wealthbox",
    "webCRM",
    "WeClapp",
    "Workbooks",
    "Zendesk",
    "zendesklegacy simple",
    "zohocrm simple",
    "ZohoBigin",
    "ZohoDesk",
    "zohocrm2 simple",
    "ZohoRecruit",
};

// Each test gets its own pool, so a translation handler or send handler set in one test does not
// reach another.
class DatasourcePoolTest : public ::testing::Test {
protected:
    TVoxidraConfiguration2014DatasourcePool mPool{QuietPageServices()};
};

// Index i of the pool must match entry i of the list, the set proves the 125 identifiers are
// distinct, and indexes outside 0..124 give an empty identifier.
TEST_F(DatasourcePoolTest, HoldsTheTypesInPoolOrderWithDistinctIdentifiers) {
    // Asserted first so the fixed bound of 125 in the loop cannot run past the array.
    ASSERT_EQ(std::size(kPoolOrder), 125u);
    ASSERT_EQ(mPool.GetDatasourceTypeCount(), 125);
    QSet<QString> seen;
    for (int i = 0; i < 125; ++i) {
        EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(i), QString::fromLatin1(kPoolOrder[i])) << "index " << i;
        seen.insert(mPool.GetDatasourceTypeIdentifier(i));
        EXPECT_FALSE(mPool.GetDatasourceTypeHeader(kPoolOrder[i]).isEmpty()) << kPoolOrder[i];
    }
    EXPECT_EQ(seen.size(), 125);
    // The exporter starts for this type, found by its identifier.
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(79), kDossiflowDatasourceIdentifier);
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(-1), QString());
    EXPECT_EQ(mPool.GetDatasourceTypeIdentifier(125), QString());
}

// Starting from defaults (not base, cloud, not cloud-only, not hidden, no live search), every type
// listed here differs in exactly the named flags and every other type must match the defaults in
// all five.
TEST_F(DatasourcePoolTest, FlagsDifferFromTheBaseOnlyWhereTheTypeSaysSo) {
    struct Flags {
        bool base = false, cloud = true, cloudOnly = false, hidden = false, live = false;
    };
    std::map<QString, Flags> differing;
    for (const char* live :
         {"Archie LIVE", "AuditCase LIVE", "Blokkie LIVE", "Cobra LIVE", "Comelit LIVE",
          "DynamicsEmpire LIVE", "Flexkids LIVE", "Forth LIVE", "GoogleMaps LIVE", "KidsVision LIVE",
          "Kolibri LIVE", "NxtPeople LIVE", "Sanday LIVE", "Scibu LIVE", "SyncroMSP LIVE", "Tim LIVE"})
        differing[live].live = true;
    for (const char* local : {"exchange web services", "exquise exporter", "dossiflow", "SageCRM"})
        differing[local].cloud = false;
    for (const char* base : {"excel", "adodb", "csv/text file"})
        differing[base] = {.base = true, .cloud = false};
    for (const char* hidden : {"exactonline simple", "pipedrive simple", "zendesklegacy simple"})
        differing[hidden].hidden = true;
    differing["Voze"].cloudOnly = true;
    // 16 live + 4 local + 3 base + 3 hidden + 1 cloud-only = 27, so the size proves no identifier
    // was listed in two groups.
    ASSERT_EQ(differing.size(), 27u);

    int offered = 0, commandLinks = 0;
    for (const char* identifier : kPoolOrder) {
        const QString id = QString::fromLatin1(identifier);
        const auto found = differing.find(id);
        const Flags expected = found == differing.end() ? Flags{} : found->second;
        EXPECT_EQ(mPool.GetDatasourceTypeBaseMethod(id), expected.base) << identifier;
        EXPECT_EQ(mPool.GetDatasourceTypeCloudMethod(id), expected.cloud) << identifier;
        EXPECT_EQ(mPool.GetDatasourceTypeCloudOnly(id), expected.cloudOnly) << identifier;
        EXPECT_EQ(mPool.GetDatasourceTypeHiddenMethod(id), expected.hidden) << identifier;
        EXPECT_EQ(mPool.GetDatasourceTypeLiveSearchMethod(id), expected.live) << identifier;
        // Only types that are not hidden are counted: 125 - 3 hidden = 122 offered, and the 3 base
        // types, none of them hidden, are counted a second time.
        if (!mPool.GetDatasourceTypeHiddenMethod(id)) {
            ++offered;
            commandLinks += mPool.GetDatasourceTypeBaseMethod(id) ? 1 : 0;
        }
    }
    EXPECT_EQ(offered, 122);
    EXPECT_EQ(commandLinks, 3);
}

// Matching is exact: a differing letter case, a trailing space, an empty identifier or an unlisted
// name all find no type.
TEST_F(DatasourcePoolTest, AnIdentifierNoTypeHasIsUnknownNeverAnotherType) {
    // A stored integration of a newer type must not be shown, paged or saved as the text-file type.
    for (const QString& id : {QStringLiteral("HubSpot"), QStringLiteral("zohocrm SIMPLE"), QString(),
                              QStringLiteral("csv/text file ")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(mPool.FindDatasourceType(id), nullptr);
        EXPECT_TRUE(mPool.GetDatasourceTypeHeader(id).startsWith(QStringLiteral("Unknown data source type")));
        // The unknown header must differ from the text-file header, so no unmatched identifier
        // falls back to that type.
        EXPECT_NE(mPool.GetDatasourceTypeHeader(id),
                  mPool.GetDatasourceTypeHeader(QStringLiteral("csv/text file")));
        EXPECT_TRUE(mPool.GetSummary(id, {}).startsWith(QStringLiteral("Unknown data source type")));
        EXPECT_EQ(mPool.GetDatasourceTypePageAvailability(id), TDatasourcePageAvailability::eUnknownType);
        EXPECT_FALSE(mPool.GetDatasourceTypePageUnavailableText(id).isEmpty());
        EXPECT_EQ(mPool.CreateWizardStepFrame(id, nullptr), nullptr);
        EXPECT_FALSE(mPool.GetDatasourceTypeCloudMethod(id));
        EXPECT_FALSE(mPool.GetDatasourceTypeLiveSearchMethod(id));
        EXPECT_FALSE(mPool.GetDatasourceTypeCloudOnly(id));
    }
    // The unknown header quotes the identifier as given.
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("Tribe")),
              QStringLiteral("Unknown data source type \"Tribe\""));
}

// Headers are not unique: both Exact Online types share one header, as do both Pipedrive types.
TEST_F(DatasourcePoolTest, HeadersTheListShows) {
    struct Case {
        const char* identifier;
        const char* header;
    };
    const Case cases[] = {
        {"actessentials simple", "Act! Essentials"},
        {"exactonline simple", "Exact Online"},
        {"ExactOnline", "Exact Online"},
        {"Pipedrive2024", "Pipedrive"},
        {"pipedrive simple", "Pipedrive"},
        {"dossiflow", "Outlook"},
        {"csv/text file", "Text file"},
        {"adodb", "ODBC connection"},
        {"excel", "Excel file"},
        {"Forth LIVE", "Forth"},
        {"TheOfficeManager", "The Office Manager"},
        {"zohocrm2 simple", "Zoho EU"},
        {"SuiteCRMOnline", "SuiteCRM Online"},
        {"hubspot simple", "HubSpot"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mPool.GetDatasourceTypeHeader(c.identifier), c.header) << c.identifier;
}

TEST_F(DatasourcePoolTest, SubheadersAndSummariesPutTheHeaderInTheFirstPlaceholderOnly) {
    // The subheader comes from "Use $Application to gain recognition" with the type's header put
    // in place of $Application.
    EXPECT_EQ(mPool.GetDatasourceTypeSubheader(QStringLiteral("hubspot simple")),
              QStringLiteral("Use HubSpot to gain recognition"));
    EXPECT_EQ(mPool.GetSummary(QStringLiteral("hubspot simple"), Bag({{"ApiKey", "x"}})),
              QStringLiteral("Recognition from HubSpot"));

    // A translation with the placeholder twice, or in other letter case, keeps all but the first exact one.
    mPool.SetOnTranslate([](QObject*, const QString& aText) {
        if (aText == u"Use $Application to gain recognition")
            return QStringLiteral("$application, $Application of $Application");
        return QStringLiteral("[") + aText + QLatin1Char(']');
    });
    // The translated text is substituted after translation, and only at the first exact
    // "$Application": the lower-case form and the second occurrence stay as written.
    EXPECT_EQ(mPool.GetDatasourceTypeSubheader(QStringLiteral("Voze")),
              QStringLiteral("$application, Voze of $Application"));
    // The summary's source text is translated first and the header substituted after, giving
    // "[Recognition from Voze]".
    EXPECT_EQ(mPool.GetSummary(QStringLiteral("Voze"), {}), QStringLiteral("[Recognition from Voze]"));
    // The general local methods follow the user-interface language in their header too.
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("excel")), QStringLiteral("[Excel file]"));
    // The Voze header is not passed through translation, unlike the excel header just above.
    EXPECT_EQ(mPool.GetDatasourceTypeHeader(QStringLiteral("Voze")), QStringLiteral("Voze"));
}

// The general local methods build their summary from the settings: excel from File (empty when
// missing, leaving a trailing space), the text file from filename, and ODBC from query when one is
// set, otherwise from tablename.
TEST_F(DatasourcePoolTest, TheGeneralLocalMethodsSummariseTheirSource) {
    struct Case {
        const char* identifier;
        Settings settings;
        const char* subheader;
        const char* summary;
    };
    const Case cases[] = {
        {"excel", Bag({{"File", "/data/klanten.xlsx"}}), "Use an excel file to gain recognition",
         "Recognition from excel file /data/klanten.xlsx"},
        {"excel", {}, "Use an excel file to gain recognition", "Recognition from excel file "},
        {"csv/text file", Bag({{"filename", "export.csv"}}), "Use a text file to gain recognition",
         "Recognition from import file export.csv"},
        {"adodb", Bag({{"query", "select 1"}, {"tablename", "t"}}),
         "Use an ODBC connection to gain recognition", "Recognition from ODBC by custom query"},
        {"adodb", Bag({{"databasename", "crm"}, {"tablename", "contacts"}}),
         "Use an ODBC connection to gain recognition", "Recognition from ODBC table contacts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mPool.GetDatasourceTypeSubheader(c.identifier), c.subheader) << c.identifier;
        EXPECT_EQ(mPool.GetSummary(c.identifier, c.settings), c.summary) << c.identifier;
    }
}

// Every row must have a page, a form or sign-in modes, report its page as available with no
// unavailable text, and make a page whose identifier and header match the pool's.
TEST_F(DatasourcePoolTest, EveryTypeHasAPageOfItsOwn) {
    // A page of this version never stands in for another type's: a row without a page, a form or sign-in
    // modes of its own would leave its integrations unchangeable.
    for (const TDatasourceTypeRow& row : TVoxidraConfiguration2014DatasourcePool::Rows()) {
        const QString id = QString::fromLatin1(row.mIdentifier);
        EXPECT_TRUE(row.mPage || TWizardStepDataSourceSettingsFormFrame::FindForm(id) ||
                    TWizardStepDataSourceSettingsModesFrame::FindModes(id))
            << row.mIdentifier << " has no page";
        EXPECT_EQ(mPool.GetDatasourceTypePageAvailability(id), TDatasourcePageAvailability::eAvailable);
        EXPECT_TRUE(mPool.GetDatasourceTypePageUnavailableText(id).isEmpty());
        // The type's own page, made for this type.
        std::unique_ptr<TWizardStepDataSourceSettingsFrame> page(mPool.CreateWizardStepFrame(id, nullptr));
        ASSERT_TRUE(page) << row.mIdentifier;
        // The hidden legacy Exact Online type opens the current type's page, under its identifier.
        EXPECT_EQ(page->DatasourceIdentifier(),
                  id == QLatin1String("exactonline simple") ? QStringLiteral("ExactOnline") : id);
        EXPECT_EQ(page->DatasourceHeader(), mPool.GetDatasourceTypeHeader(id));
    }
}

// Clearing any one service makes the constructor throw invalid_argument whose message names that
// service; a complete set constructs without throwing.
TEST(DatasourcePoolServices, APoolWithAServiceLeftOutIsNeverMade) {
    // A page would find nothing behind its button: the pool refuses at once, naming what is missing.
    using S = TDatasourcePageServices;
    const std::pair<const char*, void (*)(S&)> cases[] = {
        {"help document opener", [](S& aServices) { aServices.mOpenHelpDocument = nullptr; }},
        {"file dialog", [](S& aServices) { aServices.mDialogs.mOpenFile = nullptr; }},
        {"folder dialog", [](S& aServices) { aServices.mDialogs.mChooseFolder = nullptr; }},
        {"connection dialog", [](S& aServices) { aServices.mDialogs.mPromptConnectionString = nullptr; }},
        {"network path check", [](S& aServices) { aServices.mDialogs.mIsOnNetwork = nullptr; }},
        {"in-app browser", [](S& aServices) { aServices.mCreateAuthBrowserDialog = nullptr; }},
        {"build values", [](S& aServices) { aServices.mBuildSecret = nullptr; }},
    };
    for (const auto& [name, leaveOut] : cases) {
        SCOPED_TRACE(name);
        // A fresh full set each pass, so exactly one service is missing per case.
        S services = QuietPageServices();
        leaveOut(services);
        try {
            TVoxidraConfiguration2014DatasourcePool pool(std::move(services));
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "made without the " << name;
        } catch (const std::invalid_argument& aError) {
            EXPECT_NE(std::string(aError.what()).find(name), std::string::npos) << aError.what();
        }
    }
    EXPECT_NO_THROW(TVoxidraConfiguration2014DatasourcePool{QuietPageServices()});
}

TEST(DatasourcePoolServices, EachPoolsPagesUseTheServicesThatPoolWasHanded) {
    // Two pools alive at once: nothing the pages use is the process's, so each page asks its own
    // pool's dialog and reads its own pool's build values.
    const auto servicesChoosing = [](const char* aPath, const QMap<QString, QString>& aValues) {
        TDatasourcePageServices services = QuietPageServices();
        services.mDialogs.mOpenFile = [aPath](QWidget*, const QString&) {
            return QString::fromLatin1(aPath);
        };
        services.mBuildSecret = BuildValuesOf(aValues);
        return services;
    };
    const QMap<QString, QString> valuesA{{QStringLiteral("Teamleader.ClientId"), QStringLiteral("id-a")},
                                         {QStringLiteral("Teamleader.ClientSecret"), QStringLiteral("s-a")}};
    // No values at all, so pool B's build has no Teamleader sign-in values.
    const QMap<QString, QString> valuesB;
    TVoxidraConfiguration2014DatasourcePool poolA(servicesChoosing("/a/contacts.csv", valuesA));
    TVoxidraConfiguration2014DatasourcePool poolB(servicesChoosing("/b/contacts.csv", valuesB));
    // Initialises the text-file page as the wizard does, clicks its file button and returns the
    // file name the page then shows.
    const auto chosenOn = [](TVoxidraConfiguration2014DatasourcePool& aPool) {
        std::unique_ptr<TWizardStepDataSourceSettingsFrame> page(
            aPool.CreateWizardStepFrame(QStringLiteral("csv/text file"), nullptr));
        page->Initialize();
        page->findChild<QPushButton*>(QStringLiteral("Button_ChooseFile"))->click();
        return page->findChild<QLabel*>(QStringLiteral("Label_FileName"))->text();
    };
    // Pool B was made last, so asking pool A after it shows that a later pool's dialog does not
    // replace an earlier one's.
    EXPECT_EQ(chosenOn(poolB), QStringLiteral("/b/contacts.csv"));
    EXPECT_EQ(chosenOn(poolA), QStringLiteral("/a/contacts.csv"));

    // Sign-in is configured only where the pool's build has the application's values.
    const auto connectSays = [](TVoxidraConfiguration2014DatasourcePool& aPool) {
        std::unique_ptr<TWizardStepDataSourceSettingsFrame> page(
            aPool.CreateWizardStepFrame(QStringLiteral("Teamleader"), nullptr));
        page->Initialize();
        page->findChild<QPushButton*>(QStringLiteral("Button_Connect"))->click();
        return page->StateText();
    };
    // Without the build values the page stops before trying the browser.
    EXPECT_EQ(connectSays(poolB), QStringLiteral("Sign-in to Teamleader is not configured in this version"));
    // Pool A's page has the values; its browser (none here) is what fails.
    EXPECT_EQ(connectSays(poolA), QStringLiteral("Unable to open the web browser"));
}

// The type's requests go out through the pool's send handler: with no handler they give false, and
// with one the texts sent equal the ZOLT API's data and info messages for that identifier and
// settings.
TEST_F(DatasourcePoolTest, TypesSendTheLocalServiceMessagesThroughThePoolsEvent) {
    const auto* type = mPool.FindDatasourceType(QStringLiteral("dossiflow"));
    ASSERT_NE(type, nullptr);
    // Unassigned, nothing goes out.
    EXPECT_FALSE(type->RequestData(QStringLiteral("17"), {}, 50));

    QStringList sent;
    mPool.SetOnSendToCrmConnector([&](QObject*, const QString& aText) {
        sent << aText;
        return true;
    });
    const Settings settings = Bag({{"Folder", "x"}});
    // The handler answers true, and each request passes that result back.
    EXPECT_TRUE(type->RequestData(QStringLiteral("17"), settings, 50));
    EXPECT_TRUE(type->RequestInfo(QStringLiteral("18"), settings, QStringLiteral("AddressBooks")));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0],
              TZOLTApi::GetDataMessage(QStringLiteral("17"), QStringLiteral("dossiflow"), settings, 50));
    EXPECT_EQ(sent[1], TZOLTApi::GetInfoMessage(QStringLiteral("18"), QStringLiteral("dossiflow"), settings,
                                                QStringLiteral("AddressBooks")));
}

} // namespace
