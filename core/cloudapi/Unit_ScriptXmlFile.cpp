/*
 * Builds a replicator script record from a script XML file. ReadScriptXmlFile resets the record,
 * finds the file in the scripts folder and passes each top-level child of the script root to
 * ApplyScriptElement. ApplyScriptElement dispatches on the element name and overwrites the
 * matching field, so a later element of the same name wins. Key elements are the exception: they
 * append keystrokes. Csdparameter elements append a definition and its default value only when the
 * identifier is new. ReadCSDParameterXml turns one csdparameter element into a typed definition
 * with a default, a presentation and, for list boxes, its options.
 */
#include "Unit_ScriptXmlFile.h"

#include "records/Unit_BareFileName.h"

#include <QCoreApplication>

namespace {

// Parses base 10 only, so "0x10" or "12abc" yield nothing; toInt also fails on values outside the
// int range, such as "3000000000".
std::optional<int32_t> DecimalInteger(const QString& aText) {
    bool ok = false;
    const int value = aText.toInt(&ok, 10);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

void ReadKey(const TXmlElement& aElement,
             TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord& aKeystroke) {
    // A field is set only when its child exists and parses as a decimal unsigned number; otherwise
    // the value already in aKeystroke stays, so a virtualkey of "-1" or "A" leaves VirtualKey
    // unchanged.
    auto unsignedOf = [&](QStringView aName, uint32_t& aTarget) {
        if (const TXmlElement* child = aElement.firstChild(aName)) {
            bool ok = false;
            const uint value = child->mText.toUInt(&ok, 10);
            if (ok)
                aTarget = value;
        }
    };
    unsignedOf(u"modifiers", aKeystroke.Modifiers);
    unsignedOf(u"virtualkey", aKeystroke.VirtualKey);
    if (const TXmlElement* extra = aElement.firstChild(u"extravalue"))
        aKeystroke.ExtraValue = extra->mText;
}

void ApplyScriptElement(const TXmlElement& aElement, uint16_t aLanguageId,
                        TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    const QStringView name = aElement.mName;
    const QString& text = aElement.mText;
    // Element names are compared exactly, so "Type" falls through to the ignored case.
    if (name == u"type") {
        aScript.ScriptType = ScriptTypeFromName(text);
    } else if (name == u"subtype") {
        aScript.ScriptSubType = text;
    } else if (name == u"csdfilename") {
        aScript.CSDFileName = text;
    } else if (name == u"csdparameter") {
        // The default is copied out before the definition is moved into the list, and it is pushed
        // only when AppendCSDParameter accepted it. This keeps CSDParams and CSDParamDefinitions
        // in step: a second parameter "x" adds to neither, and an invalid element adds nothing.
        if (auto parameter = ReadCSDParameterXml(aElement)) {
            const TVoxidra2014CommunicationIdentifierValueRecord value{parameter->Identifier,
                                                                       parameter->DefaultValue};
            if (AppendCSDParameter(aScript.CSDParamDefinitions, std::move(*parameter)))
                aScript.CSDParams.push_back(value);
        }
    } else if (name == u"searchcaption") {
        aScript.ApplicationCaption = text;
    } else if (name == u"searchexe" || name == u"openlink") {
        aScript.ApplicationExePath = text;
    } else if (name == u"searchstart") {
        aScript.ApplicationStartWhenNotActive = IsXmlTruthWord(text);
    } else if (name == u"openarguments") {
        aScript.ApplicationArguments = text;
    } else if (name == u"webpage") {
        aScript.WebPage = text;
    } else if (name == u"header") {
        // Takes the translation for aLanguageId, or the default child when no translation matches.
        aScript.Name = ReadLocalizedXmlText(aElement, aLanguageId);
    } else if (name == u"subheader") {
        aScript.SubHeader = ReadLocalizedXmlText(aElement, aLanguageId);
    } else if (name == u"skipstep") {
        // Only the word "keys", in any letter case, sets the flag; no value ever clears it.
        if (text.compare(QLatin1String("keys"), Qt::CaseInsensitive) == 0)
            aScript.XmlSkipKeys = true;
    } else if (name == u"key") {
        // Each key element appends a fresh keystroke; fields missing from the element keep the
        // record's initial values.
        TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord keystroke;
        ReadKey(aElement, keystroke);
        aScript.KeyStrokes.push_back(std::move(keystroke));
    } else if (name == u"autoexecute") {
        aScript.AutoExecute = IsXmlTruthWord(text);
    }
    // availability belongs to the script catalogue; unknown elements are ignored.
}

} // namespace

QString DefaultScriptsFolder() {
    // The folder name is matched in any letter case inside the application's own directory.
    return FindFolderIgnoringCase(QCoreApplication::applicationDirPath(), QStringLiteral("scripts"));
}

std::optional<TVoxidra2014CommunicationScriptCSDFieldRecord>
ReadCSDParameterXml(const TXmlElement& aElement) {
    const TXmlElement* identifier = aElement.firstChild(u"identifier");
    const TXmlElement* type = aElement.firstChild(u"type");
    // Both children are required; a missing type rejects the element rather than defaulting to
    // string.
    if (!identifier || !type || identifier->mText.isEmpty())
        return std::nullopt;

    TVoxidra2014CommunicationScriptCSDFieldRecord parameter;
    parameter.Identifier = identifier->mText;
    // Trimmed and lowered first, so " Bool " reads as boolean; any other name, such as "float",
    // becomes string.
    const QString typeName = type->mText.trimmed().toLower();
    if (typeName == u"boolean" || typeName == u"bool")
        parameter.ValueType = eVoxidra2014CommunicationCSDParamValueTypeBoolean;
    else if (typeName == u"integer" || typeName == u"int")
        parameter.ValueType = eVoxidra2014CommunicationCSDParamValueTypeInteger;
    else
        parameter.ValueType = eVoxidra2014CommunicationCSDParamValueTypeString;

    const TXmlElement* defaultValue = aElement.firstChild(u"default");
    switch (parameter.ValueType) {
    case eVoxidra2014CommunicationCSDParamValueTypeBoolean: {
        // Stricter than a truth word: "active" is not a default.
        const QString text = defaultValue ? defaultValue->mText : QString();
        // No default element gives an empty text and so false; nothing is trimmed here, so " 1" is
        // also false.
        const QString lower = text.toLower();
        parameter.DefaultValue = text == u"1" || lower == u"true" || lower == u"yes";
        break;
    }
    case eVoxidra2014CommunicationCSDParamValueTypeInteger:
        // A present but non-decimal integer default, such as "ten", rejects the whole parameter; a
        // missing default means 0.
        if (defaultValue) {
            const auto number = DecimalInteger(defaultValue->mText);
            if (!number)
                return std::nullopt;
            parameter.DefaultValue = *number;
        } else {
            parameter.DefaultValue = int32_t(0);
        }
        break;
    case eVoxidra2014CommunicationCSDParamValueTypeString:
        parameter.DefaultValue = defaultValue ? defaultValue->mText : QString();
        break;
    }

    // An explicit presentation overrides the type-based choice, and unknown kinds become a plain
    // edit field. A boolean with presentation "listbox" therefore still collects options.
    if (const TXmlElement* presentation = aElement.firstChild(u"presentation")) {
        const QString kind = presentation->mText.trimmed().toLower();
        if (kind == u"checkbox")
            parameter.PresentationType = eVoxidra2014CommunicationCSDParamPresentationTypeCheckbox;
        else if (kind == u"listbox")
            parameter.PresentationType = eVoxidra2014CommunicationCSDParamPresentationTypeListbox;
        else if (kind == u"listboxfixed")
            parameter.PresentationType = eVoxidra2014CommunicationCSDParamPresentationTypeListboxFixed;
        else if (kind == u"editpassword")
            // The script file and the macro parameters page read parameters through this one routine,
            // so a password parameter is masked on every path.
            parameter.PresentationType = eVoxidra2014CommunicationCSDParamPresentationTypeEditPassword;
        else if (kind == u"hidden")
            parameter.PresentationType = eVoxidra2014CommunicationCSDParamPresentationTypeHidden;
        else
            parameter.PresentationType = eVoxidra2014CommunicationCSDParamPresentationTypeEdit;
    } else {
        // Without a presentation child, booleans show as a checkbox and integers and strings as an
        // edit field.
        parameter.PresentationType = parameter.ValueType == eVoxidra2014CommunicationCSDParamValueTypeBoolean
                                         ? eVoxidra2014CommunicationCSDParamPresentationTypeCheckbox
                                         : eVoxidra2014CommunicationCSDParamPresentationTypeEdit;
    }

    // Options are collected only for the two list box kinds, in document order and with duplicates
    // kept.
    if (parameter.PresentationType == eVoxidra2014CommunicationCSDParamPresentationTypeListbox ||
        parameter.PresentationType == eVoxidra2014CommunicationCSDParamPresentationTypeListboxFixed)
        for (const auto& child : aElement.mChildren)
            if (child.mName == u"option")
                parameter.Options.append(child.mText);
    return parameter;
}

void ReadScriptXmlFile(const QString& aFileName, uint16_t aLanguageId,
                       TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                       const QString& aScriptsFolder) {
    // Reset before the lookup, so nothing from a script previously read into the same record
    // survives.
    InitReplicatorScriptRecord(aScript);
    aScript.XmlFile = aFileName;
    const QString path = FindBareFileIgnoringCase(aScriptsFolder, aFileName);
    if (path.isEmpty())
        return;
    // Elements are applied as each one completes, in document order; for two type children, the
    // last one wins.
    VisitXmlDocumentChildren(path, u"script", [&](const TXmlElement& aElement) {
        ApplyScriptElement(aElement, aLanguageId, aScript);
    });
}

bool AppendCSDParameter(TVoxidra2014CommunicationScriptCSDFieldArray& aDefinitions,
                        TVoxidra2014CommunicationScriptCSDFieldRecord aParameter) {
    // Linear scan with exact, case-sensitive comparison, so "Speed" and "speed" are both kept.
    for (const auto& definition : aDefinitions)
        if (definition.Identifier == aParameter.Identifier)
            return false;
    aDefinitions.push_back(std::move(aParameter));
    return true;
}
