#include "Unit_WizardStepDataSourceSettingsFormFrame.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace {

using I = TSettingsFormInput;

TSettingsForm Form(const char* aIdentifier, std::vector<TSettingsFormInput> aInputs, int aStatusTop = 159) {
    TSettingsForm form;
    form.mIdentifier = aIdentifier;
    form.mInputs = std::move(aInputs);
    form.mStatusTop = aStatusTop;
    return form;
}

TSettingsForm WithEdits(TSettingsForm aForm, int aLeft, int aWidth) {
    aForm.mEditLeft = aLeft;
    aForm.mEditWidth = aWidth;
    return aForm;
}

TSettingsForm Message(const char* aIdentifier, const char* aName, const char* aText, int aTop, bool aTranslated,
                      int aStatusTop) {
    TSettingsForm form;
    form.mIdentifier = aIdentifier;
    form.mMessageName = aName;
    form.mMessage = aText;
    form.mMessageTop = aTop;
    form.mMessageTranslated = aTranslated;
    form.mStatusTop = aStatusTop;
    return form;
}

const I kUsername{"Username", "Username", "Username"};
const I kPassword{"Password", "Password", "Password", I::kMasked};
const I kUrl{"Url", "Url", "URL", I::kUntranslated};

const std::vector<TSettingsForm>& Forms() {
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
        empire.mEditTop = 56;
        list.push_back(std::move(empire));
        list.push_back(Form("DynamicsNavision",
                            {kUsername,
                             kPassword,
                             {"WebServiceUrl", "WebServiceUrl", "WebService URL", I::kUntranslated,
                              "https://********/Customer"},
                             {"ScreenpopUrl", "ScreenpopUrl", "Screenpop URL", I::kUntranslated,
                              "dynamicsnav://*******/runpage"}}));
        list.push_back(Form("Efficy", {kUsername, kPassword, kUrl}));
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
        list.push_back(Form("Odoo", {{"Url", "url", "URL", I::kUntranslated},
                                     {"Database", "database", "Database"},
                                     {"User", "user", "User"},
                                     {"Password", "password", "Password", I::kMasked}}));
        list.push_back(Form("OnView", {kUsername, kPassword}));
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

        // One key, token or code of the customer's account.
        const unsigned key = I::kMasked;
        const unsigned fixedKey = I::kMasked | I::kUntranslated;
        list.push_back(Form("actessentials simple", {{"ApiKey", "ApiKey", "Api key", fixedKey}}, 78));
        TSettingsForm front = Form("Front", {{"ApiToken", "ApiToken", "API token", key}}, 80);
        front.mEditTop = 43;
        list.push_back(std::move(front));
        list.push_back(Form("GarageSoftware", {{"ClientSecret", "ClientSecret", "Client secret", key}}, 90));
        // Its caption is the layout's in every language.
        list.push_back(Form("Infolinq", {{"XCode", "XCode", "XCode", fixedKey}}, 79));
        list.push_back(Form("Insightly", {{"ApiKey", "apiKey", "API key", key}}, 135));
        list.push_back(Form("Karlia", {{"ApiKey", "ApiKey", "API key", key}}, 80));
        list.push_back(Form("OutSmart", {{"Token", "Token", "Security token", key}}));
        list.push_back(Form("pipelinedeals simple", {{"ApiKey", "ApiKey", "Api key", fixedKey}}, 73));
        list.push_back(Form("rpmtelco simple", {{"ApiKey", "ApiKey", "API key", fixedKey}}));
        list.push_back(Form("SnelStart", {{"Key", "KoppelingSleutel", "Key", key}}));
        list.push_back(Form("Trengo", {{"Token", "Token", "API token", key}}));
        list.push_back(Form("Wealthbox", {{"AccessToken", "AccessToken", "Access token", key}}, 78));
        list.push_back(WithEdits(
            Form("webCRM", {{"AuthorizationCode", "AuthorizationCode", "Application token", key}}, 87), 152, 313));

        // A key or token with the account's address, number or a second key.
        const I domain{"Domain", "Domain", "Domain"};
        const I apiKey{"ApiKey", "ApiKey", "API key", key};
        const I url{"Url", "Url", "URL", I::kUntranslated};
        list.push_back(Form("activecampaign simple", {{"AccountUrl", "AccountUrl", "Account URL"},
                                                      {"ApiUrl", "ApiUrl", "API URL"},
                                                      apiKey},
                            132));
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
        list.push_back(Form("Gripp", {{"ApiToken", "ApiToken", "API token", key},
                                      {"Domain", "Domain", "Domain", I::kDomainHint, ".gripp.com"}}));
        list.push_back(Form("Sap", {{"ApiDomain", "Domain", "Domain", I::kLowerCase, nullptr, "API "}, apiKey}));
        list.push_back(Form("Shopify", {{"Domain", "InstanceDomain", "Domain"}, apiKey}));
        list.push_back(Form("simplicate simple", {url,
                                                  {"ApiKey", "ApiKey", "Api key", fixedKey},
                                                  {"ApiSecret", "ApiSecret", "Api secret", fixedKey}},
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
        fasterForward.mFixedPairs = {{"DatasourceVersion", "2"}};
        list.push_back(std::move(fasterForward));

        // Looked up live, with a key.
        const I token{"Token", "Token", "Security token", key};
        list.push_back(Form("AuditCase LIVE", {domain, token}));
        list.push_back(Form("Blokkie LIVE", {domain, apiKey}));
        list.push_back(Form("Comelit LIVE", {{"SecurityToken", "SecurityToken", "Security token", key}}));
        list.push_back(WithEdits(
            Form("Kolibri LIVE", {{"RealEstateAgencyId", "RealEstateAgencyId", "RealEstateAgency ID", I::kUntranslated}}),
            144, 313));
        list.push_back(Form("NxtPeople LIVE", {{"ApiToken", "ApiToken", "API token", key}}));
        list.push_back(Form("SyncroMSP LIVE",
                            {{"Domain", "Domain", "Domain", 0, "https://<domain>.syncromsp.com"}, token}));
        list.push_back(Form("Tim LIVE", {{"TenantId", "TenantId", "Tenant", 0, nullptr, nullptr, " ID"},
                                         {"UserId", "UserId", "User", 0, nullptr, nullptr, " ID"},
                                         apiKey}));

        list.push_back(Message("Datev", "Label_Message", "No configuration is needed for a local Datev sync", 51,
                               false, 159));
        list.push_back(Message("GoogleMaps LIVE", "Label_Info", "No settings are required. Click Next to continue", 64,
                               true, 100));
        return list;
    }();
    return forms;
}

} // namespace

void AddRevealToggle(QLineEdit* aEdit) {
    auto* reveal = new QAction(aEdit);
    reveal->setObjectName(aEdit->objectName() + QStringLiteral("_Reveal"));
    reveal->setCheckable(true);
    reveal->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    QObject::connect(reveal, &QAction::toggled, aEdit, [aEdit](bool aShown) {
        aEdit->setEchoMode(aShown ? QLineEdit::Normal : QLineEdit::Password);
    });
    aEdit->addAction(reveal, QLineEdit::TrailingPosition);
}

const TSettingsForm* TWizardStepDataSourceSettingsFormFrame::FindForm(const QString& aIdentifier) {
    for (const TSettingsForm& form : Forms())
        if (aIdentifier == QLatin1String(form.mIdentifier))
            return &form;
    return nullptr;
}

TWizardStepDataSourceSettingsFormFrame::TWizardStepDataSourceSettingsFormFrame(QWidget* aOwner,
                                                                               const QString& aDatasourceIdentifier,
                                                                               const QString& aDatasourceHeader,
                                                                               const TSettingsForm& aForm)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader)
    , mForm(aForm) {
    int row = 0;
    std::vector<std::pair<int, QLineEdit*>> tabOrder;
    for (const TSettingsFormInput& input : aForm.mInputs) {
        if (input.mRow >= 0)
            row = input.mRow;
        const int editTop = aForm.mEditTop + row * 27;
        QLabel* label = nullptr;
        QLineEdit* edit = AddSettingEdit(row, QString::fromLatin1(input.mName), QString::fromLatin1(input.mKey),
                                         &label,
                                         ((input.mFlags & I::kMasked) ? eSettingMasked : 0u) |
                                             ((input.mFlags & I::kOptional) ? eSettingOptional : 0u));
        label->setText(QString::fromLatin1(input.mCaption));
        if (input.mFlags & I::kWide) {
            label->setGeometry(12, editTop + 3, 405, 34);
            label->setWordWrap(true);
            ++row;
            edit->setGeometry(12, aForm.mEditTop + row * 27 + 10, 405, 21);
        } else {
            label->setGeometry(12, editTop + 3, aForm.mEditLeft - 16, 17);
            edit->setGeometry(aForm.mEditLeft, editTop, aForm.mEditWidth, 21);
        }
        if (input.mHint && !(input.mFlags & I::kDomainHint))
            edit->setPlaceholderText(QString::fromLatin1(input.mHint));
        if (input.mFlags & I::kMasked)
            AddRevealToggle(edit);
        mLabels.push_back(label);
        mEdits.push_back(edit);
        tabOrder.push_back({row, edit});
        ++row;
    }
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto& aLeft, const auto& aRight) { return aLeft.first < aRight.first; });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    if (aForm.mMessageName) {
        mMessage = new QLabel(QString::fromLatin1(aForm.mMessage), this);
        mMessage->setObjectName(QString::fromLatin1(aForm.mMessageName));
        mMessage->setGeometry(12, aForm.mMessageTop, 560, 17);
    }
    SetCheckingTop(aForm.mStatusTop);
}

void TWizardStepDataSourceSettingsFormFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    for (size_t i = 0; i < mLabels.size(); ++i) {
        const TSettingsFormInput& input = mForm.mInputs[i];
        const QString caption = QString::fromLatin1(input.mCaption);
        QString text = (input.mFlags & I::kUntranslated) ? caption : Translate(caption);
        if (input.mFlags & I::kLowerCase)
            text = text.toLower();
        mLabels[i]->setText(QString::fromLatin1(input.mPrefix) + text + QString::fromLatin1(input.mSuffix));
        if (input.mFlags & I::kDomainHint)
            mEdits[i]->setPlaceholderText(QLatin1Char('<') + Translate(QStringLiteral("Domain")).toLower() +
                                          QLatin1Char('>') + QString::fromLatin1(input.mHint));
    }
    if (mMessage && mForm.mMessageTranslated)
        mMessage->setText(Translate(QString::fromLatin1(mForm.mMessage)));
}

TVoxidra2014CommunicationIdentifierValueRecordArray TWizardStepDataSourceSettingsFormFrame::GetDatasourceSettings() const {
    auto settings = TWizardStepDataSourceSettingsFrame::GetDatasourceSettings();
    for (const auto& [identifier, value] : mForm.mFixedPairs)
        settings.push_back({QString::fromLatin1(identifier), QString::fromLatin1(value)});
    return settings;
}

void TWizardStepDataSourceSettingsFormFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    if (mLabels.empty()) {
        // A page without inputs keeps nothing of what was stored.
        StateChanged();
        return;
    }
    TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(aSettings);
}
