// The catalogue of predefined scripts on fixture folders, and the call-field test values dialog.
#include "QtPrinters.h"
#include "Unit_CallFieldValuesForm.h"
#include "Unit_ScriptManager.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Checks how TScriptManager builds its catalogue from a folder of script files, and how
// TCallFieldValuesForm lays out and labels its call-field rows. The catalogue tests write fixture
// files into a QTemporaryDir, call ReadScripts with a language id, and then read keys by index and
// availability records by key. The form tests set the visible fields or a translation hook first,
// and then inspect child widgets by object name. Write opens the file for writing and stores the
// bytes. Its ASSERT_TRUE only returns from Write itself, so a failed open shows up as a test
// failure while the calling test runs on.
void Write(const QTemporaryDir& aFolder, const QString& aName, const QByteArray& aText) {
    QFile file(aFolder.filePath(aName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aText);
}

// One script meant to reach every branch of the reader. The header has a default and a translation
// for language 19. The subheader has only a translation for language 7. The availability block
// repeats unlinkedscript, mixes one known required type with two it does not keep, and has an
// element the reader skips. Read with 19, the caption is the translated header plus the default
// subheader.
const QByteArray kCrm = R"(<?xml version="1.0"?>
<script>
  <header><default>CRM</default><translation language="19">CRM-pakket</translation></header>
  <subheader><default>Open the contact</default><translation language="7">Kontakt</translation></subheader>
  <availability>
    <unlinkedscript>no</unlinkedscript>
    <unlinkedscript>Active</unlinkedscript>
    <requiredfield>Phone</requiredfield>
    <optionalfield>Name</optionalfield>
    <requiredtype>email</requiredtype>
    <requiredtype>Custom field</requiredtype>
    <requiredtype>no such type</requiredtype>
    <other>ignored</other>
  </availability>
</script>
)";

} // namespace

// Each fixture entry covers one rule: an upper-case ending, a name starting with a dot, a file
// with only a subheader, an empty script, the value "on", truncated XML, another root element,
// another ending, and a folder whose name ends in .xml.
TEST(ScriptCatalogue, ReadsKeysCaptionsAndAvailabilityInNameOrder) {
    QTemporaryDir folder;
    Write(folder, QStringLiteral("crm.xml"), kCrm);
    Write(folder, QStringLiteral("Upper.XML"), "<script><header><default>Up</default></header></script>");
    Write(folder, QStringLiteral(".hidden.xml"),
          "<script><subheader><default>Sub only</default></subheader></script>");
    Write(folder, QStringLiteral("bare.xml"), "<script/>");
    Write(folder, QStringLiteral("on.xml"),
          "<script><availability><unlinkedscript>on</unlinkedscript></availability></script>");
    Write(folder, QStringLiteral("broken.xml"), "<script><header><default>x</default>");
    Write(folder, QStringLiteral("other.xml"), "<preset><header><default>x</default></header></preset>");
    Write(folder, QStringLiteral("notes.txt"), "<script/>");
    QDir(folder.path()).mkdir(QStringLiteral("sub.xml"));

    TScriptManager catalogue;
    catalogue.ReadScripts(folder.path(), 19);
    QStringList keys;
    // Keys are read through the index API so the test sees the catalogue's own order. The expected
    // list puts '.' before 'U' and 'U' before lower-case letters, which is a case-sensitive sort
    // by character.
    for (int i = 0; i < catalogue.ScriptCount(); ++i)
        keys << catalogue.GetScriptFilename(i);
    // Malformed, other document elements, other endings and folders are left out; "X.XML" keeps its
    // ending in the key.
    EXPECT_EQ(keys, QStringList({".hidden", "Upper.XML", "bare", "crm", "on"}));
    // Index -1 and index 5 are both outside the five entries, and each gives an empty string
    // instead of failing.
    EXPECT_EQ(catalogue.GetScriptFilename(-1), QString());
    EXPECT_EQ(catalogue.GetScriptFilename(5), QString());

    // The key is asked for as "CRM", but the file is crm.xml, so lookup by key ignores case.
    const TScriptAvailabilityRecord crm = catalogue.GetScriptAvailabilityRecord(QStringLiteral("CRM"));
    EXPECT_EQ(crm.Caption, QStringLiteral("CRM-pakket - Open the contact"))
        << "Dutch header, default subheader";
    // The first unlinkedscript says "no" and the second says "Active". The expected true shows
    // that the later element replaces the earlier one.
    EXPECT_TRUE(crm.UnlinkedScript) << "the later element wins, and Active is true";
    EXPECT_EQ(crm.RequiredRecognitionFields, QStringList({"Phone"}));
    EXPECT_EQ(crm.OptionalRecognitionFields, QStringList({"Name"}));
    // Only the email type survives: "Custom field" and "no such type" leave nothing in the list.
    ASSERT_EQ(crm.RequiredRecognitionTypes.size(), 1u);
    EXPECT_EQ(crm.RequiredRecognitionTypes[0], eVoxidra2014CommunicationDatasourceFieldTypeEmail);

    // "upper.xml" finds the key "Upper.XML". Lookup ignores case here too, including the kept
    // ending.
    EXPECT_EQ(catalogue.GetScriptAvailabilityRecord(QStringLiteral("upper.xml")).Caption,
              QStringLiteral("Up"));
    // With no header, the caption is the subheader alone, with no " - " separator.
    EXPECT_EQ(catalogue.GetScriptAvailabilityRecord(QStringLiteral(".hidden")).Caption,
              QStringLiteral("Sub only"));
    EXPECT_EQ(catalogue.GetScriptAvailabilityRecord(QStringLiteral("bare")).Caption, QString());
    EXPECT_FALSE(catalogue.GetScriptAvailabilityRecord(QStringLiteral("on")).UnlinkedScript)
        << "\"on\" is false";
    // An unknown key gives a record with an empty caption, false UnlinkedScript and no required
    // fields.
    const TScriptAvailabilityRecord missing = catalogue.GetScriptAvailabilityRecord(QStringLiteral("nope"));
    EXPECT_TRUE(missing.Caption.isEmpty() && !missing.UnlinkedScript &&
                missing.RequiredRecognitionFields.isEmpty());

    // English texts, and a re-read drops what was removed.
    QFile::remove(folder.filePath(QStringLiteral("bare.xml")));
    // Re-reading with language 9, which matches neither translation, gives the default texts. The
    // count of 4 shows that ReadScripts replaces the list and does not append to it.
    catalogue.ReadScripts(folder.path(), 9);
    EXPECT_EQ(catalogue.ScriptCount(), 4);
    EXPECT_EQ(catalogue.GetScriptAvailabilityRecord(QStringLiteral("crm")).Caption,
              QStringLiteral("CRM - Open the contact"));
    // A folder that does not exist empties the catalogue.
    catalogue.ReadScripts(folder.filePath(QStringLiteral("missing")), 9);
    EXPECT_EQ(catalogue.ScriptCount(), 0);
}

// A dangling symbolic link shows up in the folder listing but cannot be opened. Only the ordinary
// file should end up in the catalogue.
TEST(ScriptCatalogue, FileGoneBeforeItIsReadIsSkipped) {
    QTemporaryDir folder;
    Write(folder, QStringLiteral("kept.xml"), "<script/>");
    // Listed (a link is a system entry), but there is nothing to read behind it.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("gone-target.xml")),
                            folder.filePath(QStringLiteral("gone.xml"))));
    TScriptManager catalogue;
    catalogue.ReadScripts(folder.path(), 9);
    ASSERT_EQ(catalogue.ScriptCount(), 1);
    EXPECT_EQ(catalogue.GetScriptFilename(0), QStringLiteral("kept"));
}

// The form is 508 wide. Its height follows the number of visible rows: 1 row gives 78, 2 rows give
// 105, and 7 rows give 240, which is 51 plus 27 per row.
TEST(CallFieldValuesForm, RowsAndHeightFollowTheChosenFields) {
    struct Case {
        std::array<bool, 7> shown;
        int height;
        std::vector<TCallFieldValuesForm::TRow> rows;
    };
    using F = TCallFieldValuesForm;
    // Each case lists the visible flags in the same order as the names array below, together with
    // the rows expected in that order.
    const Case cases[] = {
        {{false, false, false, false, false, false, true}, 78, {F::eCallRecordingId}},
        {{true, true, true, true, true, true, true},
         240,
         {F::eCallerNumber, F::eCallerNumberName, F::eDeviceNumber, F::eDeviceNumberName, F::eDdiNumber,
          F::eDdiNumberName, F::eCallRecordingId}},
        {{true, false, false, false, true, false, false}, 105, {F::eCallerNumber, F::eDdiNumber}},
    };
    for (const Case& c : cases) {
        TCallFieldValuesForm form;
        // SetVisibleFields takes seven flags, one per row, in the order of the names array.
        form.SetVisibleFields(c.shown[0], c.shown[1], c.shown[2], c.shown[3], c.shown[4], c.shown[5],
                              c.shown[6]);
        EXPECT_EQ(form.height(), c.height);
        EXPECT_EQ(form.width(), 508);
        // The form is never shown, so isVisibleTo(&form) is used instead of isVisible() to tell
        // hidden edits from shown ones.
        const QList<QLineEdit*> edits = form.findChildren<QLineEdit*>();
        int shown = 0;
        for (QLineEdit* edit : edits)
            shown += edit->isVisibleTo(&form) ? 1 : 0;
        EXPECT_EQ(shown, static_cast<int>(c.rows.size()));
        const char* names[] = {"CallerNumber", "CallerNumberName", "DeviceNumber",   "DeviceNumberName",
                               "DdiNumber",    "DdiNumberName",    "CallRecordingId"};
        // Rows start at y 12 and step by 27. Each label sits at x 8, and its edit sits at x 120, 3
        // pixels higher, and is 382 wide. For the second row of the last case, the label is at (8,
        // 39) and the edit at (120, 36).
        int top = 12;
        for (const auto row : c.rows) {
            const QString name = QString::fromLatin1(names[row]);
            const auto* label = form.findChild<QLabel*>(QStringLiteral("Label_") + name);
            const auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit_") + name);
            ASSERT_TRUE(label && edit) << qPrintable(name);
            EXPECT_EQ(label->pos(), QPoint(8, top)) << qPrintable(name);
            EXPECT_EQ(edit->geometry().topLeft(), QPoint(120, top - 3)) << qPrintable(name);
            EXPECT_EQ(edit->width(), 382);
            top += 27;
        }
    }
}

TEST(CallFieldValuesForm, EachLabelNamesTheFieldOfItsOwnEditAlsoInDutch) {
    const std::map<QString, QString> dutch = {{"Caller number", "Nummer beller"},
                                              {"Caller name", "Naam beller"},
                                              {"Device number", "Toestelnummer"},
                                              {"Device name", "Toestelnaam"},
                                              {"Ddi number", "Ddi-nummer"},
                                              {"Ddi name", "Ddi-naam"},
                                              {"CallRecordingId", "Gespreksopname-id"}};
    TCallFieldValuesForm form;
    // The translation hook is set before Initialize so that the labels are built with the
    // translated text. Texts not in the map pass through unchanged.
    form.SetOnTranslate([&dutch](const QString& aText) {
        const auto found = dutch.find(aText);
        return found == dutch.end() ? aText : found->second;
    });
    form.Initialize();
    struct Case {
        const char* edit;
        const char* label;
        QString text;
        std::function<void(TCallFieldValuesForm&, const QString&)> set;
        std::function<QString(const TCallFieldValuesForm&)> get;
    };
    // The cases are out of row order, so a label found in the wrong row still fails its own text
    // and buddy checks.
    const Case cases[] = {
        {"Edit_DeviceNumber", "Label_DeviceNumber", "Toestelnummer", &TCallFieldValuesForm::SetDeviceNumber,
         &TCallFieldValuesForm::DeviceNumber},
        {"Edit_DeviceNumberName", "Label_DeviceNumberName", "Toestelnaam",
         &TCallFieldValuesForm::SetDeviceNumberName, &TCallFieldValuesForm::DeviceNumberName},
        {"Edit_DdiNumber", "Label_DdiNumber", "Ddi-nummer", &TCallFieldValuesForm::SetDdiNumber,
         &TCallFieldValuesForm::DdiNumber},
        {"Edit_DdiNumberName", "Label_DdiNumberName", "Ddi-naam", &TCallFieldValuesForm::SetDdiNumberName,
         &TCallFieldValuesForm::DdiNumberName},
        {"Edit_CallerNumber", "Label_CallerNumber", "Nummer beller", &TCallFieldValuesForm::SetCallerNumber,
         &TCallFieldValuesForm::CallerNumber},
        {"Edit_CallerNumberName", "Label_CallerNumberName", "Naam beller",
         &TCallFieldValuesForm::SetCallerNumberName, &TCallFieldValuesForm::CallerNumberName},
        {"Edit_CallRecordingId", "Label_CallRecordingId", "Gespreksopname-id",
         &TCallFieldValuesForm::SetCallRecordingId, &TCallFieldValuesForm::CallRecordingId},
    };
    for (const Case& c : cases) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(c.label));
        auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(c.edit));
        ASSERT_TRUE(label && edit) << c.edit;
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->buddy(), edit);
        // A label stands 3 pixels below the top of its own edit, so a label placed beside another
        // row's edit fails here.
        EXPECT_EQ(label->y(), edit->y() + 3) << "the label stands beside its own edit";
        // Writing through each setter and reading back through the matching getter shows that each
        // accessor pair reaches its own edit.
        c.set(form, QStringLiteral("v-") + QString::fromLatin1(c.edit));
        EXPECT_EQ(edit->text(), QStringLiteral("v-") + QString::fromLatin1(c.edit));
        EXPECT_EQ(c.get(form), edit->text());
    }
    // The window title is not in the map, so it stays in English.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Enter the call field values to test the script with"));
}
