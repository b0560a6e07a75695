/*
 * Checks how application preset XML files are read into a configuration record, and how a folder
 * of presets is listed and searched by name. Each test writes its files into a TPresetFolder. It
 * then calls ReadApplicationPresetFile, ListApplicationPresets, FindApplicationPresetFile or
 * PresetNameFromXmlFileSetting and compares the result field by field. The cases fix which
 * elements count and which are dropped, how letter case is treated, and when a whole file is
 * refused.
 */
#include "Unit_ApplicationPresets.h"
#include "WizardTestFolder.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given datasource elements in an XML declaration and an application root element, the
// only root the reader accepts here; Preset("") gives an application without datasources.
QByteArray Preset(const char* aDatasources) {
    return QByteArray("<?xml version=\"1.0\"?>\n<application>") + aDatasources + "</application>";
}

TEST(ApplicationPresets, ReadsEveryPartOfADataSource) {
    TPresetFolder folder;
    const QString file = folder.Write(QStringLiteral("demo crm.xml"), Preset(R"(
      <datasource>
        <id>Cloud</id>
        <description>plain text is not a localized text</description>
        <type>hubspot simple</type>
        <basesetting><identifier>Region</identifier><value>eu</value></basesetting>
        <basesetting><identifier>Region</identifier><value>us</value></basesetting>
        <basesetting><identifier>Empty</identifier><value></value></basesetting>
        <fieldtype><value>phone NUMBER</value><fieldname>Tel</fieldname><fieldname>Mobile</fieldname></fieldtype>
        <fieldtype><value>Shoe size</value><fieldname>Size</fieldname></fieldtype>
        <skipstep>datasourceoptions</skipstep>
        <skipstep>DatasourceOptions</skipstep>
        <skipstep>nosuchstep</skipstep>
        <script><filename>a.xml</filename></script>
        <script><initialstate>Disabled</initialstate><filename>b.xml</filename></script>
        <script><initialstate>disabled</initialstate><filename>c.xml</filename><primary>yes</primary></script>
        <script><initialstate>opened</initialstate><filename>d.xml</filename></script>
        <script><initialstate>openedkeys</initialstate><filename>e.xml</filename><primary>Active</primary></script>
        <script><initialstate>enabled</initialstate></script>
        <stepheader><steptype>datasourcesettings</steptype><header><default>Connect</default></header></stepheader>
        <stepheader><steptype>unknown</steptype><header><default>Lost</default></header></stepheader>
        <stepheader><steptype>scripts</steptype></stepheader>
        <stepheader><steptype>scripts</steptype><header></header></stepheader>
        <stepsubheader><steptype>datasourceinformation</steptype><subheader><default>Sub</default></subheader></stepsubheader>
        <clientnotification>
          <requiredfield>Name</requiredfield>
          <line><recognitionfield>Name</recognitionfield><text><default> calls on </default></text><callfield>Ddi name</callfield></line>
          <line><unknown>x</unknown></line>
          <line><text><default>Company</default></text></line>
        </clientnotification>
        <other>ignored</other>
      </datasource>
      <notadatasource/>
      <datasource><id>Second</id><type>none</type></datasource>)"));

    TVoxidra2014ConfigurationApplicationRecord record;
    // The display name comes from the second argument, not from the file name on disk; 9 is the
    // language, and this file has no translation elements.
    ASSERT_TRUE(ReadApplicationPresetFile(file, QStringLiteral("demo crm"), 9, record));
    EXPECT_EQ(record.DisplayName, QStringLiteral("demo crm"));
    // Elements other than datasource, such as notadatasource and the unknown other inside the
    // first one, are skipped, so exactly two datasources remain.
    ASSERT_EQ(record.Datasources.size(), 2u);
    const auto& d = record.Datasources[0];
    EXPECT_EQ(d.Id, QStringLiteral("Cloud"));
    // A description is read as a localized text with default or translation children; bare text
    // inside it gives an empty string.
    EXPECT_EQ(d.Description, QString());
    EXPECT_EQ(d.DatasourceType, QStringLiteral("hubspot simple"));
    // Base settings are keyed by identifier: the second Region replaces the first, and the setting
    // with an empty value is not kept, which leaves one.
    ASSERT_EQ(d.BaseSettings.size(), 1u);
    EXPECT_EQ(VariantValueToText(GetIdentifierValue(d.BaseSettings, QStringLiteral("Region"), QString())),
              QStringLiteral("us"));
    // Field type values match the type captions ignoring letter case, so phone NUMBER is the phone
    // number type; Shoe size names no type, and its field names land under custom field.
    EXPECT_EQ(d.FieldTypes[eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber],
              (QStringList{QStringLiteral("Tel"), QStringLiteral("Mobile")}));
    EXPECT_EQ(d.FieldTypes[eVoxidra2014CommunicationDatasourceFieldTypeCustomField],
              QStringList{QStringLiteral("Size")});
    // Skip steps match step names ignoring letter case; the repeat in other case is stored once
    // and the unknown name is dropped.
    EXPECT_EQ(d.SkipSteps,
              std::vector<TVoxidra2014ConfigurationStepEnum>{eVoxidra2014ConfigurationStepDatasourceOptions});
    // A script without a filename is dropped. The initial state Disabled, in any letter case, puts
    // a script in the disabled list; no state, opened and openedkeys keep it enabled.
    EXPECT_EQ(d.EnabledScripts, (QStringList{"a.xml", "b.xml", "d.xml", "e.xml"}));
    EXPECT_EQ(d.DisabledScripts, QStringList{"c.xml"});
    // Both c.xml and e.xml carry a primary element; e.xml is the later one and the enabled one,
    // and it is the primary script.
    EXPECT_EQ(d.PrimaryScript, QStringLiteral("e.xml"));
    // opened and openedkeys both set the open script, and e.xml comes after d.xml; openedkeys also
    // sets OpenScriptKeys.
    EXPECT_EQ(d.OpenScript, QStringLiteral("e.xml"));
    EXPECT_TRUE(d.OpenScriptKeys);
    // A step header needs a known step type and a header with a default text, so the unknown step
    // and both scripts entries are left out.
    ASSERT_EQ(d.StepHeaders.size(), 1u);
    EXPECT_EQ(d.StepHeaders[0].Step, eVoxidra2014ConfigurationStepDatasourceSettings);
    EXPECT_EQ(d.StepHeaders[0].Header, QStringLiteral("Connect"));
    ASSERT_EQ(d.StepSubHeaders.size(), 1u);
    EXPECT_EQ(d.StepSubHeaders[0].Header, QStringLiteral("Sub"));
    // Each notification line joins its parts in order: a recognition field becomes $(name), a call
    // field #(name) and a text its default. A line with no known part is dropped.
    EXPECT_EQ(d.DefaultClientNotificationRequiredFields, QStringList{QStringLiteral("Name")});
    // Element texts are trimmed, as the Windows version read them: blanks around a part are lost.
    EXPECT_EQ(d.DefaultClientNotification,
              (QStringList{QStringLiteral("$(Name)calls on#(Ddi name)"), QStringLiteral("Company")}));
    EXPECT_EQ(record.Datasources[1].Id, QStringLiteral("Second"));
    EXPECT_EQ(record.Datasources[1].DatasourceType, QStringLiteral("none"));
}

TEST(ApplicationPresets, LocalizedTextsFollowTheLanguage) {
    TPresetFolder folder;
    const QString file = folder.Write(QStringLiteral("p.xml"), Preset(R"(
      <datasource><id>x</id><description>
        <default>first</default>
        <translation language="7">Zeven</translation>
        <default>Connect to the CRM</default>
        <translation language="19">Verbind met het CRM</translation>
        <translation language="19">Second Dutch</translation>
        <default>after the translation</default>
      </description></datasource>)"));
    struct TCase {
        uint16_t mLanguage;
        const char* mExpected;
    };
    // Language 19 takes the first of its two translations, not the later duplicate. Language 9 has
    // no translation in the file, so the last default text is used, not the first.
    for (const TCase& c : {TCase{19, "Verbind met het CRM"}, TCase{9, "after the translation"}}) {
        TVoxidra2014ConfigurationApplicationRecord record;
        ASSERT_TRUE(ReadApplicationPresetFile(file, QStringLiteral("p"), c.mLanguage, record));
        EXPECT_EQ(record.Datasources.at(0).Description, QString::fromUtf8(c.mExpected)) << c.mLanguage;
    }
}

TEST(ApplicationPresets, UnreadableFilesAreRefused) {
    TPresetFolder folder;
    // Each case must make the whole read fail, not just drop a part: a field type without its
    // value, a root other than application, an unclosed document and bytes that are not XML.
    const struct {
        const char* mName;
        QByteArray mContent;
    } cases[] = {
        {"a field type without its value",
         Preset("<datasource><fieldtype><fieldname>Tel</fieldname></fieldtype></datasource>")},
        {"another top element", "<preset><datasource/></preset>"},
        {"a broken document", "<application><datasource><id>x</id>"},
        {"not XML at all", "\x89PNG"},
    };
    for (const auto& c : cases) {
        // Every case writes the same file name with truncation, so only the current case's content
        // is on disk.
        const QString file = folder.Write(QStringLiteral("bad.xml"), c.mContent);
        TVoxidra2014ConfigurationApplicationRecord record;
        EXPECT_FALSE(ReadApplicationPresetFile(file, QStringLiteral("bad"), 9, record)) << c.mName;
    }
    TVoxidra2014ConfigurationApplicationRecord record;
    // A file that does not exist is refused in the same way as an unreadable one.
    EXPECT_FALSE(ReadApplicationPresetFile(folder.Path() + QStringLiteral("/missing.xml"),
                                           QStringLiteral("m"), 9, record));
}

TEST(ApplicationPresets, ListingSkipsRetiredPresetsAndMergesLetterCase) {
    TPresetFolder folder;
    folder.Write(QStringLiteral("zeta.xml"), Preset(""));
    folder.Write(QStringLiteral("Alpha.xml"), Preset(""));
    folder.Write(QStringLiteral("alpha.xml"), Preset(""));
    folder.WriteIcon(QStringLiteral("alpha.png"), Qt::red);
    folder.Write(QStringLiteral("beta.xml.xml"), Preset(""));
    folder.Write(QStringLiteral("Old CRM.xml"), Preset(""));
    folder.Write(QStringLiteral("retired two.xml"), Preset(""));
    folder.Write(QStringLiteral("kept.xml"), Preset(""));
    folder.Write(QStringLiteral("notes.txt"), "x");
    QDir(folder.Path()).mkdir(QStringLiteral("folder.xml"));
    // Lines in deprecated.bak are trimmed and compared ignoring letter case, with or without their
    // .xml endings. Lines starting with # are skipped, so kept.xml stays listed.
    folder.Write(QStringLiteral("deprecated.bak"),
                 "# retired presets\n\n   old crm.XML.xml  \nRETIRED TWO\n#kept\n");

    // Only .xml files are listed, so the .txt, the .bak and the folder named folder.xml are passed
    // over. Names lose their .xml endings and get a capital first letter: beta.xml.xml lists as
    // Beta. Names equal apart from case merge into one entry.
    const auto presets = ListApplicationPresets(folder.Path());
    QStringList names;
    for (const auto& preset : presets)
        names << preset.mName;
    // "Alpha.xml" sorts before "alpha.xml": its spelling stays, the icon comes from the last one.
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta", "Kept", "Zeta"}));
    // The icon is a PNG with the preset's name; only alpha has one, so Beta's icon path is empty.
    EXPECT_TRUE(presets[0].mIconFile.endsWith(QStringLiteral("alpha.png")));
    EXPECT_TRUE(presets[1].mIconFile.isEmpty());
    // A folder that does not exist lists nothing rather than failing.
    EXPECT_TRUE(ListApplicationPresets(folder.Path() + QStringLiteral("/none")).empty());
}

TEST(ApplicationPresets, NamesFromRecordsAreReducedAndLookedUpIgnoringCase) {
    struct TCase {
        const char* mSetting;
        const char* mName;
    };
    // Either separator counts, even mixed in one setting; only the last path part is kept and one
    // .xml ending is removed, so Name.xml.xml becomes Name.xml, while plain and empty settings
    // stay as they are.
    const TCase cases[] = {
        {"C:\\Program Files\\Tool\\applications\\Demo CRM.xml", "Demo CRM"},
        {"/usr/share/tool/applications/demo.xml", "demo"},
        {"mixed/path\\Name.xml.xml", "Name.xml"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PresetNameFromXmlFileSetting(QString::fromUtf8(c.mSetting)), QString::fromUtf8(c.mName))
            << c.mSetting;

    TPresetFolder folder;
    folder.Write(QStringLiteral("Demo CRM.xml"), Preset(""));
    // The lookup ignores letter case and returns the path with the file's own spelling on disk.
    EXPECT_TRUE(FindApplicationPresetFile(folder.Path(), QStringLiteral("demo crm"))
                    .endsWith(QStringLiteral("Demo CRM.xml")));
    // A name that carries a path part finds nothing, and neither does an empty name.
    EXPECT_TRUE(FindApplicationPresetFile(folder.Path(), QStringLiteral("../Demo CRM")).isEmpty());
    EXPECT_TRUE(FindApplicationPresetFile(folder.Path(), QString()).isEmpty());
}

TEST(ApplicationPresets, ThePresetsThatShipWithTheProgramAreReadable) {
    // VOX_SOURCE_DIR is joined to the literal at compile time, so this reads the preset files kept
    // in the source tree.
    const QString folder = QStringLiteral(VOX_SOURCE_DIR "/resources/applications");
    const auto presets = ListApplicationPresets(folder);
    ASSERT_FALSE(presets.empty());
    for (const auto& preset : presets) {
        TVoxidra2014ConfigurationApplicationRecord record;
        // Each listed name must lead back to its file through FindApplicationPresetFile, read
        // without error, and hold at least one datasource.
        EXPECT_TRUE(ReadApplicationPresetFile(FindApplicationPresetFile(folder, preset.mName), preset.mName,
                                              9, record))
            << preset.mName.toStdString();
        EXPECT_FALSE(record.Datasources.empty()) << preset.mName.toStdString();
    }
}

} // namespace
