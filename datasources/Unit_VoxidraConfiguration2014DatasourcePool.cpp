/*
 * Builds one data source object for each row of a fixed table of 125 types and answers every
 * question about a type by looking its object up by identifier. Each row gives an identifier, a
 * header, flags and, for some types, a function that makes the type's settings page. The
 * constructor checks the services, stores them in the pool's context and makes the objects; each
 * object keeps references to its row and to that context and sends its connector and translate
 * events back through the pool to the handlers set on it. Unknown identifiers give false, an empty
 * string, no page or the "Unknown data source type" text.
 */
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"

#include "Unit_VoxidraConfiguration2014DatasourceOAuthTypes.h"
#include "Unit_WizardStepDataSourceSettingsActFrame.h"
#include "Unit_WizardStepDataSourceSettingsAssistPlannerFrame.h"
#include "Unit_WizardStepDataSourceSettingsBrightpearlFrame.h"
#include "Unit_WizardStepDataSourceSettingsBullhornFrame.h"
#include "Unit_WizardStepDataSourceSettingsExactOnlineFrame.h"
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"
#include "Unit_WizardStepDataSourceSettingsExquiseFrame.h"
#include "Unit_WizardStepDataSourceSettingsFormFrame.h"
#include "Unit_WizardStepDataSourceSettingsForthLIVEFrame.h"
#include "Unit_WizardStepDataSourceSettingsInfusionSoftFrame.h"
#include "Unit_WizardStepDataSourceSettingsKinabaseFrame.h"
#include "Unit_WizardStepDataSourceSettingsMicrosoftFrames.h"
#include "Unit_WizardStepDataSourceSettingsModesFrame.h"
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"
#include "Unit_WizardStepDataSourceSettingsOutlookFrame.h"
#include "Unit_WizardStepDataSourceSettingsOutreachFrame.h"
#include "Unit_WizardStepDataSourceSettingsOwnClientOAuthFrames.h"
#include "Unit_WizardStepDataSourceSettingsPerfectViewOnlineFrame.h"
#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"
#include "Unit_WizardStepDataSourceSettingsSalesforceFrame.h"
#include "Unit_WizardStepDataSourceSettingsSandayLIVEFrame.h"
#include "Unit_WizardStepDataSourceSettingsServiceClientOAuthFrames.h"
#include "Unit_WizardStepDataSourceSettingsSuiteCRMOnlineFrame.h"
#include "Unit_WizardStepDataSourceSettingsTextFileFrame.h"
#include "Unit_WizardStepDataSourceSettingsTheOfficeManagerFrame.h"
#include "Unit_WizardStepDataSourceSettingsVozeFrame.h"
#include "Unit_WizardStepDataSourceSettingsZendeskFrame.h"
#include "Unit_WizardStepDataSourceSettingsZohoDeskFrame.h"
#include "logging/Unit_LogCategories.h"

#include <QDebug>

#include <stdexcept>

namespace {

using R = TDatasourceTypeRow;

// The page of a type made with the base constructor's three values.
template <class TPage>
TWizardStepDataSourceSettingsFrame* PageOf(QWidget* aOwner, const QString& aIdentifier,
                                           const QString& aHeader, const TDatasourcePageContext&) {
    // Used for page classes whose constructor takes only owner, identifier and header; the context
    // is ignored.
    return new TPage(aOwner, aIdentifier, aHeader);
}

TWizardStepDataSourceSettingsFrame* VozePage(QWidget* aOwner, const QString& aIdentifier,
                                             const QString& aHeader, const TDatasourcePageContext& aContext) {
    // The tenant is read when the settings are taken, so a page kept open across a new sign-in sends
    // the tenant of the user signed in then.
    const TDatasourcePageContext* context = &aContext;
    return new TWizardStepDataSourceSettingsVozeFrame(aOwner, aIdentifier, aHeader, [context] {
        // With no getter set through SetOnGetTenantGuid, the page gets an empty tenant.
        return context->mTenantGuid ? context->mTenantGuid() : QString();
    });
}

// The hidden legacy Exact Online type opens the page of the current one, under the current type's
// identifier: an integration of the old type is stored as the new one once it has been edited.
TWizardStepDataSourceSettingsFrame*
LegacyExactOnlinePage(QWidget* aOwner, const QString&, const QString& aHeader, const TDatasourcePageContext&);

// mServices is set in the pool's constructor before any object exists, so the dereference always
// finds services.
TWizardStepDataSourceSettingsFrame* OAuthPage(QWidget* aOwner, const QString& aIdentifier,
                                              const QString& aHeader,
                                              const TDatasourcePageContext& aContext) {
    return CreateOAuthTypeSettingsPage(aOwner, aIdentifier, aHeader, *aContext.mServices);
}

// The types in pool order. Identifiers are the keys stored with every integration and sent to the
// cloud and the local service; headers are what the type list shows.
// The table stays aligned by hand: one type a line, its columns under each other.
// clang-format off
constexpr std::array<TDatasourceTypeRow, TVoxidraConfiguration2014DatasourcePool::kDatasourceTypeCount> kRows = {{
    {0, "actessentials simple", "Act! Essentials", 0},
    {1, "Act", "Act! Cloud", 0, &PageOf<TWizardStepDataSourceSettingsActFrame>},
    {2, "activecampaign simple", "ActiveCampaign", 0},
    {3, "AdminConsult", "Admin Consult", 0},
    {4, "Adsolut", "Adsolut", 0, &PageOf<TWizardStepDataSourceSettingsAdsolutFrame>},
    {5, "afasonline simple", "Afas Online", 0},
    {6, "afas simple", "Afas Profit", 0},
    {7, "Archie LIVE", "Archie", R::kLiveSearch},
    {8, "AssistPlanner", "AssistPlanner", 0, &PageOf<TWizardStepDataSourceSettingsAssistPlannerFrame>},
    {9, "AtlasCRM", "Atlas CRM", 0},
    {10, "AuditCase LIVE", "AuditCase", R::kLiveSearch},
    {11, "Autotask", "Autotask", 0},
    {12, "Bitrix24", "Bitrix24", 0},
    {13, "Blokkie LIVE", "Blokkie", R::kLiveSearch},
    {14, "Bloxs", "Bloxs", 0},
    {15, "BoersWebCrm", "BoersWeb CRM", 0},
    {16, "Brightpearl", "Brightpearl", 0, &PageOf<TWizardStepDataSourceSettingsBrightpearlFrame>},
    {17, "Bullhorn", "Bullhorn", 0, &PageOf<TWizardStepDataSourceSettingsBullhornFrame>},
    {18, "BusinessCentral", "Business Central", 0, &PageOf<TWizardStepDataSourceSettingsBusinessCentralFrame>},
    {19, "carerix", "Carerix", 0},
    {20, "Chatwoot", "Chatwoot", 0},
    {21, "Clio", "Clio", 0, &PageOf<TWizardStepDataSourceSettingsClioFrame>},
    {22, "Cobra LIVE", "Cobra", R::kLiveSearch},
    {23, "Comelit LIVE", "Comelit", R::kLiveSearch},
    {24, "connectwise simple", "ConnectWise", 0},
    {25, "Datev", "Datev", 0},
    {26, "DPlan", "DPlan", 0},
    {27, "DynamicsEmpire LIVE", "Dynamics Empire", R::kLiveSearch},
    {28, "DynamicsNavision", "Microsoft Dynamics Navision", 0},
    {29, "Efficy", "Efficy", 0},
    {30, "exchange web services", "Exchange Web Services", R::kLocalOnly},
    {31, "exactonline simple", "Exact Online", R::kHidden, &LegacyExactOnlinePage},
    {32, "ExactOnline", "Exact Online", 0, &PageOf<TWizardStepDataSourceSettingsExactOnlineFrame>},
    {33, "excel", "Excel file", R::kBase | R::kLocalOnly | R::kTranslatedHeader,
     &PageOf<TWizardStepDataSourceSettingsExcelFrame>},
    {34, "exquise exporter", "Exquise", R::kLocalOnly, &PageOf<TWizardStepDataSourceSettingsExquiseFrame>},
    {35, "FasterForwardElements", "FasterForward Elements", 0},
    {36, "FileVine", "FileVine", 0},
    {37, "Flexkids LIVE", "Flexkids", R::kLiveSearch},
    {38, "Forth LIVE", "Forth", R::kLiveSearch, &PageOf<TWizardStepDataSourceSettingsForthLIVEFrame>},
    {39, "freshdesk simple", "Freshdesk", 0},
    {40, "freshservice simple", "FreshService", 0},
    {41, "Front", "Front", 0},
    {42, "fuse5 simple", "Fuse5", 0},
    {43, "FysioManager", "Fysio manager", 0},
    {44, "GarageSoftware", "Garage Software", 0},
    {45, "GoogleMaps LIVE", "Google Maps", R::kLiveSearch},
    {46, "Gripp", "Gripp", 0},
    {47, "GSuite", "GSuite", 0, &OAuthPage},
    {48, "HaloPSA", "HaloPSA", 0},
    {49, "HelpScout", "HelpScout", 0, &PageOf<TWizardStepDataSourceSettingsHelpScoutFrame>},
    {50, "highrise simple", "Highrise", 0},
    {51, "hubspot simple", "HubSpot", 0, &OAuthPage},
    {52, "Incwo", "Incwo", 0},
    {53, "Infolinq", "Infolinq", 0},
    {54, "Infusionsoft", "InfusionSoft", 0, &PageOf<TWizardStepDataSourceSettingsInfusionSoftFrame>},
    {55, "Insightly", "Insightly", 0},
    {56, "Intercom", "Intercom", 0, &PageOf<TWizardStepDataSourceSettingsIntercomFrame>},
    {57, "ITGlue", "ITGlue", 0},
    {58, "Karlia", "Karlia", 0},
    {59, "KidsVision LIVE", "KidsVision LIVE", R::kLiveSearch},
    {60, "Kinabase", "Kinabase", 0, &PageOf<TWizardStepDataSourceSettingsKinabaseFrame>},
    {61, "Kolibri LIVE", "Kolibri", R::kLiveSearch},
    {62, "Kleos", "Kleos", 0, &OAuthPage},
    {63, "LeadSquared", "LeadSquared", 0},
    {64, "Legalsense", "Legalsense", 0},
    {65, "Lightspeed", "Lightspeed", 0},
    {66, "Lime", "Lime", 0},
    {67, "msdcrmonline odata simple", "Microsoft Dynamics Online", 0, &PageOf<TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame>},
    {68, "Moneybird", "Moneybird", 0, &PageOf<TWizardStepDataSourceSettingsMoneybirdFrame>},
    {69, "MYOB", "MYOB", 0, &PageOf<TWizardStepDataSourceSettingsMyobFrame>},
    {70, "MYOBAcumatica", "MYOB Acumatica", 0},
    {71, "myphoner", "MyPhoner", 0},
    {72, "Nanny4All", "Nanny4All", 0},
    {73, "NxtPeople LIVE", "NxtPeople", R::kLiveSearch},
    {74, "adodb", "ODBC connection", R::kBase | R::kLocalOnly | R::kTranslatedHeader,
     &PageOf<TWizardStepDataSourceSettingsOdbcFrame>},
    {75, "Odoo", "Odoo", 0},
    {76, "Office", "Office", 0, &PageOf<TWizardStepDataSourceSettingsOfficeFrame>},
    {77, "OnView", "OnView", 0},
    {78, "OpenDental", "OpenDental", 0},
    {79, "dossiflow", "Outlook", R::kLocalOnly, &PageOf<TWizardStepDataSourceSettingsOutlookFrame>},
    {80, "Outreach", "Outreach", 0, &PageOf<TWizardStepDataSourceSettingsOutreachFrame>},
    {81, "OutSmart", "OutSmart", 0},
    {82, "perfectviewonline simple", "PerfectView Online", 0,
     &PageOf<TWizardStepDataSourceSettingsPerfectViewOnlineFrame>},
    {83, "Pipedrive2024", "Pipedrive", 0},
    {84, "pipedrive simple", "Pipedrive", R::kHidden},
    {85, "pipelinedeals simple", "Pipeline Deals", 0},
    {86, "QuickBase", "QuickBase", 0},
    {87, "QuickBooks", "QuickBooks", 0, &PageOf<TWizardStepDataSourceSettingsQuickbooksFrame>},
    {88, "Redtail", "Redtail", 0, &PageOf<TWizardStepDataSourceSettingsRedtailFrame>},
    {89, "rpmtelco simple", "RPM Telco", 0},
    {90, "salesforce simple", "Salesforce", 0, &PageOf<TWizardStepDataSourceSettingsSalesforceFrame>},
    {91, "SageCRM", "Sage CRM", R::kLocalOnly},
    {92, "Sanday LIVE", "Sanday", R::kLiveSearch, &PageOf<TWizardStepDataSourceSettingsSandayLIVEFrame>},
    {93, "Sap", "SAP", 0},
    {94, "Scibu LIVE", "Scibu", R::kLiveSearch},
    {95, "ServiceNow", "ServiceNow", 0, &PageOf<TWizardStepDataSourceSettingsServiceNowFrame>},
    {96, "Sharpspring", "Sharpspring", 0},
    {97, "Shopify", "Shopify", 0},
    {98, "simplicate simple", "Simplicate", 0},
    {99, "Smokeball", "Smokeball", 0, &PageOf<TWizardStepDataSourceSettingsSmokeballFrame>},
    {100, "SnelStart", "SnelStart", 0},
    {101, "SugarCRMOnline", "Sugar CRM Online", 0},
    {102, "SuiteCRMOnline", "SuiteCRM Online", 0, &PageOf<TWizardStepDataSourceSettingsSuiteCRMOnlineFrame>},
    {103, "SyncroMSP LIVE", "Syncro MSP", R::kLiveSearch},
    {104, "TasTms", "TAS-tms", 0},
    {105, "Teamleader", "Teamleader", 0, &OAuthPage},
    {106, "csv/text file", "Text file", R::kBase | R::kLocalOnly | R::kTranslatedHeader,
     &PageOf<TWizardStepDataSourceSettingsTextFileFrame>},
    {107, "TheOfficeManager", "The Office Manager", 0, &PageOf<TWizardStepDataSourceSettingsTheOfficeManagerFrame>},
    {108, "Tim LIVE", "Tim", R::kLiveSearch},
    {109, "topdesk simple", "Topdesk", 0},
    {110, "Trengo", "Trengo", 0},
    {111, "tribecrm", "TribeCRM", 0, &OAuthPage},
    {112, "Voze", "Voze", R::kCloudOnly, &VozePage},
    {113, "vtiger simple", "vtiger", 0},
    {114, "Wealthbox", "Wealthbox", 0},
    {115, "webCRM", "webCRM", 0},
    {116, "WeClapp", "WeClapp", 0},
    {117, "Workbooks", "Workbooks", 0},
    {118, "Zendesk", "Zendesk", 0, &PageOf<TWizardStepDataSourceSettingsZendeskFrame>},
    {119, "zendesklegacy simple", "Zendesk Legacy", R::kHidden, &PageOf<TWizardStepDataSourceSettingsZendeskFrame>},
    {120, "zohocrm simple", "Zoho", 0, &OAuthPage},
    {121, "ZohoBigin", "Zoho Bigin", 0, &OAuthPage},
    {122, "ZohoDesk", "ZohoDesk", 0, &PageOf<TWizardStepDataSourceSettingsZohoDeskFrame>},
    {123, "zohocrm2 simple", "Zoho EU", 0, &OAuthPage},
    {124, "ZohoRecruit", "Zoho Recruit", 0, &OAuthPage},
}};
// clang-format on

TWizardStepDataSourceSettingsFrame* LegacyExactOnlinePage(QWidget* aOwner, const QString&,
                                                          const QString& aHeader,
                                                          const TDatasourcePageContext&) {
    // The index 32 must stay the row of "ExactOnline": a row inserted before it moves that type,
    // and the legacy page would then open under another type's identifier. For example, an
    // integration stored as "exactonline simple" (row 31) opens a page that reports "ExactOnline".
    return new TWizardStepDataSourceSettingsExactOnlineFrame(
        aOwner, QString::fromLatin1(kRows[32].mIdentifier), aHeader);
}

// Checked at compile time: a row placed at the wrong position fails the build. A table shorter
// than kDatasourceTypeCount fails as well, because the missing trailing rows are zero-filled with
// mIndex 0 while their position is higher.
constexpr bool RowsAreInIndexOrder() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].mIndex != static_cast<int>(i))
            return false;
    return true;
}
static_assert(RowsAreInIndexOrder(), "every row sits at its own index");

// A type described by its row.
class TDatasourceOfRow : public TVoxidraConfiguration2014Datasource {
public:
    // The row lives in the static table and the context is a member of the pool, so both stay
    // valid for the object's whole life. A tenant getter or developer key set on the pool after
    // construction is therefore seen by pages made later.
    TDatasourceOfRow(const TDatasourceTypeRow& aRow, const TDatasourcePageContext& aContext)
        : mRow(aRow)
        , mContext(aContext) {}

    bool BaseMethod() const override { return Has(R::kBase); }
    // A row without kLocalOnly counts as a cloud method, so a row with flags 0 is cloud-capable.
    bool CloudMethod() const override { return !Has(R::kLocalOnly); }
    bool CloudOnly() const override { return Has(R::kCloudOnly); }
    // Only rows with kTranslatedHeader go through Translate; vendor names are shown as written.
    QString Header() const override {
        const QString header = QString::fromLatin1(mRow.mHeader);
        return Has(R::kTranslatedHeader) ? Translate(header) : header;
    }
    bool HiddenMethod() const override { return Has(R::kHidden); }
    QString Identifier() const override { return QString::fromLatin1(mRow.mIdentifier); }
    bool LiveSearchMethod() const override { return Has(R::kLiveSearch); }
    // A row's own factory wins; otherwise the modes table is tried, then the form table. A type
    // with none of the three, for example "Autotask" when neither table lists it, gets no page.
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(QWidget* aOwner) const override {
        if (mRow.mPage)
            return mRow.mPage(aOwner, Identifier(), Header(), mContext);
        // The forms and the pages with two sign-in modes are described by their own tables beside them.
        if (const TSettingsModes* modes = TWizardStepDataSourceSettingsModesFrame::FindModes(Identifier()))
            return new TWizardStepDataSourceSettingsModesFrame(aOwner, Identifier(), Header(), *modes);
        // Reached only when the row has no factory and the modes table has no entry for the
        // identifier.
        const TSettingsForm* form = TWizardStepDataSourceSettingsFormFrame::FindForm(Identifier());
        if (!form)
            return nullptr;
        QString developerKey;
        // Only forms that ask for a configured key look it up; other forms get an empty key.
        if (form->mConfiguredKey) {
            // QHash::value gives an empty string for an identifier SetDeveloperKey never set, and
            // the page is still made with that empty key.
            developerKey = mContext.mDeveloperKeys.value(Identifier());
            // Without the key the service refuses the source; the value itself is never logged.
            if (developerKey.isEmpty())
                qCWarning(lcVoxDatasources, "No developer key is configured for the data source type %s",
                          mRow.mIdentifier);
        }
        return new TWizardStepDataSourceSettingsFormFrame(aOwner, Identifier(), Header(), *form,
                                                          developerKey);
    }

protected:
    // True when any bit of aFlag is set in the row's flags.
    bool Has(unsigned aFlag) const { return (mRow.mFlags & aFlag) != 0; }
    // A setting missing from aSettings falls back to an empty QString before it is turned into
    // text.
    QString SettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                        const char* aName) const {
        return VariantValueToText(GetIdentifierValue(aSettings, QString::fromLatin1(aName), QString()));
    }

private:
    const TDatasourceTypeRow& mRow;
    const TDatasourcePageContext& mContext;
};

// The three general local methods describe themselves in their own words.
class TDatasourceExcel : public TDatasourceOfRow {
public:
    using TDatasourceOfRow::TDatasourceOfRow;
    QString Subheader() const override {
        return Translate(QStringLiteral("Use an excel file to gain recognition"));
    }
    // For a File setting "C:\data.xlsx" this gives "Recognition from excel file C:\data.xlsx",
    // with only the fixed part translated.
    QString GetSummary(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const override {
        return Translate(QStringLiteral("Recognition from excel file")) + QLatin1Char(' ') +
               SettingText(aSettings, "File");
    }
};

class TDatasourceOdbc : public TDatasourceOfRow {
public:
    using TDatasourceOfRow::TDatasourceOfRow;
    QString Subheader() const override {
        return Translate(QStringLiteral("Use an ODBC connection to gain recognition"));
    }
    // A non-empty query takes precedence: the table name is then left out even if it is set.
    QString GetSummary(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const override {
        if (!SettingText(aSettings, "query").isEmpty())
            return Translate(QStringLiteral("Recognition from ODBC by custom query"));
        return Translate(QStringLiteral("Recognition from ODBC table")) + QLatin1Char(' ') +
               SettingText(aSettings, "tablename");
    }
};

class TDatasourceTextFile : public TDatasourceOfRow {
public:
    using TDatasourceOfRow::TDatasourceOfRow;
    QString Subheader() const override {
        return Translate(QStringLiteral("Use a text file to gain recognition"));
    }
    // A missing filename leaves the translated text followed by a single space.
    QString GetSummary(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const override {
        return Translate(QStringLiteral("Recognition from import file")) + QLatin1Char(' ') +
               SettingText(aSettings, "filename");
    }
};

// The identifiers here must match the table exactly. A renamed "excel", "adodb" or "csv/text file"
// row would quietly get the generic object and lose its own subheader and summary.
std::unique_ptr<TVoxidraConfiguration2014Datasource> MakeDatasource(const TDatasourceTypeRow& aRow,
                                                                    const TDatasourcePageContext& aContext) {
    const std::string_view identifier(aRow.mIdentifier);
    if (identifier == "excel")
        return std::make_unique<TDatasourceExcel>(aRow, aContext);
    if (identifier == "adodb")
        return std::make_unique<TDatasourceOdbc>(aRow, aContext);
    if (identifier == "csv/text file")
        return std::make_unique<TDatasourceTextFile>(aRow, aContext);
    return std::make_unique<TDatasourceOfRow>(aRow, aContext);
}

} // namespace

// The services are checked before anything is built, so a missing service throws with its name and
// no objects are made.
TVoxidraConfiguration2014DatasourcePool::TVoxidraConfiguration2014DatasourcePool(
    TDatasourcePageServices aServices) {
    if (const QString missing = MissingDatasourcePageService(aServices); !missing.isEmpty())
        throw std::invalid_argument("The data source pages need the " + missing.toStdString());
    // The services are stored before the loop because OAuth pages dereference them through the
    // context each object keeps.
    mContext.mServices = std::make_shared<const TDatasourcePageServices>(std::move(aServices));
    for (size_t i = 0; i < kRows.size(); ++i) {
        mDatasources[i] = MakeDatasource(kRows[i], mContext);
        // The lambdas capture the pool, so a handler set later with SetOnSendToCrmConnector or
        // SetOnTranslate still reaches every object, which each call then passes with a null
        // sender.
        mDatasources[i]->SetOnSendToCrmConnector(
            [this](QObject*, const QString& aText) { return DatasourceSendToCrmConnector(aText); });
        mDatasources[i]->SetOnTranslate(
            [this](QObject*, const QString& aText) { return DatasourceTranslate(aText); });
    }
}

TVoxidraConfiguration2014DatasourcePool::~TVoxidraConfiguration2014DatasourcePool() = default;

// Static, so callers can read the table without a pool.
const std::array<TDatasourceTypeRow, TVoxidraConfiguration2014DatasourcePool::kDatasourceTypeCount>&
TVoxidraConfiguration2014DatasourcePool::Rows() {
    return kRows;
}

bool TVoxidraConfiguration2014DatasourcePool::DatasourceSendToCrmConnector(const QString& aText) const {
    // With no handler set, sending reports failure.
    return mSendToCrmConnectorEvent ? mSendToCrmConnectorEvent(nullptr, aText) : false;
}

QString TVoxidraConfiguration2014DatasourcePool::DatasourceTranslate(const QString& aText) const {
    // With no handler set, text comes back untranslated.
    return mTranslateEvent ? mTranslateEvent(nullptr, aText) : aText;
}

// A linear, case-sensitive scan in table order; if an identifier ever appeared twice, the first
// row would win.
const TVoxidraConfiguration2014Datasource*
TVoxidraConfiguration2014DatasourcePool::FindDatasourceType(const QString& aIdentifier) const {
    for (const auto& datasource : mDatasources)
        if (datasource->Identifier() == aIdentifier)
            return datasource.get();
    return nullptr;
}

const TVoxidraConfiguration2014Datasource*
TVoxidraConfiguration2014DatasourcePool::DatasourceAt(int aIndex) const {
    // Out-of-range indexes such as -1 or 125 give null rather than reading past the array.
    return aIndex >= 0 && aIndex < kDatasourceTypeCount ? mDatasources[static_cast<size_t>(aIndex)].get()
                                                        : nullptr;
}

QString TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeIdentifier(int aIndex) const {
    const auto* datasource = DatasourceAt(aIndex);
    return datasource ? datasource->Identifier() : QString();
}

QString TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeHeader(const QString& aIdentifier) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    // An unknown identifier shows the unknown-type text as its header instead of an empty string.
    return datasource ? datasource->Header() : UnknownTypeText(aIdentifier);
}

QString
TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeSubheader(const QString& aIdentifier) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    return datasource ? datasource->Subheader() : QString();
}

bool TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeBaseMethod(const QString& aIdentifier) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    // The && makes an unknown identifier answer false; the same holds for the other flag getters
    // below.
    return datasource && datasource->BaseMethod();
}

bool TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeCloudMethod(const QString& aIdentifier) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    return datasource && datasource->CloudMethod();
}

bool TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeCloudOnly(const QString& aIdentifier) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    return datasource && datasource->CloudOnly();
}

bool TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeHiddenMethod(
    const QString& aIdentifier) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    return datasource && datasource->HiddenMethod();
}

bool TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypeLiveSearchMethod(
    const QString& aIdentifier) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    return datasource && datasource->LiveSearchMethod();
}

TDatasourcePageAvailability
TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypePageAvailability(const QString& aIdentifier) const {
    // Availability only means the type exists. A known type with no page still reports eAvailable,
    // while CreateWizardStepFrame returns null for it.
    return FindDatasourceType(aIdentifier) ? TDatasourcePageAvailability::eAvailable
                                           : TDatasourcePageAvailability::eUnknownType;
}

QString TVoxidraConfiguration2014DatasourcePool::GetDatasourceTypePageUnavailableText(
    const QString& aIdentifier) const {
    // Known types have no refusal text; only unknown identifiers get one.
    if (GetDatasourceTypePageAvailability(aIdentifier) == TDatasourcePageAvailability::eAvailable)
        return QString();
    return UnknownTypeText(aIdentifier);
}

TWizardStepDataSourceSettingsFrame*
TVoxidraConfiguration2014DatasourcePool::CreateWizardStepFrame(const QString& aIdentifier,
                                                               QWidget* aOwner) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    TWizardStepDataSourceSettingsFrame* page =
        datasource ? datasource->CreateWizardStepFrame(aOwner) : nullptr;
    // Services are handed over only when a page was made, after its constructor has run.
    if (page)
        page->SetServices(mContext.mServices);
    return page;
}

QString TVoxidraConfiguration2014DatasourcePool::GetSummary(
    const QString& aIdentifier, const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const {
    const auto* datasource = FindDatasourceType(aIdentifier);
    // The summary comes from the type's own object; the three local methods above compose theirs
    // from their settings.
    if (datasource)
        return datasource->GetSummary(aSettings);
    return UnknownTypeText(aIdentifier);
}

QString TVoxidraConfiguration2014DatasourcePool::UnknownTypeText(const QString& aIdentifier) const {
    const QString text = DatasourceTranslate(QStringLiteral("Unknown data source type"));
    // For "Foo" this gives: Unknown data source type "Foo"; for an empty identifier, only the
    // translated phrase.
    return aIdentifier.isEmpty() ? text : text + QStringLiteral(" \"") + aIdentifier + QLatin1Char('"');
}
