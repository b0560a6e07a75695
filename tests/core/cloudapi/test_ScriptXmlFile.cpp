/*
 * These tests check how a replicator script is read from an XML file in a fixtures folder. The
 * helper Read starts from a default record, passes it to ReadScriptXmlFile with a language id (9
 * unless given) and the folder, and returns whatever the reader filled in. The cases cover a full
 * script, localized texts chosen by language id, macro parameter definitions and their seeded
 * values, and presentation words parsed by ReadCSDParameterXml from an element built in memory.
 * They also cover a file that breaks partway, and names that are missing, leave the folder or are
 * not scripts.
 */
#include "cloudapi/Unit_ScriptXmlFile.h"

#include <gtest/gtest.h>

namespace {

// If VOX_TEST_FIXTURES is unset, qEnvironmentVariable gives an empty string, so the folder becomes
// "/scripts" at the root and every fixture read finds nothing.
QString ScriptsFolder() {
    return qEnvironmentVariable("VOX_TEST_FIXTURES") + QStringLiteral("/scripts");
}

// The record starts default-constructed, so each field the reader never touches keeps its default.
// The tests rely on that to tell what was read. ReadScriptXmlFile's result is ignored and only the
// record is judged.
TVoxidra2014CommunicationReplicatorScriptRecord Read(const char* aName, uint16_t aLanguage = 9) {
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    ReadScriptXmlFile(QString::fromLatin1(aName), aLanguage, script, ScriptsFolder());
    return script;
}

TEST(ScriptXmlFile, ReadsEveryElementOfAScript) {
    const auto script = Read("outlook.xml"); // the name's letter case differs from the file's
    // XmlFile keeps the name exactly as passed, not the spelling of the file that was found.
    EXPECT_EQ(script.XmlFile, QStringLiteral("outlook.xml"));
    EXPECT_EQ(script.ScriptType, eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
    EXPECT_EQ(script.ScriptSubType, QStringLiteral("outlook"));
    EXPECT_EQ(script.Name, QStringLiteral("Open contact"));
    EXPECT_EQ(script.SubHeader, QStringLiteral("Shows the caller"));
    EXPECT_EQ(script.ApplicationCaption, QStringLiteral("Microsoft Outlook"));
    EXPECT_EQ(script.ApplicationExePath, QStringLiteral("outlook.exe"));
    EXPECT_TRUE(script.ApplicationStartWhenNotActive);
    EXPECT_EQ(script.ApplicationArguments, QStringLiteral("/c ipm.contact"));
    EXPECT_EQ(script.WebPage, QStringLiteral("https://example.invalid/?q=$(Name)"));
    EXPECT_TRUE(script.XmlSkipKeys) << "a later skipstep does not clear it";
    EXPECT_TRUE(script.AutoExecute);
    // The middle keystroke carries no real key. Its VirtualKey is the recognition-field marker and
    // the field's name rides in ExtraValue.
    ASSERT_EQ(script.KeyStrokes.size(), 3u);
    EXPECT_EQ(script.KeyStrokes[0].Modifiers, 162u);
    EXPECT_EQ(script.KeyStrokes[0].VirtualKey, 70u);
    EXPECT_EQ(script.KeyStrokes[1].VirtualKey, kKeystrokeRecognitionFieldText);
    EXPECT_EQ(script.KeyStrokes[1].ExtraValue, QStringLiteral("Name"));
    EXPECT_EQ(script.KeyStrokes[2].Modifiers, 0u);
    EXPECT_EQ(script.KeyStrokes[2].VirtualKey, 13u);
}

TEST(ScriptXmlFile, LocalizedTextsByLanguageId) {
    struct Case {
        uint16_t mLanguage;
        const char* mName;
        const char* mSubHeader;
    };
    // Each row names the language and the Name and SubHeader expected. Language 19 translates only
    // Name, so SubHeader falls back to the default text. Language 7 translates only SubHeader, so
    // Name keeps the default.
    const Case cases[] = {
        {9, "Open contact", "Shows the caller"},
        {19, "Contact openen", "Shows the caller"},
        // A translation before the default still ends the visit.
        {7, "Open contact", "Kontakt"},
    };
    for (const auto& c : cases) {
        // The same fixture is asked for in another letter case than in the first test, and it is
        // still found.
        const auto script = Read("Outlook.xml", c.mLanguage);
        EXPECT_EQ(script.Name, QString::fromLatin1(c.mName)) << c.mLanguage;
        EXPECT_EQ(script.SubHeader, QString::fromLatin1(c.mSubHeader)) << c.mLanguage;
    }
}

TEST(ScriptXmlFile, MacroParameters) {
    const auto script = Read("macro.xml");
    EXPECT_EQ(script.CSDFileName, QStringLiteral("crm.csd"));
    EXPECT_EQ(script.ApplicationExePath, QStringLiteral("notepad"));
    const auto& definitions = script.CSDParamDefinitions;
    // The invalid integer, both nameless parameters and the second "Count" are skipped: a macro is
    // handed its values by name, so those could never get one of their own.
    ASSERT_EQ(definitions.size(), 5u);
    // CSDParams mirrors the surviving definitions one for one, in the same order. Each value is
    // seeded from its definition's default, so the first is Count with 12.
    ASSERT_EQ(script.CSDParams.size(), 5u);
    for (size_t i = 0; i < definitions.size(); ++i)
        EXPECT_EQ(script.CSDParams[i].Identifier, definitions[i].Identifier);
    EXPECT_EQ(VariantValueToText(script.CSDParams[0].Value), QStringLiteral("12")) << "the first Count stays";

    EXPECT_EQ(definitions[0].Identifier, QStringLiteral("Count"));
    EXPECT_EQ(definitions[0].ValueType, eVoxidra2014CommunicationCSDParamValueTypeInteger);
    EXPECT_EQ(std::get<int32_t>(definitions[0].DefaultValue), 12);
    EXPECT_EQ(definitions[0].PresentationType, eVoxidra2014CommunicationCSDParamPresentationTypeEdit);

    EXPECT_EQ(definitions[1].Identifier, QStringLiteral("Flag"));
    EXPECT_EQ(definitions[1].ValueType, eVoxidra2014CommunicationCSDParamValueTypeBoolean);
    EXPECT_FALSE(std::get<bool>(definitions[1].DefaultValue)) << "active is a truth word, but not a default";
    EXPECT_EQ(definitions[1].PresentationType, eVoxidra2014CommunicationCSDParamPresentationTypeCheckbox);

    EXPECT_TRUE(std::get<bool>(definitions[2].DefaultValue));
    EXPECT_EQ(definitions[2].PresentationType, eVoxidra2014CommunicationCSDParamPresentationTypeHidden);

    EXPECT_EQ(definitions[3].ValueType, eVoxidra2014CommunicationCSDParamValueTypeString);
    EXPECT_EQ(definitions[3].PresentationType, eVoxidra2014CommunicationCSDParamPresentationTypeListboxFixed);
    EXPECT_EQ(definitions[3].Options, (QStringList{"a", "b"}));

    EXPECT_EQ(definitions[4].PresentationType, eVoxidra2014CommunicationCSDParamPresentationTypeEdit);
    EXPECT_TRUE(definitions[4].Options.isEmpty());

    EXPECT_EQ(script.CSDParams[0].Identifier, QStringLiteral("Count"));
    EXPECT_TRUE(VariantValuesEqual(script.CSDParams[0].Value, int32_t(12)));
}

TEST(ScriptXmlFile, PresentationWordsGiveTheirControls) {
    struct Case {
        const char* mType;
        const char* mPresentation; // nullptr: no presentation element
        TVoxidra2014CommunicationCSDParamPresentationTypeEnum mExpected;
    };
    // Presentation words are trimmed and matched without regard to case, so " EditPassword " and
    // "editpassword" give the same control. An unknown word such as "password" falls back to Edit.
    // Without a presentation element, the control follows the type: bool gives Checkbox and int
    // gives Edit.
    const Case cases[] = {
        {"string", " EditPassword ", eVoxidra2014CommunicationCSDParamPresentationTypeEditPassword},
        {"string", "editpassword", eVoxidra2014CommunicationCSDParamPresentationTypeEditPassword},
        {"string", "password", eVoxidra2014CommunicationCSDParamPresentationTypeEdit},
        {"string", "LISTBOX", eVoxidra2014CommunicationCSDParamPresentationTypeListbox},
        {"bool", nullptr, eVoxidra2014CommunicationCSDParamPresentationTypeCheckbox},
        {"int", nullptr, eVoxidra2014CommunicationCSDParamPresentationTypeEdit},
    };
    for (const auto& c : cases) {
        // The element is built by hand and each child sets only a name and a text. The parser thus
        // sees just identifier, type and, when the row has one, presentation.
        TXmlElement element;
        element.mName = QStringLiteral("csdparameter");
        element.mChildren.push_back({QStringLiteral("identifier"), {}, QStringLiteral("Secret"), {}});
        element.mChildren.push_back({QStringLiteral("type"), {}, QString::fromLatin1(c.mType), {}});
        if (c.mPresentation)
            element.mChildren.push_back(
                {QStringLiteral("presentation"), {}, QString::fromLatin1(c.mPresentation), {}});
        const auto parameter = ReadCSDParameterXml(element);
        // ASSERT stops the whole test at the first row whose element is rejected, so later rows
        // then go unchecked.
        ASSERT_TRUE(parameter.has_value()) << c.mType;
        EXPECT_EQ(parameter->PresentationType, c.mExpected) << (c.mPresentation ? c.mPresentation : "none");
    }
}

TEST(ScriptXmlFile, AFileThatBreaksKeepsWhatCameBefore) {
    // The fields read before the break keep their values, while AutoExecute and Name stay at their
    // defaults.
    const auto script = Read("broken.xml");
    EXPECT_EQ(script.ScriptType, eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    EXPECT_EQ(script.WebPage, QStringLiteral("https://example.invalid/"));
    EXPECT_TRUE(script.Name.isEmpty()) << "the broken element itself is not applied";
    EXPECT_FALSE(script.AutoExecute);
}

TEST(ScriptXmlFile, MissingUnsafeOrForeignFilesGiveOnlyTheFileName) {
    // The names are a missing file, a path that climbs out of the folder and back in, a file that
    // is not a script, ".." itself and the empty string. Each must give a record whose only change
    // is XmlFile set to the name as given.
    for (const char* name : {"missing.xml", "../scripts/Outlook.xml", "notascript.xml", "..", ""}) {
        const auto script = Read(name);
        EXPECT_EQ(script.XmlFile, QString::fromLatin1(name));
        EXPECT_EQ(script.ScriptType, eVoxidra2014CommunicationReplicatorScriptTypeNone) << name;
        EXPECT_TRUE(script.Name.isEmpty()) << name;
        EXPECT_TRUE(script.CSDParams.empty()) << name;
    }
}

} // namespace
