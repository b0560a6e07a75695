// The connector pages for client credentials and instance data, and the pages that ask the data source
// for choices, made through the pool as the wizard makes them.

#include "QuietPageServices.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include "QtPrinters.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// Entries keep the given order, and a repeated identifier is pushed as a second entry rather than
// replacing the first.
Settings Bag(std::initializer_list<std::pair<const char*, const char*>> aValues) {
    Settings bag;
    for (const auto& [identifier, value] : aValues)
        bag.push_back({QString::fromLatin1(identifier), QString::fromLatin1(value)});
    return bag;
}

// The bag as compact JSON-like text, empty values included (the JSON writer leaves those out).
QString Text(const Settings& aSettings) {
    // Members follow the bag's order, so the expected strings below also check the order a page
    // writes its settings in; e.g. {{"A","1"},{"B",""}} gives {"A":"1","B":""}, each value passed
    // through VariantValueToText and quoted as it comes.
    QStringList members;
    for (const auto& setting : aSettings)
        members << QLatin1Char('"') + setting.Identifier + QStringLiteral("\":\"") +
                       VariantValueToText(setting.Value) + QLatin1Char('"');
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A page of the pool with the wizard's side recorded.
class PageFixture : public ::testing::Test {
protected:
    // The tenant callback goes on the pool before the page is made, and every handler is set
    // before Initialize, so a request a page sends while initialising is recorded too; reset
    // deletes the page of an earlier Open.
    void Open(const char* aIdentifier) {
        // The lambda reads mTenant each time it is called, so changing mTenant after Open changes
        // what a page reports later.
        mPool.SetOnGetTenantGuid([this] { return mTenant; });
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromLatin1(aIdentifier), nullptr));
        ASSERT_TRUE(mPage) << aIdentifier;
        // Only the exact text "Domain" is translated, which lets a caption built around that word
        // show whether the word was translated on its own.
        mPage->SetOnTranslate([](QObject*, const QString& aText) {
            return aText == u"Domain" ? QStringLiteral("Domein") : aText;
        });
        // Counts every state change so a test can compare the count before and after a call.
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        // Data requests are recorded as the settings text alone, while info requests get the info
        // name, a space and the settings text, e.g. "Collections {...}".
        mPage->SetOnDatasourceRequestData([this](QObject*, const QString&, const QString&,
                                                 const Settings& aSettings,
                                                 int32_t) { mRequests << Text(aSettings); });
        mPage->SetOnDatasourceRequestInfo(
            [this](QObject*, const QString&, const QString&, const Settings& aSettings,
                   const QString& aInfo) { mRequests << aInfo + QLatin1Char(' ') + Text(aSettings); });
        mPage->Initialize();
    }
    template <class T>
    T* Child(const char* aName) const {
        // Searches the whole widget tree under the page by object name and gives null when no
        // child of that type has the name.
        return mPage->findChild<T*>(QString::fromLatin1(aName));
    }
    QLineEdit* Edit(const char* aName) const { return Child<QLineEdit>(aName); }
    // Because ASSERT_TRUE returns from this helper only, a missing edit fails the test but the
    // calling test goes on.
    void Type(const char* aName, const char* aText) const {
        QLineEdit* edit = Edit(aName);
        ASSERT_TRUE(edit) << aName;
        edit->setText(QString::fromLatin1(aText));
    }
    // A null aJson stands for a failed request with no answer; the pointer into the optional lives
    // only for the length of the call.
    void AnswerInfo(const QString& aFailReason, const char* aJson) {
        std::optional<TJsonValue> answer;
        if (aJson)
            answer = ParseJson(QString::fromUtf8(aJson));
        mPage->DatasourceRequestInfoResponse(aFailReason, answer ? &*answer : nullptr);
    }

    // Built with page services that do nothing visible, so pages can be driven without dialogs or
    // a browser.
    TVoxidraConfiguration2014DatasourcePool mPool{QuietPageServices()};
    // Owns the page made by Open; each Open replaces and frees the one before.
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    // Starts as {T-1}; the stored-settings test sets it to {T-2} after restoring.
    QString mTenant = QStringLiteral("{T-1}");
    // Appended by the request handlers and cleared by a test before the request it wants to count.
    QStringList mRequests;
    int mStateChanges = 0;
};

// For each credential type the page starts not ready, becomes ready once every input is typed (a
// lone space counts), writes its settings in a fixed order, masks the secret and loses readiness
// when any one required input is emptied.
TEST_F(PageFixture, CredentialPagesWriteTheirSettingsInOrderAndNeedEveryRequiredInput) {
    struct Case {
        const char* type;
        std::vector<std::pair<const char*, const char*>> typed;
        // Pages can add members nobody typed: Sanday adds its first application, "Sanday
        // huisarts", and Voze adds the tenant from mTenant, "{T-1}".
        const char* settings;
        // Emptied one by one, each keeps the page from being ready.
        std::vector<const char*> required;
        std::vector<const char*> masked;
        // Expected top of the state label while checking; 200 on the four-input AssistPlanner
        // page, 159 on the others.
        int checkingTop;
        const char* checking;
    };
    const Case cases[] = {
        {"AssistPlanner",
         {{"Edit_ClientId", "id"},
          {"Edit_ClientSecret", " s "},
          {"Edit_TokenDomain", "t.example"},
          {"Edit_ApiDomain", " "}},
         R"({"ClientID":"id","ClientSecret":" s ","TokenDomain":"t.example","ApiDomain":" "})",
         {"Edit_ClientId", "Edit_ClientSecret", "Edit_TokenDomain", "Edit_ApiDomain"},
         {"Edit_ClientSecret"},
         200,
         "Checking AssistPlanner"},
        {"Forth LIVE",
         {{"Edit_ClientId", "id"}, {"Edit_ClientSecret", "s"}},
         R"({"ClientID":"id","ClientSecret":"s"})",
         {"Edit_ClientId", "Edit_ClientSecret"},
         {"Edit_ClientSecret"},
         159,
         "Checking Forth"},
        {"SuiteCRMOnline",
         {{"Edit_ClientId", "id"}, {"Edit_ClientSecret", "s"}, {"Edit_Url", "https://crm.example"}},
         R"({"ClientID":"id","ClientSecret":"s","URL":"https://crm.example"})",
         {"Edit_ClientId", "Edit_ClientSecret", "Edit_Url"},
         {"Edit_ClientSecret"},
         159,
         "Checking SuiteCRM Online"},
        {"Sanday LIVE",
         {{"Edit_OrganizationId", "org"}, {"Edit_Domain", "praktijk"}},
         R"({"OrganizationID":"org","Domain":"praktijk","Application":"Sanday huisarts"})",
         {"Edit_OrganizationId", "Edit_Domain"},
         {},
         159,
         "Checking Sanday"},
        {"Voze",
         {{"Edit_Domain", "voze.example"}},
         R"({"InstanceDomain":"voze.example","TenantGuid":"{T-1}"})",
         {"Edit_Domain"},
         {},
         159,
         "Checking Voze"},
    };
    // mRequests is not cleared before Open, so requests sent while the page initialises are
    // dropped at the clear further down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        EXPECT_FALSE(mPage->ReadyToProceed());
        for (const auto& [name, text] : c.typed)
            Type(name, text);
        EXPECT_TRUE(mPage->ReadyToProceed()) << "blanks count as filled";
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QString::fromLatin1(c.settings));
        for (const char* name : c.masked)
            EXPECT_EQ(Edit(name)->echoMode(), QLineEdit::Password) << name;
        // Each input is emptied and then restored, so only one is missing at a time and the next
        // case starts from a ready page.
        for (const char* name : c.required) {
            const QString kept = Edit(name)->text();
            Edit(name)->clear();
            EXPECT_FALSE(mPage->ReadyToProceed()) << name;
            Edit(name)->setText(kept);
        }
        mRequests.clear();
        // FinishConfiguration gives false while the check runs and sends exactly one data request
        // carrying the same settings the page reports.
        EXPECT_FALSE(mPage->FinishConfiguration());
        ASSERT_EQ(mRequests.size(), 1);
        EXPECT_EQ(mRequests[0], QString::fromLatin1(c.settings));
        EXPECT_EQ(mPage->StateText(), QString::fromLatin1(c.checking));
        EXPECT_EQ(mPage->GetStateLabelTop(), c.checkingTop);
    }
}

// Restoring stored settings fills the inputs, gives empty members for what was not stored, keeps
// the Sanday application only on an exact match, and never restores a tenant.
TEST_F(PageFixture, CredentialPagesTakeStoredSettingsBack) {
    struct Case {
        const char* type;
        Settings stored;
        const char* shown; // what the page gives back
    };
    const Case cases[] = {
        {"AssistPlanner", Bag({{"ApiDomain", "a"}, {"ClientID", "c"}}),
         R"({"ClientID":"c","ClientSecret":"","TokenDomain":"","ApiDomain":"a"})"},
        {"Sanday LIVE", Bag({{"OrganizationID", "o"}, {"Domain", "d"}, {"Application", "Sanday apotheek"}}),
         R"({"OrganizationID":"o","Domain":"d","Application":"Sanday apotheek"})"},
        // An application that is neither item selects the first.
        {"Sanday LIVE", Bag({{"Application", "sanday APOTHEEK"}}),
         R"({"OrganizationID":"","Domain":"","Application":"Sanday huisarts"})"},
        // A stored tenant is never read back: the settings carry the one signed in now.
        {"Voze", Bag({{"InstanceDomain", "v.example"}, {"TenantGuid", "{OLD}"}}),
         R"({"InstanceDomain":"v.example","TenantGuid":"{T-2}"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Reset because the previous case left {T-2} behind.
        mTenant = QStringLiteral("{T-1}");
        Open(c.type);
        const int before = mStateChanges;
        mPage->SetDatasourceSettings(c.stored);
        // Restoring must report at least one state change so the wizard rechecks readiness.
        EXPECT_GT(mStateChanges, before);
        // Changed after restoring, so the expected {T-2} shows the tenant is read when the
        // settings are asked for and not kept from the stored bag or from Open.
        mTenant = QStringLiteral("{T-2}");
        EXPECT_EQ(Text(mPage->DatasourceSettings()), QString::fromLatin1(c.shown));
    }
}

// "Token Domein" and "API Domein" show the caption is built from a prefix plus the separately
// translated word "Domain"; texts without that exact word stay untranslated.
TEST_F(PageFixture, CredentialPageCaptions) {
    Open("AssistPlanner");
    EXPECT_EQ(Child<QLabel>("Label_TokenDomain")->text(), QStringLiteral("Token Domein"));
    EXPECT_EQ(Child<QLabel>("Label_ApiDomain")->text(), QStringLiteral("API Domein"));
    EXPECT_EQ(mPage->Label_Header->text(), QStringLiteral("Configure the AssistPlanner connection"));
    Open("Forth LIVE");
    EXPECT_EQ(Child<QLabel>("Label_ClientSecret")->text(), QStringLiteral("Client Secret"));
    Open("SuiteCRMOnline");
    EXPECT_EQ(Child<QLabel>("Label_Url")->text(), QStringLiteral("URL"));
}

// The button needs both the app id and a secret that is not blank after trimming; the page is
// ready only once the list of collections has at least one item.
TEST_F(PageFixture, KinabaseListsTheCollectionsItIsGiven) {
    Open("Kinabase");
    auto* button = Child<QPushButton>("Button_GetAvailableCollections");
    auto* list = Child<QComboBox>("ComboBox_Collections");
    ASSERT_TRUE(button && list);
    EXPECT_EQ(Edit("Edit_Secret")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(button->isEnabled());
    Type("Edit_AppId", "app");
    Type("Edit_Secret", "  ");
    EXPECT_FALSE(button->isEnabled()) << "the button's rule trims";
    Type("Edit_Secret", "sec");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(mPage->ReadyToProceed()) << "no collection yet";

    // The request goes out as the "Collections" info with the current inputs and an empty selected
    // collection.
    button->click();
    ASSERT_EQ(mRequests.size(), 1);
    EXPECT_EQ(mRequests[0],
              QStringLiteral(R"(Collections {"AppID":"app","Secret":"sec","SelectedCollection":""})"));
    const int before = mStateChanges;
    // Captions get " (N items)" only when Count is present, even when it is 0, so "people" shows
    // its caption alone.
    AnswerInfo(
        QString(),
        R"({"Result":[{"Slug":"people","Caption":"People"},{"Slug":"deals","Caption":"Deals","Count":0},)"
        R"({"Slug":"firms","Caption":"Firms","Count":1200}]})");
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    EXPECT_EQ(items, (QStringList{"People", "Deals (0 items)", "Firms (1200 items)"}));
    // Filling three items may raise at most three state changes.
    EXPECT_LE(mStateChanges - before, 3) << "not one change per item";
    EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
    EXPECT_TRUE(mPage->ReadyToProceed());
    // Index 2 is "Firms", and the settings record its slug, "firms", not the caption.
    list->setCurrentIndex(2);
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral(R"({"AppID":"app","Secret":"sec","SelectedCollection":"firms"})"));

    // A failure empties the list and says why, under the inputs.
    button->click();
    AnswerInfo(QStringLiteral("Invalid app secret"), nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Invalid app secret"));
    // 150 is the label's top on this page when a failure is shown below the inputs.
    EXPECT_EQ(mPage->GetStateLabelTop(), 150);
    EXPECT_FALSE(mPage->ReadyToProceed());

    // Asking again takes the old reason away, so a list that then arrives is not shown beside it.
    button->click();
    // The old reason is cleared at the click, before any answer.
    EXPECT_EQ(mPage->StateText(), QString());
    AnswerInfo(QString(), R"({"Result":[{"Slug":"people","Caption":"People"}]})");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(mPage->StateText(), QString());
    EXPECT_TRUE(mPage->ReadyToProceed());

    // Reopened from a stored integration: the collection must be chosen again.
    Open("Kinabase");
    // The inputs come back and enable the button, but the stored slug selects nothing until a new
    // list arrives.
    mPage->SetDatasourceSettings(Bag({{"AppID", "app"}, {"Secret", "sec"}, {"SelectedCollection", "firms"}}));
    EXPECT_TRUE(Child<QPushButton>("Button_GetAvailableCollections")->isEnabled());
    EXPECT_FALSE(mPage->ReadyToProceed());
}

// The button needs the tenant, user and domain inputs but not the phone fields, and the page is
// ready with those three alone.
TEST_F(PageFixture, TheOfficeManagerDetectsItsPhoneFields) {
    Open("TheOfficeManager");
    auto* button = Child<QPushButton>("Button_GetDefaultCustomPhoneFields");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    Type("Edit_TenantApiGuid", "t");
    Type("Edit_UserApiGuid", "u");
    EXPECT_FALSE(button->isEnabled());
    Type("Edit_Domain", "d");
    EXPECT_TRUE(button->isEnabled()) << "the phone fields are optional";
    EXPECT_TRUE(mPage->ReadyToProceed());
    // The asterisk stays in the expected caption because the test's translation keeps any text
    // other than "Domain" unchanged.
    EXPECT_EQ(Child<QLabel>("Label_CustomPhoneFields")->text(), QStringLiteral("Custom phone fields *"));

    struct Case {
        QString failReason;
        const char* answer;
        const char* fields;
    };
    // A string Result replaces the phone fields, a non-string Result (12) empties them, and a
    // failure keeps what was typed and shows the reason.
    const Case cases[] = {
        {{}, R"({"Result":"f200,f812"})", "f200,f812"},
        {{}, R"({"Result":12})", ""},
        {QStringLiteral("Failed to send message to the Caller Lookup Service"), nullptr, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "failure");
        // Every case starts from the same text, so "kept" in the expected fields means the answer
        // left the input alone.
        Edit("Edit_CustomPhoneFields")->setText(QStringLiteral("kept"));
        mRequests.clear();
        button->click();
        ASSERT_EQ(mRequests.size(), 1);
        // The info request's settings begin with the tenant, which shows the member order.
        EXPECT_TRUE(mRequests[0].startsWith(QStringLiteral("PhoneFields {\"TenantApiGuid\":\"t\"")));
        AnswerInfo(c.failReason, c.answer);
        EXPECT_EQ(Edit("Edit_CustomPhoneFields")->text(), QString::fromLatin1(c.fields));
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
        if (!c.failReason.isEmpty()) {
            EXPECT_EQ(mPage->StateText(), c.failReason);
        }
    }
    // The last case was a failure, so "kept" is what the settings hold at the end.
    EXPECT_EQ(
        Text(mPage->DatasourceSettings()),
        QStringLiteral(R"({"TenantApiGuid":"t","UserApiGuid":"u","Domain":"d","CustomPhoneFields":"kept"})"));
}

// The domain list is asked for while the page initialises; once it arrives the stored domain is
// selected, and an empty or unknown one falls back to index 0.
TEST_F(PageFixture, BrightpearlAsksForItsDomainsAndSelectsTheStoredOne) {
    struct Case {
        const char* stored;
        int selected;
    };
    const Case cases[] = {{"", 0}, {"euw1", 0}, {"use1", 2}, {"gone", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Cleared before Open so the count covers only this page's initial request.
        mRequests.clear();
        Open("Brightpearl");
        ASSERT_EQ(mRequests.size(), 1) << "asked as soon as the page is initialised";
        EXPECT_TRUE(mRequests[0].startsWith(QStringLiteral("Domains ")));
        mPage->SetDatasourceSettings(
            Bag({{"AppReference", "ref"}, {"AppToken", "tok"}, {"Account", "acc"}, {"Domain", c.stored}}));
        // Not ready while the list of domains is missing, even with all inputs filled.
        EXPECT_FALSE(mPage->ReadyToProceed());
        AnswerInfo(QString(), R"({"Result":["euw1","usw1","use1"]})");
        EXPECT_EQ(Child<QComboBox>("ComboBox_Domain")->currentIndex(), c.selected);
        EXPECT_TRUE(mPage->ReadyToProceed());
    }
    // The last case stored "gone", which fell back to the first domain, "euw1".
    EXPECT_EQ(Edit("Edit_Token")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Text(mPage->DatasourceSettings()),
              QStringLiteral(R"({"AppReference":"ref","AppToken":"tok","Account":"acc","Domain":"euw1"})"));

    // No list: not ready, and showing the page again asks once more.
    mRequests.clear();
    Open("Brightpearl");
    Type("Edit_Reference", "ref");
    Type("Edit_Token", "tok");
    Type("Edit_Account", "acc");
    AnswerInfo(QStringLiteral("Failed to send message to the Caller Lookup Service"), nullptr);
    EXPECT_FALSE(mPage->ReadyToProceed());
    // Showing the page again after a failed list sends one new request; a second call finds it
    // outstanding and sends none, so the count stays at 2.
    mPage->InitializeFocus();
    EXPECT_EQ(mRequests.size(), 2);
    mPage->InitializeFocus();
    EXPECT_EQ(mRequests.size(), 2) << "not again while the request is outstanding";
}

} // namespace
