/*
 * Tests how the program matches things up after the answer to a create request was lost.
 * FindRecordOfCreate picks, from a listing of records, the one a create made, and
 * CreateLooksForUnconfirmed decides whether a new create first looks for a lost one. SupportCreate
 * builds a typical create and RecordOf turns a create into the record a listing would show for it.
 * CloudOnlyCreate clears the computer and user name and gives the create an identity, and
 * UnlinkedScriptsCreate builds a scripts-only create with a fixed guid. Each case builds its
 * create and listing afresh, so cases share no state.
 */
#include "Unit_LostCreate.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TCreate = TVoxidra2014CommunicationCommandIntegrationCreateRecord;
using TRecord = TVoxidra2014CommunicationEventReplicatorInfoRecord;

// A create of "Support" on this computer with one field and one script, and the record the cloud lists
// for it.
TCreate SupportCreate() {
    TCreate create;
    create.UserGuid = QStringLiteral("U1");
    create.TenantGuid = QStringLiteral("T1");
    create.ComputerName = QStringLiteral("PC-07");
    create.WindowsUserName = QStringLiteral("jan");
    // RecordOf copies these values, so a record built from this create matches it field by field
    // until a case changes one.
    auto& settings = create.IntegrationSettings;
    settings.ApplicationName = QStringLiteral("Support");
    settings.DatasourceType = QStringLiteral("Text");
    settings.NotificationTemplate.Header = QStringLiteral("$(Name)");
    settings.NotificationTemplate.Body = {QStringLiteral("$(Phone)")};
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QStringLiteral("Name");
    field.Identifier = QStringLiteral("name");
    settings.DatasourceFields = {field};
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Open the customer");
    // The script wizard stamps a script with the moment it is made (a day count in UTC).
    script.LastModified = 46372.5;
    settings.Scripts = {script};
    return create;
}

// Copies what the create sent, plus its computer and user name, into a listed record with the
// given id. UserGuid and TenantGuid are not copied.
TRecord RecordOf(const TCreate& aCreate, const QString& aId) {
    TRecord record;
    record.ReplicatorId = aId;
    const auto& sent = aCreate.IntegrationSettings;
    record.ApplicationName = sent.ApplicationName;
    record.DatasourceType = sent.DatasourceType;
    record.NotificationTemplate = sent.NotificationTemplate;
    record.DatasourceFields = sent.DatasourceFields;
    record.Scripts = sent.Scripts;
    record.WizardSettings = sent.WizardSettings;
    record.CreatorComputerName = aCreate.ComputerName;
    record.CreatorWindowsUserName = aCreate.WindowsUserName;
    return record;
}

// A create of a type the cloud alone reads: no computer, no user name, an identity of its own.
TCreate CloudOnlyCreate() {
    TCreate create = SupportCreate();
    create.ComputerName.clear();
    create.WindowsUserName.clear();
    // The identity is given after the computer and user name are cleared. The cases below expect
    // two creates built this way to be told apart.
    GiveCreateIdentity(create);
    return create;
}

TCreate UnlinkedScriptsCreate() {
    // A create with the guid DefaultScripts and one script; apart from the computer name it sets
    // no application, user or tenant.
    TCreate create;
    create.IntegrationSettings.IntegrationGuid = QStringLiteral("DefaultScripts");
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Web search");
    create.IntegrationSettings.Scripts = {script};
    create.ComputerName = QStringLiteral("PC-07");
    return create;
}

// The list after a create whose answer was lost, against what was sent: which listed record, if any,
// is the one the create made.
TEST(LostCreate, TheListedRecordOfACreateIsRecognisedByWhatWasSent) {
    struct TCase {
        const char* mName;
        std::function<TCreate()> mCreate;
        std::function<TVoxidra2014CommunicationEventReplicatorInfoArray(const TCreate&)> mList;
        QStringList mListedBefore;
        QString mFound;
    };
    const auto support = [] { return SupportCreate(); };
    // mListedBefore holds ids that were listed before the create went out and so can never be its
    // record. mFound is the expected id, or a null QString when no record matches.
    const TCase cases[] = {
        {"stored as sent",
         support,
         [](const TCreate& c) {
             return TVoxidra2014CommunicationEventReplicatorInfoArray{RecordOf(c, QStringLiteral("N1"))};
         },
         {},
         QStringLiteral("N1")},
        {"not stored",
         support,
         [](const TCreate&) { return TVoxidra2014CommunicationEventReplicatorInfoArray{}; },
         {},
         QString()},
        {"the same name made on another computer",
         support,
         [](const TCreate& c) {
             TRecord other = RecordOf(c, QStringLiteral("N2"));
             // Same content, made on PC-08: a record of another computer.
             other.CreatorComputerName = QStringLiteral("PC-08");
             return TVoxidra2014CommunicationEventReplicatorInfoArray{other};
         },
         {},
         QString()},
        {"a look-alike listed before the create went out, beside the new one",
         support,
         [](const TCreate& c) {
             return TVoxidra2014CommunicationEventReplicatorInfoArray{RecordOf(c, QStringLiteral("OLD")),
                                                                      RecordOf(c, QStringLiteral("N1"))};
         },
         {QStringLiteral("OLD")},
         QStringLiteral("N1")},
        {"only a look-alike listed before",
         support,
         [](const TCreate& c) {
             return TVoxidra2014CommunicationEventReplicatorInfoArray{RecordOf(c, QStringLiteral("OLD"))};
         },
         {QStringLiteral("OLD")},
         QString()},
        {"a renamed script",
         support,
         [](const TCreate& c) {
             // A different script name, field identifier or template line each make the record
             // someone else's, as these three cases show.
             TRecord renamed = RecordOf(c, QStringLiteral("N1"));
             renamed.Scripts[0].Name = QStringLiteral("Open the invoice");
             return TVoxidra2014CommunicationEventReplicatorInfoArray{renamed};
         },
         {},
         QString()},
        {"another field identifier",
         support,
         [](const TCreate& c) {
             TRecord other = RecordOf(c, QStringLiteral("N1"));
             other.DatasourceFields[0].Identifier = QStringLiteral("fullname");
             return TVoxidra2014CommunicationEventReplicatorInfoArray{other};
         },
         {},
         QString()},
        {"another template line",
         support,
         [](const TCreate& c) {
             TRecord other = RecordOf(c, QStringLiteral("N1"));
             other.NotificationTemplate.Body = {QStringLiteral("$(Mobile)")};
             return TVoxidra2014CommunicationEventReplicatorInfoArray{other};
         },
         {},
         QString()},
        {"the unlinked scripts by their id",
         [] { return UnlinkedScriptsCreate(); },
         [](const TCreate&) {
             // The scripts record is found by its id alone; none of the create's content is copied
             // into it.
             TRecord scripts;
             scripts.ReplicatorId = QStringLiteral("DefaultScripts");
             return TVoxidra2014CommunicationEventReplicatorInfoArray{scripts};
         },
         {},
         QStringLiteral("DefaultScripts")},
        {"an integration is never the unlinked scripts' record",
         [] { return UnlinkedScriptsCreate(); },
         [](const TCreate&) {
             return TVoxidra2014CommunicationEventReplicatorInfoArray{
                 RecordOf(SupportCreate(), QStringLiteral("N1"))};
         },
         {},
         QString()},
        {"the unlinked scripts are never an integration's record",
         support,
         [](const TCreate& c) {
             // A record with the Support content but the DefaultScripts id is not taken for the
             // integration.
             TRecord scripts = RecordOf(c, QStringLiteral("DefaultScripts"));
             return TVoxidra2014CommunicationEventReplicatorInfoArray{scripts};
         },
         {},
         QString()},
        {"a cloud-only type names no computer: its own record, by its identity",
         [] { return CloudOnlyCreate(); },
         [](const TCreate& c) {
             return TVoxidra2014CommunicationEventReplicatorInfoArray{RecordOf(c, QStringLiteral("N1"))};
         },
         {},
         QStringLiteral("N1")},
        {"a cloud-only type: another user's identical record made at the same moment",
         [] { return CloudOnlyCreate(); },
         [](const TCreate&) {
             // A second CloudOnlyCreate carries another identity, so its otherwise identical
             // record is not this create's.
             return TVoxidra2014CommunicationEventReplicatorInfoArray{
                 RecordOf(CloudOnlyCreate(), QStringLiteral("THEIRS"))};
         },
         {},
         QString()},
        {"a cloud-only type: its own record beside another user's",
         [] { return CloudOnlyCreate(); },
         [](const TCreate& c) {
             return TVoxidra2014CommunicationEventReplicatorInfoArray{
                 RecordOf(CloudOnlyCreate(), QStringLiteral("THEIRS")), RecordOf(c, QStringLiteral("N1"))};
         },
         {},
         QStringLiteral("N1")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // A fresh unconfirmed create for each case; mList receives the same create, so the listing
        // can be built from it.
        TUnconfirmedCreate unconfirmed;
        unconfirmed.mCreate = c.mCreate();
        unconfirmed.mListedBefore = c.mListedBefore;
        EXPECT_EQ(FindRecordOfCreate(c.mList(unconfirmed.mCreate), unconfirmed), c.mFound);
    }
}

// Which new create looks for a lost one before it goes out: only one of the same kind, from the wizard
// that made the lost one or asking for the same.
TEST(LostCreate, OnlyACreateOfTheSameKindFromTheSameWizardOrWithTheSameContentLooksForIt) {
    TUnconfirmedCreate unconfirmed;
    unconfirmed.mCreate = SupportCreate();
    // The lost create came from source 1. cloudOnly is a second lost create, of the cloud-only
    // kind, used for the cases whose create names no computer.
    unconfirmed.mSource = 1;
    TUnconfirmedCreate cloudOnly;
    cloudOnly.mCreate = CloudOnlyCreate();
    cloudOnly.mSource = 1;
    TCreate changed = SupportCreate();
    changed.IntegrationSettings.ApplicationName = QStringLiteral("Sales");
    TCreate scriptMadeLater = SupportCreate();
    // One minute as a day count is 1/1440 of a day, so only the script's stamp differs from
    // SupportCreate.
    scriptMadeLater.IntegrationSettings.Scripts[0].LastModified = 46372.5 + 1.0 / 1440;
    TCreate otherScriptMadeLater = scriptMadeLater;
    otherScriptMadeLater.IntegrationSettings.Scripts[0].WebPage =
        QStringLiteral("https://crm.example/$(Name)");
    struct TCase {
        const char* mName;
        TCreate mCreate;
        int mSource;
        bool mLooks;
    };
    // From the same source a create looks whatever its content. From another source it looks only
    // when the content matches, a later script stamp aside. The unlinked scripts never look for an
    // integration's lost create.
    const TCase cases[] = {
        {"the same wizard again", SupportCreate(), 1, true},
        {"the same wizard, changed since", changed, 1, true},
        {"a new wizard asking for the same", SupportCreate(), 2, true},
        {"a new wizard asking for something else", changed, 2, false},
        {"a new wizard asking for the same, its script made a minute later", scriptMadeLater, 2, true},
        {"a new wizard asking for another script made a minute later", otherScriptMadeLater, 2, false},
        {"the unlinked scripts from the same wizard", UnlinkedScriptsCreate(), 1, false},
        {"a new wizard asking for the same of a cloud-only type", CloudOnlyCreate(), 2, true},
        {"the unlinked scripts from a script wizard", UnlinkedScriptsCreate(), 2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Creates without a computer, other than the unlinked scripts, are matched against the
        // cloud-only lost create.
        const bool cloudOnlyCase = c.mCreate.ComputerName.isEmpty() && !IsUnlinkedScriptsCreate(c.mCreate);
        EXPECT_EQ(CreateLooksForUnconfirmed(cloudOnlyCase ? cloudOnly : unconfirmed, c.mCreate, c.mSource),
                  c.mLooks);
    }
    // And the other way round: a lost create of the unlinked scripts is no integration's.
    TUnconfirmedCreate scripts;
    scripts.mCreate = UnlinkedScriptsCreate();
    scripts.mSource = 1;
    // An integration create does not look for a lost scripts create even from source 1, while
    // another scripts create looks for it even from source 3.
    EXPECT_FALSE(CreateLooksForUnconfirmed(scripts, SupportCreate(), 1));
    EXPECT_TRUE(CreateLooksForUnconfirmed(scripts, UnlinkedScriptsCreate(), 3));
}

} // namespace
