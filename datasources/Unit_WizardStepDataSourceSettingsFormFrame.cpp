/*
 * A static table describes one settings form per datasource identifier. Each form is an ordered
 * list of inputs (line edit, combo choice or check box), each with a settings key, a caption,
 * flags and layout hints; a few forms hold only a message. The frame builds one control per input
 * in table order, so mControls[i] always belongs to mForm.mInputs[i], and language, readiness,
 * saving and loading all walk that pairing by index. Saving writes the configured key first, then
 * every input under its key, then the fixed pairs. Loading reads each input by its key and falls
 * back to the form's defaults.
 */
#include "Unit_WizardStepDataSourceSettingsFormFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

using I = TSettingsFormInput;

// Forms built here keep the layout defaults of TSettingsForm, apart from the status top, which is
// 159 unless given.
TSettingsForm Form(const char* aIdentifier, std::vector<TSettingsFormInput> aInputs, int aStatusTop = 159) {
    TSettingsForm form;
    form.mIdentifier = aIdentifier;
    form.mInputs = std::move(aInputs);
    form.mStatusTop = aStatusTop;
    return form;
}

// Moves the edit column and sets its width; labels are then mEditLeft - 16 wide, so SageCRM's 176
// leaves 160 for its labels.
TSettingsForm WithEdits(TSettingsForm aForm, int aLeft, int aWidth) {
    aForm.mEditLeft = aLeft;
    aForm.mEditWidth = aWidth;
    return aForm;
}

// A form without inputs; aTranslated decides whether ApplyStaticLanguage replaces the text with
// its translation.
TSettingsForm Message(const char* aIdentifier, const char* aName, const char* aText, int aTop,
                      bool aTranslated, int aStatusTop) {
    TSettingsForm form;
    form.mIdentifier = aIdentifier;
    form.mMessageName = aName;
    form.mMessage = aText;
    form.mMessageTop = aTop;
    form.mMessageTranslated = aTranslated;
    form.mStatusTop = aStatusTop;
    return form;
}

// Resets the row counter, and later inputs count on from it. In Scibu the username takes row 1,
// the password 2, the client id 3, the secret 4, and the domain, which comes last in the list and
// in the settings, takes row 0.
I AtRow(I aInput, int aRow) {
    aInput.mRow = aRow;
    return aInput;
}

// Moves only this input down by aPixels; the next row's top is computed without it.
I Dropped(I aInput, int aPixels) {
    aInput.mDrop = aPixels;
    return aInput;
}

// Check boxes are placed at their own absolute top and take no row, so edits around them are laid
// out as if they were absent.
I Check(const char* aName, const char* aKey, const char* aCaption, int aTop, unsigned aFlags) {
    I input{aName, aKey, aCaption, aFlags};
    input.mKind = I::eCheckBox;
    input.mTop = aTop;
    return input;
}

// Entries pair a shown text with the value stored for it. aDefaultIndex is selected at build time
// and whenever the stored value matches no entry.
I Choice(const char* aName, const char* aKey, const char* aCaption,
         std::vector<std::pair<const char*, const char*>> aEntries, int aDefaultIndex, unsigned aFlags = 0) {
    I input{aName, aKey, aCaption, aFlags};
    input.mKind = I::eChoice;
    input.mEntries = std::move(aEntries);
    input.mDefaultIndex = aDefaultIndex;
    return input;
}

// The fields go in the order name, key, caption, flags, hint, prefix, suffix, row. The name only
// names the widgets, while the key is what is stored, so "Username" can be stored as "UserName" in
// another form.
const I kUsername{"Username", "Username", "Username"};
const I kPassword{"Password", "Password", "Password", I::kMasked};
const I kUrl{"Url", "Url", "URL", I::kUntranslated};
const I kDomain{"Domain", "Domain", "Domain"};
const I kApiKey{"ApiKey", "ApiKey", "API key", I::kMasked};
const I kApiSecret{"ApiSecret", "ApiSecret", "API secret", I::kMasked};

// One form a statement, laid out by hand so that each form reads as its fields.
// clang-format off
const std::vector<TSettingsForm>& Forms() {
    // Built once, on the first call, and kept for the program's life, so FindForm can hand out
    // pointers into it.
    static const std::vector<TSettingsForm> forms = [] {
        std::vector<TSettingsForm> list;
        list.push_back(Form("AtlasCRM", {kUrl, kUsername, kPassword}));
        list.push_back(Form("Autotask", {kUsername, kPassword}));
        list.push_back(Form("DPlan", {kUsername, kPassword, {"Tenant", "Tenant", "Tenant"}}));
        TSettingsForm empire = Form(
            "DynamicsEmpire LIVE",
            {kUsername, kPassword, {"Domain", "Domain", "Domain"}, {"WebServiceUrl", "WebServiceUrl", "Web service URL"},
             {"ScreenpopDomain", "ScreenpopDomain",
              "Dynamics domain override. When not empty, the dynamics:////<domain>/ urls will be changed to link to "
              "the provided domain",
              I::kOptional | I::kWide}},
            250);
        // Starts the rows lower than the form default. With the wide field this gives the
        // screenpop label a top of 167 and its edit 201, under the status top of 250.
        empire.mEditTop = 56;
        list.push_back(std::move(empire));
        // The hints show as placeholder texts in the empty edits.
        list.push_back(Form("DynamicsNavision",
                            {kUsername,
                             kPassword,
                             {"WebServiceUrl", "WebServiceUrl", "WebService URL", I::kUntranslated,
                              "https://********/Customer"},
                             {"ScreenpopUrl", "ScreenpopUrl", "Screenpop URL", I::kUntranslated,
                              "dynamicsnav://*******/runpage"}}));
        list.push_back(Form("Efficy", {kUsername, kPassword, kUrl}));
        // The URL is optional here and stored as typed; GetReadyToProceed skips it.
        list.push_back(Form("exchange web services",
                            {{"Username", "UserName", "Username"}, kPassword,
                             {"Url", "Url", "URL", I::kUntranslated | I::kOptional}}));
        // The vendor hands out a client id and secret, which its API takes as user name and password.
        list.push_back(Form("FysioManager", {{"Username", "Username", "Client ID"},
                                             {"Password", "Password", "Client secret", I::kMasked},
                                             {"Domain", "Domain", "Domain", 0, "https://<domain>.fysiomanager.nl"}}));
        list.push_back(Form("Incwo", {{"Username", "UserName", "Username"},
                                      {"Password", "PassWord", "Password", I::kMasked},
                                      {"ServerAddress", "ServerAddress", "URL", I::kUntranslated}}));
        list.push_back(Form("KidsVision LIVE",
                            {kUsername, kPassword, {"WebServiceUrl", "WebServiceUrl", "URL", I::kUntranslated}}));
        list.push_back(Form("Legalsense",
                            {kUsername, kPassword, {"Domain", "Domain", "Domain", 0, "https://<domain>.legalsense.nl"}},
                            192));
        list.push_back(Form("Nanny4All", {kUsername, kPassword, {"Domain", "Domain", "Domain"}}, 200));
        // Odoo's keys are all lower case; the captions and names are not.
        list.push_back(Form("Odoo", {{"Url", "url", "URL", I::kUntranslated},
                                     {"Database", "database", "Database"},
                                     {"User", "user", "User"},
                                     {"Password", "password", "Password", I::kMasked}}));
        list.push_back(Form("OnView", {kUsername, kPassword}));
        // The edits start at 176 and are 281 wide, to make room for the long captions.
        list.push_back(WithEdits(Form("SageCRM", {{"Username", "UserName", "Web service username"},
                                                  {"Password", "PassWord", "Web service password", I::kMasked},
                                                  {"Url", "Url", "Web service URL"}}),
                                 176, 281));
        list.push_back(WithEdits(Form("SugarCRMOnline", {{"Username", "UserName", "Username"},
                                                         {"Password", "PassWord", "Password", I::kMasked},
                                                         {"Database", "DataBase", "Database"}}),
                                 176, 281));
        list.push_back(Form("TasTms", {kUsername, kPassword}));
        list.push_back(Form("topdesk simple", {kUrl, {"Username", "UserName", "Username"}, kPassword}));

        // A user and password with a key, token or client of the vendor's interface.
        list.push_back(Form("Archie LIVE", {kDomain, kUsername, kPassword, kApiKey}, 213));
        list.push_back(Form("Cobra LIVE", {kDomain, kUsername, kPassword, kApiKey}, 180));
        // The service signs in with the client and the user itself and keeps no tokens here.
        TSettingsForm acumatica = Form("MYOBAcumatica",
                                       {{"Domain", "InstanceUrl", "Domain"},
                                        {"ClientId", "ClientId", "Client ID"},
                                        {"ClientSecret", "ClientSecret", "Client secret", I::kMasked},
                                        kUsername,
                                        kPassword},
                                       210);
        // Written as empty texts on every save, after the inputs.
        acumatica.mFixedPairs = {{"AccessToken", ""}, {"RefreshToken", ""}};
        list.push_back(std::move(acumatica));
        list.push_back(Form("QuickBase", {kUsername,
                                          kPassword,
                                          {"AppToken", "Apptoken", "App token", I::kMasked | I::kUntranslated},
                                          kDomain,
                                          {"DatabaseId", "DatabaseId", "Database ID", I::kUntranslated}},
                            186));
        // The domain is the top row; the service takes it last.
        TSettingsForm scibu = Form("Scibu LIVE",
                                   {AtRow(kUsername, 1),
                                    kPassword,
                                    {"ClientId", "ClientID", "Client ID"},
                                    {"ClientSecret", "ClientSecret", "Client secret", I::kMasked},
                                    AtRow({"Domain", "Domain", "Domain", 0, "https://<domain>.scibu.com"}, 0)},
                                   202);
        scibu.mEditTop = 61;
        list.push_back(std::move(scibu));

        // One key, token or code of the customer's account.
        const unsigned key = I::kMasked;
        // fixedKey captions stay as written in every language, while key captions are translated;
        // both kinds are masked with a reveal toggle.
        const unsigned fixedKey = I::kMasked | I::kUntranslated;
        list.push_back(Form("actessentials simple", {{"ApiKey", "ApiKey", "Api key", fixedKey}}, 78));
        // A single edit whose row starts at 43 instead of the form default.
        TSettingsForm front = Form("Front", {{"ApiToken", "ApiToken", "API token", key}}, 80);
        front.mEditTop = 43;
        list.push_back(std::move(front));
        list.push_back(Form("GarageSoftware", {{"ClientSecret", "ClientSecret", "Client secret", key}}, 90));
        // Its caption is the layout's in every language.
        list.push_back(Form("Infolinq", {{"XCode", "XCode", "XCode", fixedKey}}, 79));
        list.push_back(Form("Insightly", {{"ApiKey", "apiKey", "API key", key}}, 135));
        list.push_back(Form("Karlia", {{"ApiKey", "ApiKey", "API key", key}}, 80));
        // The customer's key goes with the developer key of this installation.
        TSettingsForm openDental = Form("OpenDental", {{"ApiKey", "CustomAPIKey", "API key", key}});
        // The configured value passed to the constructor is written under this key, ahead of the
        // customer's key.
        openDental.mConfiguredKey = "DeveloperAPIKey";
        list.push_back(std::move(openDental));
        list.push_back(Form("OutSmart", {{"Token", "Token", "Security token", key}}));
        list.push_back(Form("pipelinedeals simple", {{"ApiKey", "ApiKey", "Api key", fixedKey}}, 73));
        list.push_back(Form("rpmtelco simple", {{"ApiKey", "ApiKey", "API key", fixedKey}}));
        list.push_back(Form("SnelStart", {{"Key", "KoppelingSleutel", "Key", key}}));
        list.push_back(Form("Trengo", {{"Token", "Token", "API token", key}}));
        list.push_back(Form("Wealthbox", {{"AccessToken", "AccessToken", "Access token", key}}, 78));
        list.push_back(WithEdits(
            Form("webCRM", {{"AuthorizationCode", "AuthorizationCode", "Application token", key}}, 87), 152, 313));

        // A key or token with the account's address, number or a second key.
        const I& domain = kDomain;
        // Aliases to the shared inputs, used across the forms below.
        const I& apiKey = kApiKey;
        const I& url = kUrl;
        list.push_back(Form("activecampaign simple", {{"AccountUrl", "AccountUrl", "Account URL"},
                                                      {"ApiUrl", "ApiUrl", "API URL"},
                                                      apiKey},
                            132));
        // The domain input stores under "Domain" with a translated caption.
        list.push_back(Form("AdminConsult", {domain, {"SoftwareKey", "SoftwareKey", "Software key", key}}));
        list.push_back(Form("Bitrix24", {domain, {"UrlToken", "UrlToken", "URL token", fixedKey}}));
        list.push_back(Form("Bloxs", {{"Domain", "Domain", "Domain", 0, "https://<domain>.bloxs.com"},
                                      apiKey,
                                      {"ApiSecret", "ApiSecret", "API secret", key}}));
        list.push_back(Form("BoersWebCrm", {domain, apiKey}));
        list.push_back(Form("Chatwoot", {domain, {"AccountId", "AccountID", "Account ID"},
                                         {"ApiKey", "ApiKey", "API Key", key}},
                            182));
        list.push_back(WithEdits(Form("connectwise simple", {{"Site", "Site", "Site", I::kUntranslated},
                                                            {"CompanyId", "CompanyId", "Company Id"},
                                                            {"ApiPublicKey", "ApiPublicKey", "API public key", key},
                                                            {"ApiPrivateKey", "ApiPrivateKey", "API private key", key}}),
                                 144, 313));
        // Its input name is "URL" in upper case, which shows in the widget names "Label_URL" and
        // "Edit_URL".
        list.push_back(Form("freshdesk simple", {{"URL", "Url", "URL", I::kUntranslated},
                                                 {"ApiKey", "ApiKey", "Api key", fixedKey}},
                            105));
        list.push_back(Form("freshservice simple", {url, {"ApiKey", "ApiKey", "Api key", fixedKey}}));
        list.push_back(Form("highrise simple", {{"Uri", "Uri", "URI", I::kUntranslated},
                                                {"Token", "Token", "Security token", key}}));
        list.push_back(Form("LeadSquared", {{"AccessKey", "AccessKey", "Access key", key},
                                            {"SecretKey", "SecretKey", "Secret key", key}}));
        list.push_back(Form("myphoner", {{"ServerURL", "ServerUrl", "Server URL", I::kUntranslated},
                                         {"APIKey", "APIKey", "API key", key}}));
        // The legacy type and its successor share the page; each sends its own identifier.
        const std::vector<I> pipedrive{url, {"ApiToken", "ApiToken", "API token", fixedKey}};
        // Both identifiers get the same inputs and keys; only FindForm's match differs.
        list.push_back(Form("pipedrive simple", pipedrive));
        list.push_back(Form("Pipedrive2024", pipedrive));
        list.push_back(WithEdits(Form("Sharpspring", {{"AccountId", "accountID", "Account ID"},
                                                     {"SecretKey", "secretKey", "Secret key", key},
                                                     {"Url", "url", "URL", I::kUntranslated}}),
                                 176, 281));
        // Shown as API key, server, database; the service takes the database before the server.
        list.push_back(Form("Lime", {apiKey,
                                     {"Database", "Database", "Database", 0, nullptr, nullptr, nullptr, 2},
                                     {"Server", "Server", "Server", I::kUntranslated, nullptr, nullptr, nullptr, 1}}));
        // kDomainHint puts "<domain>.gripp.com" in the empty edit, with the word translated and
        // lower-cased in ApplyStaticLanguage.
        list.push_back(Form("Gripp", {{"ApiToken", "ApiToken", "API token", key},
                                      {"Domain", "Domain", "Domain", I::kDomainHint, ".gripp.com"}}));
        // The caption becomes the translated "Domain" in lower case, behind the prefix, so it
        // reads "API domain" in English; the value is stored under "Domain".
        list.push_back(Form("Sap", {{"ApiDomain", "Domain", "Domain", I::kLowerCase, nullptr, "API "}, apiKey}));
        list.push_back(Form("Shopify", {{"Domain", "InstanceDomain", "Domain"}, apiKey}));
        // The key and secret sit 2 pixels lower than their rows.
        list.push_back(Form("simplicate simple", {url,
                                                  Dropped({"ApiKey", "ApiKey", "Api key", fixedKey}, 2),
                                                  Dropped({"ApiSecret", "ApiSecret", "Api secret", fixedKey}, 2)},
                            134));
        list.push_back(WithEdits(Form("WeClapp", {{"Token", "AuthenticationToken", "Authentication token", key},
                                                 {"Domain", "Domain", "Domain", 0, "https://<domain>.weclapp.com"}}),
                                 144, 273));

        // Keys with a version of the settings' layout that the service reads them by.
        TSettingsForm afasOnline = WithEdits(Form("afasonline simple",
                                                  {{"ParticipantNumber", "ParticipantNumber", "Participant number"},
                                                   {"TokenXml", "TokenXml", "Token XML", key}},
                                                  132),
                                             152, 313);
        // Written as the text "5" on every save, after the inputs.
        afasOnline.mFixedPairs = {{"DatasourceVersion", "5"}};
        list.push_back(std::move(afasOnline));
        TSettingsForm afasProfit =
            WithEdits(Form("afas simple",
                           {{"ProfitServicesUrl", "ProfitServicesUrl", "Profit Services URL", I::kUntranslated},
                            {"InSiteUrl", "InSiteUrl", "InSite URL", I::kUntranslated},
                            {"TokenXml", "TokenXml", "Token XML", key}},
                           132),
                      152, 313);
        afasProfit.mFixedPairs = {{"DatasourceVersion", "5"}};
        list.push_back(std::move(afasProfit));
        TSettingsForm fasterForward =
            WithEdits(Form("FasterForwardElements", {{"Username", "UserName", "Username"},
                                                     {"Secret", "Secret", "Secret", key},
                                                     {"Database", "DataBase", "Subdomain"},
                                                     {"OrganizationNumber", "OrganisationNumber",
                                                      "Organization number", I::kOptional}}),
                      144, 313);
        // Version "2" goes with these four keys; the organisation number is optional.
        fasterForward.mFixedPairs = {{"DatasourceVersion", "2"}};
        list.push_back(std::move(fasterForward));

        // Keys with options: what to include, which region or language, how fast to read.
        const unsigned included = I::kChecked | I::kStoredDefaultChecked;
        // The check boxes are listed contacts, employees, companies but placed at 102, 148 and
        // 125. After the tab-order sort they tab as contacts, companies, employees. Employees
        // starts unchecked on a new page, yet is checked when loaded settings lack the key.
        TSettingsForm carerix = Form("carerix",
                                     {{"SystemName", "SystemName", "System name"},
                                      {"AccessToken", "AccessToken", "Access token", key},
                                      Check("IncludeContacts", "IncludeContacts", "Include contacts", 102, included),
                                      Check("IncludeEmployees", "IncludeEmployees", "Include employees", 148,
                                            I::kStoredDefaultChecked),
                                      Check("IncludeCompanies", "IncludeCompanies", "Include companies", 125, included)},
                                     196);
        carerix.mFixedPairs = {{"DatasourceVersion", "2"}};
        list.push_back(std::move(carerix));
        // The domain must hold more than blanks, while the token may stay empty.
        list.push_back(Form("FileVine",
                            {apiKey,
                             kApiSecret,
                             Choice("Country", "Country", "Country",
                                    {{"api.filevine.io (United States)", "United States"},
                                     {"api.filevine.ca (Canada)", "Canada"}},
                                    0),
                             {"Domain", "Domain", "Domain", I::kTrimmedRequired},
                             {"Token", "Token", "Token", key | I::kOptional}},
                            180));
        // Accounts starts checked; contacts and leads stay unchecked both at build time and when
        // loaded settings lack their keys.
        list.push_back(Form("fuse5 simple",
                            {url,
                             {"ApiKey", "ApiKey", "API key", fixedKey},
                             Check("IncludeAccounts", "IncludeAccounts", "Include accounts", 105, included),
                             Check("IncludeContacts", "IncludeContacts", "Include contacts", 128, 0),
                             Check("IncludeLeads", "IncludeLeads", "Include leads", 151, 0)},
                            174));
        // Starts on "United States" and stores "US" for it.
        list.push_back(Form(
            "ITGlue",
            {Choice("Domain", "Domain", "Domain", {{"Australia", "AU"}, {"Europe", "EU"}, {"United States", "US"}}, 2),
             apiKey}));
        // Only the cluster names are translated; the language names show as written in every
        // language.
        list.push_back(Form("Lightspeed",
                            {apiKey,
                             kApiSecret,
                             Choice("Language", "Language", "Language", {{"English", "en"}, {"Nederlands", "nl"}}, 0),
                             Choice("Cluster", "Cluster", "Cluster", {{"Europe", "eu"}, {"United States", "us"}}, 0,
                                    I::kTranslatedEntries)}));
        // An empty or zero count is left out of the settings, as its hint says.
        list.push_back(WithEdits(Form("vtiger simple",
                                      {url,
                                       {"Username", "UserName", "Username"},
                                       {"AccessKey", "AccessKey", "Access key", key},
                                       {"RequestsPerMinute", "RequestsPerMinute", "Requests per minute",
                                        I::kPositiveCount, "Leave empty for maximum"}}),
                                 160, 313));
        // Both start checked; at least one must stay checked for the page to be ready.
        list.push_back(Form("Workbooks",
                            {{"ApiKey", "Api_Key", "API key", key},
                             Check("Organisations", "Organisations", "Organizations", 77, included),
                             Check("People", "People", "People", 100, included)},
                            130));

        // Looked up live, with a key.
        const I token{"Token", "Token", "Security token", key};
        // A domain with a masked security token stored under "Token".
        list.push_back(Form("AuditCase LIVE", {domain, token}));
        list.push_back(Form("Blokkie LIVE", {domain, apiKey}));
        list.push_back(Form("Comelit LIVE", {{"SecurityToken", "SecurityToken", "Security token", key}}));
        list.push_back(WithEdits(
            Form("Kolibri LIVE", {{"RealEstateAgencyId", "RealEstateAgencyId", "RealEstateAgency ID", I::kUntranslated}}),
            144, 313));
        list.push_back(Form("NxtPeople LIVE", {{"ApiToken", "ApiToken", "API token", key}}));
        list.push_back(Form("SyncroMSP LIVE",
                            {{"Domain", "Domain", "Domain", 0, "https://<domain>.syncromsp.com"}, token}));
        // The captions get the suffix " ID" after translation, so English shows "Tenant ID" and
        // "User ID".
        list.push_back(Form("Tim LIVE", {{"TenantId", "TenantId", "Tenant", 0, nullptr, nullptr, " ID"},
                                         {"UserId", "UserId", "User", 0, nullptr, nullptr, " ID"},
                                         apiKey}));

        // Placed at 51 and never translated, since aTranslated is false.
        list.push_back(Message("Datev", "Label_Message", "No configuration is needed for a local Datev sync", 51,
                               false, 159));
        // This message is translated in ApplyStaticLanguage, and the status goes at 100.
        list.push_back(Message("GoogleMaps LIVE", "Label_Info", "No settings are required. Click Next to continue", 64,
                               true, 100));
        return list;
    }();
    // clang-format on
    return forms;
}

// A stored Boolean: JSON gives true or false, preset files the texts "True" and "False".
bool BooleanOf(const TVariantValue& aValue, bool aDefault) {
    return std::visit(
        [aDefault](const auto& aItem) -> bool {
            using T = std::decay_t<decltype(aItem)>;
            // An absent value keeps the caller's default.
            if constexpr (std::is_same_v<T, std::monostate>)
                return aDefault;
            else if constexpr (std::is_same_v<T, QString>) {
                // Example: " TRUE " trims and matches true; "yes" matches neither text and gives
                // the default.
                const QString text = aItem.trimmed();
                if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u"1")
                    return true;
                if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == u"0")
                    return false;
                // Any other alternative counts as true when it is not zero.
                return aDefault;
            } else
                return aItem != 0;
        },
        aValue);
}

// The count an edit holds: its text without surrounding blanks as a 32-bit whole number; anything else
// (a pasted "99999999999" included) counts as 0.
int32_t CountOfText(const QString& aText) {
    bool ok = false;
    // Example: " 60 " gives 60, "abc" gives 0, and a stored "-5" gives -5, which the callers treat
    // as no count because it is not above 0.
    const int32_t number = aText.trimmed().toInt(&ok);
    return ok ? number : 0;
}

// A stored whole number (JSON gives a number, a preset file a text); 0 for anything else.
int32_t CountOf(const TVariantValue& aValue) {
    // A stored Boolean gives 0 instead of being read through its text.
    return std::holds_alternative<bool>(aValue) ? 0 : CountOfText(VariantValueToText(aValue));
}

} // namespace

// Adds a checkable action at the end of a masked edit. Toggling it switches between plain and
// masked echo, and it starts unchecked to match the masked mode set before.
void AddRevealToggle(QLineEdit* aEdit) {
    auto* reveal = new QAction(aEdit);
    // Named after the edit, for example "Edit_Password_Reveal".
    reveal->setObjectName(aEdit->objectName() + QStringLiteral("_Reveal"));
    reveal->setCheckable(true);
    reveal->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    QObject::connect(reveal, &QAction::toggled, aEdit, [aEdit](bool aShown) {
        aEdit->setEchoMode(aShown ? QLineEdit::Normal : QLineEdit::Password);
    });
    aEdit->addAction(reveal, QLineEdit::TrailingPosition);
}

// Linear search that is case-sensitive on the whole identifier; null when no form has it. The
// pointer refers into the static table.
const TSettingsForm* TWizardStepDataSourceSettingsFormFrame::FindForm(const QString& aIdentifier) {
    for (const TSettingsForm& form : Forms())
        if (aIdentifier == QLatin1String(form.mIdentifier))
            return &form;
    return nullptr;
}

TWizardStepDataSourceSettingsFormFrame::TWizardStepDataSourceSettingsFormFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const TSettingsForm& aForm, const QString& aConfiguredValue)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader)
    , mForm(aForm)
    , mConfiguredValue(aConfiguredValue) {
    // Carries over from one input to the next, so rows continue after inputs placed with AtRow.
    int row = 0;
    for (const TSettingsFormInput& input : aForm.mInputs) {
        const QString name = QString::fromLatin1(input.mName);
        const QString caption = QString::fromLatin1(input.mCaption);
        TInputControls controls;
        // Check boxes get no row and no label, and they keep index i in mControls so the pairing
        // with mInputs holds.
        if (input.mKind == I::eCheckBox) {
            auto* check = new QCheckBox(caption, this);
            check->setObjectName(QStringLiteral("CheckBox_") + name);
            check->setGeometry(12, input.mTop, 405, 17);
            // kChecked sets only the state on a new page; loading uses kStoredDefaultChecked.
            check->setChecked((input.mFlags & I::kChecked) != 0);
            connect(check, &QCheckBox::toggled, this, [this] { SettingEditChanged(); });
            controls.mControl = check;
            mControls.push_back(controls);
            continue;
        }
        // Only inputs made with AtRow carry a row of zero or more.
        if (input.mRow >= 0)
            row = input.mRow;
        // Each row is 27 pixels. With Empire's edit top of 56, row 3 gives 137.
        const int top = aForm.mEditTop + row * 27 + input.mDrop;
        controls.mLabel = new QLabel(caption, this);
        controls.mLabel->setObjectName(QStringLiteral("Label_") + name);
        if (input.mKind == I::eChoice) {
            auto* choice = new QComboBox(this);
            choice->setObjectName(QStringLiteral("ComboBox_") + name);
            for (const auto& [entry, value] : input.mEntries)
                choice->addItem(QString::fromLatin1(entry));
            // Entries are added as written here; forms with kTranslatedEntries get their
            // translated texts in ApplyStaticLanguage.
            choice->setCurrentIndex(input.mDefaultIndex);
            controls.mControl = choice;
        } else {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("Edit_") + name);
            if (input.mFlags & I::kMasked) {
                edit->setEchoMode(QLineEdit::Password);
                AddRevealToggle(edit);
            }
            // Only digits can be typed, and an empty edit stays allowed.
            if (input.mFlags & I::kPositiveCount)
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            // A domain hint's placeholder needs the translated word, so ApplyStaticLanguage sets
            // it instead.
            if (input.mHint && !(input.mFlags & I::kDomainHint))
                edit->setPlaceholderText(QString::fromLatin1(input.mHint));
            connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
            controls.mControl = edit;
        }
        // A wide input takes two rows: a wrapped label 34 high, then the control 10 pixels into
        // the next row. For Empire's screenpop input on row 4 the label is at 167 and the edit at
        // 56 + 5 × 27 + 10 = 201.
        if (input.mFlags & I::kWide) {
            controls.mLabel->setGeometry(12, top + 3, 405, 34);
            controls.mLabel->setWordWrap(true);
            ++row;
            controls.mControl->setGeometry(12, aForm.mEditTop + row * 27 + 10, 405, 21);
        } else {
            // The label sits 3 pixels lower than its control, so both texts line up.
            controls.mLabel->setGeometry(12, top + 3, aForm.mEditLeft - 16, 17);
            controls.mControl->setGeometry(aForm.mEditLeft, top, aForm.mEditWidth, 21);
        }
        mControls.push_back(controls);
        // Every input other than a check box uses at least one row.
        ++row;
    }
    // Tab order goes down the page, whatever the order of the settings.
    std::vector<QWidget*> tabOrder;
    // Sorted by top so that rows placed out of order, as in Lime or Scibu, and check boxes at
    // absolute tops tab from top to bottom. The stable sort keeps the table order for equal tops.
    for (const TInputControls& controls : mControls)
        tabOrder.push_back(controls.mControl);
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const QWidget* aLeft, const QWidget* aRight) { return aLeft->y() < aRight->y(); });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Set only on Message forms, which have no inputs.
    if (aForm.mMessageName) {
        mMessage = new QLabel(QString::fromLatin1(aForm.mMessage), this);
        mMessage->setObjectName(QString::fromLatin1(aForm.mMessageName));
        mMessage->setGeometry(12, aForm.mMessageTop, 560, 17);
    }
    // Places the checking status at the form's status top.
    SetCheckingTop(aForm.mStatusTop);
}

void TWizardStepDataSourceSettingsFormFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    // mControls and mForm.mInputs are walked together; index i is the same input in both.
    for (size_t i = 0; i < mControls.size(); ++i) {
        const TSettingsFormInput& input = mForm.mInputs[i];
        const QString caption = QString::fromLatin1(input.mCaption);
        // Captions marked untranslated, such as "URL", show as written.
        QString text = (input.mFlags & I::kUntranslated) ? caption : Translate(caption);
        if (input.mFlags & I::kLowerCase)
            text = text.toLower();
        // Prefix and suffix wrap the translated text, giving "API domain" for Sap and "Tenant ID"
        // for Tim in English.
        text = QString::fromLatin1(input.mPrefix) + text + QString::fromLatin1(input.mSuffix);
        // Check boxes carry their own text; every other input shows it on its label.
        if (auto* check = qobject_cast<QCheckBox*>(mControls[i].mControl))
            check->setText(text);
        else
            mControls[i].mLabel->setText(text);
        // Example: Gripp shows "<domain>.gripp.com" in English, with the translated word in lower
        // case.
        if (input.mFlags & I::kDomainHint)
            static_cast<QLineEdit*>(mControls[i].mControl)
                ->setPlaceholderText(QLatin1Char('<') + Translate(QStringLiteral("Domain")).toLower() +
                                     QLatin1Char('>') + QString::fromLatin1(input.mHint));
        // Renamed in place, so the choice made stays chosen.
        if (input.mFlags & I::kTranslatedEntries) {
            // The cast relies on kTranslatedEntries being set only on choices.
            auto* choice = static_cast<QComboBox*>(mControls[i].mControl);
            for (size_t entry = 0; entry < input.mEntries.size(); ++entry)
                choice->setItemText(static_cast<int>(entry),
                                    Translate(QString::fromLatin1(input.mEntries[entry].first)));
        }
    }
    // An untranslated message keeps the text set at build time.
    if (mMessage && mForm.mMessageTranslated)
        mMessage->setText(Translate(QString::fromLatin1(mForm.mMessage)));
}

bool TWizardStepDataSourceSettingsFormFrame::GetReadyToProceed() const {
    // When the form has check boxes, at least one must be checked. For example, carerix with all
    // three cleared is not ready.
    bool hasChecks = false;
    bool anyChecked = false;
    for (size_t i = 0; i < mControls.size(); ++i) {
        const TSettingsFormInput& input = mForm.mInputs[i];
        switch (input.mKind) {
        case I::eCheckBox:
            hasChecks = true;
            anyChecked = anyChecked || static_cast<const QCheckBox*>(mControls[i].mControl)->isChecked();
            break;
        case I::eChoice:
            // A choice with no selection blocks the page.
            if (static_cast<const QComboBox*>(mControls[i].mControl)->currentIndex() < 0)
                return false;
            break;
        case I::eEdit: {
            // Optional and count edits never block; an empty count is simply left out when saving.
            if (input.mFlags & (I::kOptional | I::kPositiveCount))
                break;
            const QString text = static_cast<const QLineEdit*>(mControls[i].mControl)->text();
            // Blanks count as typed, except where the form says otherwise.
            if ((input.mFlags & I::kTrimmedRequired) ? text.trimmed().isEmpty() : text.isEmpty())
                return false;
            break;
        }
        }
    }
    return !hasChecks || anyChecked;
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsFormFrame::GetDatasourceSettings() const {
    TVoxidra2014CommunicationIdentifierValueRecordArray settings;
    // The configured value goes first, ahead of every input.
    if (mForm.mConfiguredKey)
        settings.push_back({QString::fromLatin1(mForm.mConfiguredKey), mConfiguredValue});
    for (size_t i = 0; i < mControls.size(); ++i) {
        const TSettingsFormInput& input = mForm.mInputs[i];
        const QString key = QString::fromLatin1(input.mKey);
        switch (input.mKind) {
        case I::eCheckBox:
            settings.push_back({key, static_cast<const QCheckBox*>(mControls[i].mControl)->isChecked()});
            break;
        case I::eChoice: {
            const int index = static_cast<const QComboBox*>(mControls[i].mControl)->currentIndex();
            // The stored value is the entry's second text; for example, ITGlue's "United States"
            // stores "US", and no selection stores an empty text.
            settings.push_back(
                {key, index >= 0 && index < static_cast<int>(input.mEntries.size())
                          ? QString::fromLatin1(input.mEntries[static_cast<size_t>(index)].second)
                          : QString()});
            break;
        }
        case I::eEdit: {
            const QString text = static_cast<const QLineEdit*>(mControls[i].mControl)->text();
            // Plain edits are stored as typed, blanks included. A count is stored as a number only
            // when above 0; otherwise its key is left out.
            if (!(input.mFlags & I::kPositiveCount))
                settings.push_back({key, text});
            else if (const int32_t count = CountOfText(text); count > 0)
                settings.push_back({key, count});
            break;
        }
        }
    }
    // Fixed pairs go last and are always stored as text.
    for (const auto& [identifier, value] : mForm.mFixedPairs)
        settings.push_back({QString::fromLatin1(identifier), QString::fromLatin1(value)});
    return settings;
}

void TWizardStepDataSourceSettingsFormFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // A page without inputs keeps nothing of what was stored.
    for (size_t i = 0; i < mControls.size(); ++i) {
        const TSettingsFormInput& input = mForm.mInputs[i];
        // An absent key yields a default TVariantValue, which each case below turns into its own
        // fallback.
        const TVariantValue value =
            GetIdentifierValue(aSettings, QString::fromLatin1(input.mKey), TVariantValue());
        switch (input.mKind) {
        case I::eCheckBox:
            static_cast<QCheckBox*>(mControls[i].mControl)
                ->setChecked(BooleanOf(value, (input.mFlags & I::kStoredDefaultChecked) != 0));
            break;
        case I::eChoice: {
            const QString text = VariantValueToText(value);
            // The stored text must equal an entry's value exactly, including its case; when none
            // does, the form's default index is selected.
            int index = input.mDefaultIndex;
            for (size_t entry = 0; entry < input.mEntries.size(); ++entry)
                if (text == QLatin1String(input.mEntries[entry].second))
                    index = static_cast<int>(entry);
            static_cast<QComboBox*>(mControls[i].mControl)->setCurrentIndex(index);
            break;
        }
        case I::eEdit: {
            auto* edit = static_cast<QLineEdit*>(mControls[i].mControl);
            // A count that is not above 0, or that cannot be read, empties the edit instead of
            // showing 0.
            if (!(input.mFlags & I::kPositiveCount))
                edit->setText(VariantValueToText(value));
            else if (const int32_t count = CountOf(value); count > 0)
                edit->setText(QString::number(count));
            else
                edit->clear();
            break;
        }
        }
    }
    // Called once after all controls are set, so the page's readiness matches the loaded values.
    StateChanged();
}
