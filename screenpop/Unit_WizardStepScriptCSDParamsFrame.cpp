/*
 * Provides the wizard page for CSD scripts: a script name plus one control per parameter that the
 * script file defines. SetScriptRecord reads the file's parameter definitions into mScriptRecord
 * and calls BuildParameterControls, which tags each control with its definition's index.
 * GetScriptRecord later uses those tags to turn the controls back into CSDParams. Setting tokens
 * in parameter texts stay as tokens on screen and are replaced with mDatasourceSettings values
 * only when the record is read back. SetScriptRecord must therefore run before GetScriptRecord,
 * because the controls and definitions it builds are what the read-back walks.
 */
#include "Unit_WizardStepScriptCSDParamsFrame.h"

#include "cloudapi/Unit_ScriptXmlFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Layout of the parameter rows: edits and lists start at kEditLeft beside their label, and each
// visible row moves down by kRowStep.
constexpr int kEditLeft = 154;
constexpr int kEditWidth = 571;
constexpr int kRowStep = 26;
// Dynamic property holding the index into CSDParamDefinitions; labels never get it, so the
// read-back skips them.
const char* const kTagProperty = "Tag";

// Only these five integer alternatives count as integers here, both for booleans and for whether a
// default may fill a text control.
bool IsIntegerValue(const TVariantValue& aValue) {
    return std::holds_alternative<int8_t>(aValue) || std::holds_alternative<int16_t>(aValue) ||
           std::holds_alternative<int32_t>(aValue) || std::holds_alternative<int64_t>(aValue) ||
           std::holds_alternative<uint64_t>(aValue);
}

// Text is true for "true" in any letter case, "1" or "-1", so "yes" is false; an integer is true
// unless it reads "0"; doubles and other kinds are false.
bool BooleanOf(const TVariantValue& aValue) {
    if (const auto* flag = std::get_if<bool>(&aValue))
        return *flag;
    if (const auto* text = std::get_if<QString>(&aValue))
        return text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || *text == u"1" ||
               *text == u"-1";
    if (IsIntegerValue(aValue))
        return VariantValueToText(aValue) != u"0";
    return false;
}

} // namespace

// Gives the typed form of a setting for "^(" tokens: true becomes "-1" and false "0", numbers and
// strings use their usual text, and any other kind becomes empty.
QString TypedSettingText(const TVariantValue& aValue) {
    if (const auto* flag = std::get_if<bool>(&aValue))
        return *flag ? QStringLiteral("-1") : QStringLiteral("0");
    if (std::holds_alternative<double>(aValue) || std::holds_alternative<float>(aValue) ||
        IsIntegerValue(aValue) || std::holds_alternative<QString>(aValue))
        // Numbers in the C locale, the shortest form that reads back: the same text on every desktop.
        return VariantValueToText(aValue);
    return QString();
}

// Replaces "@(" Identifier ")" with the setting's plain text, ignoring letter case, then "^("
// Identifier ")" with its typed text, matching case exactly. With setting Port = 8080,
// "host:@(PORT)" becomes "host:8080", but "^(PORT)" stays as it is. All "@" tokens are replaced
// before any "^" token.
QString SubstituteSettingTokens(const QString& aText,
                                const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    QString text = aText;
    if (!text.contains(u'(')) // nothing to put in; most texts
        return text;
    for (const auto& setting : aSettings)
        text.replace(QStringLiteral("@(") + setting.Identifier + u')', VariantValueToText(setting.Value),
                     Qt::CaseInsensitive);
    for (const auto& setting : aSettings)
        text.replace(QStringLiteral("^(") + setting.Identifier + u')', TypedSettingText(setting.Value),
                     Qt::CaseSensitive);
    return text;
}

// Flags a setting as secret by a lowercase substring match: "DbPassword" and "ApiKey" match, but
// "API_KEY" does not, because "api_key" does not contain "apikey".
bool IsSecretSettingIdentifier(const QString& aIdentifier) {
    const QString name = aIdentifier.toLower();
    for (const char* part : {"password", "secret", "token", "apikey", "privatekey", "appkey"})
        if (name.contains(QLatin1String(part)))
            return true;
    return false;
}

// Places the inherited name label and edit in the row above the parameters, then adds the
// "Parameters" label and Panel_Arguments, which BuildParameterControls refills. The settings are
// kept for substitution and secret checks.
TWizardStepScriptCSDParamsFrame::TWizardStepScriptCSDParamsFrame(
    QWidget* aParent, const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepScriptDetailsFrame(aParent, aDatasourceFields)
    , mDatasourceSettings(aDatasourceSettings) {
    Label_ScriptName->move(12, 106);
    Edit_ScriptName->setGeometry(167, 103, 571, Edit_ScriptName->sizeHint().height());
    Label_Parameters = new QLabel(QStringLiteral("Parameters"), this);
    Label_Parameters->setObjectName(QStringLiteral("Label_Parameters"));
    Label_Parameters->move(12, 138);
    Panel_Arguments = new QWidget(this);
    Panel_Arguments->setObjectName(QStringLiteral("Panel_Arguments"));
    Panel_Arguments->setGeometry(12, 159, 733, 266);
}

// The base texts come first, then this page's texts; each label is resized after its text is set
// so a longer translation is not cut off.
void TWizardStepScriptCSDParamsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetPageHeader(Translate(QStringLiteral("Provide the script name and the required parameters")));
    Label_ScriptName->setText(Translate(QStringLiteral("Script name")));
    Label_ScriptName->adjustSize();
    Label_Parameters->setText(Translate(QStringLiteral("Parameters")));
    Label_Parameters->adjustSize();
    ApplyAutoExecuteCaption(
        Translate(QStringLiteral("Automatically execute this action when there is a single match")));
    ApplyEnabledTexts();
}

// Only the name is required; empty parameters do not hold the user back.
bool TWizardStepScriptCSDParamsFrame::GetReadyToProceed() const {
    return !Edit_ScriptName->text().isEmpty();
}

// The auto-execute box is hidden for server-side CSD scripts. Definitions from the script file
// replace the record's own only when the visitor saw at least one element, so a file that yields
// nothing leaves the stored definitions in use. Help elements are shown as they are met.
void TWizardStepScriptCSDParamsFrame::SetScriptRecord(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = aScriptRecord;
    CheckBox_AutoExecute->setHidden(mScriptRecord.ScriptType ==
                                    eVoxidra2014CommunicationReplicatorScriptTypeServerCSD);
    ShowCommonValues();

    bool fileRead = false;
    TVoxidra2014CommunicationScriptCSDFieldArray definitions;
    VisitScriptFileElements(mScriptRecord.XmlFile, mScriptsFolder, [&](const TXmlElement& aElement) {
        fileRead = true;
        if (aElement.mName == u"help")
            ShowHelp(aElement);
        else if (aElement.mName == u"csdparameter")
            if (auto definition = ReadCSDParameterXml(aElement))
                AppendCSDParameter(definitions, std::move(*definition));
    });
    if (fileRead)
        mScriptRecord.CSDParamDefinitions = std::move(definitions);
    BuildParameterControls();
}

// When a text default with tokens substitutes to exactly the current value, the default's tokens
// are shown instead. With default "@(ApiKey)" and ApiKey = "abc", a stored "abc" shows as
// "@(ApiKey)", so the value stays hidden and the token survives the next save.
QString
TWizardStepScriptCSDParamsFrame::ShownText(const TVoxidra2014CommunicationScriptCSDFieldRecord& aDefinition,
                                           const TVariantValue& aValue) const {
    const QString text = VariantValueToText(aValue);
    if (const auto* defaultText = std::get_if<QString>(&aDefinition.DefaultValue))
        if (*defaultText != text && SubstituteSettingTokens(*defaultText, mDatasourceSettings) == text)
            return *defaultText;
    return text;
}

// For example, with setting Token = "abc", the text "Bearer abc" counts as showing a secret, while
// "Bearer @(Token)" does not, because tokens are removed before the check.
bool TWizardStepScriptCSDParamsFrame::ShowsSecret(const QString& aText) const {
    // Tokens show no value; what is left is shown as it is.
    static const QRegularExpression kSettingToken(QStringLiteral("[@^]\\([^)]*\\)"));
    const QString shown = QString(aText).remove(kSettingToken);
    for (const auto& setting : mDatasourceSettings) {
        if (!IsSecretSettingIdentifier(setting.Identifier))
            continue;
        const QString value = VariantValueToText(setting.Value);
        if (!value.isEmpty() && shown.contains(value))
            return true;
    }
    return false;
}

// Rebuilds the panel from scratch by deleting the previous direct children. Visible rows stack
// from the top, and edits and lists sit 3 pixels above their label's row so the two line up.
void TWizardStepScriptCSDParamsFrame::BuildParameterControls() {
    qDeleteAll(Panel_Arguments->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    const auto& definitions = mScriptRecord.CSDParamDefinitions;
    if (definitions.empty()) {
        // With no definitions the page shows only a notice, and the tab chain ends at the page's
        // own fields.
        auto* label = new QLabel(Translate(QStringLiteral("This script has no parameters")), Panel_Arguments);
        label->setObjectName(QStringLiteral("Label_NoParameters"));
        QFont italic = label->font();
        italic.setItalic(true);
        label->setFont(italic);
        label->move(0, 3);
        label->show();
        ChainTabOrder({});
        return;
    }
    std::vector<QWidget*> controls;
    int top = 3;
    const auto addLabel = [&](const QString& aText) {
        auto* label = new QLabel(aText, Panel_Arguments);
        label->setTextFormat(Qt::PlainText);
        label->move(0, top);
        label->show();
    };
    for (size_t index = 0; index < definitions.size(); ++index) {
        const auto& definition = definitions[index];
        // Defaults are used for every parameter when none are stored; otherwise a stored value is
        // taken by identifier, and a missing one falls back to the default.
        const TVariantValue value =
            mScriptRecord.CSDParams.empty()
                ? definition.DefaultValue
                : GetIdentifierValue(mScriptRecord.CSDParams, definition.Identifier, definition.DefaultValue);
        const QString text = ShownText(definition, value);
        // Only string or integer defaults let the value fill an edit or an editable list; other
        // kinds leave them empty.
        const bool textDefault = std::holds_alternative<QString>(definition.DefaultValue) ||
                                 IsIntegerValue(definition.DefaultValue);
        QWidget* control = nullptr;
        switch (definition.PresentationType) {
        case eVoxidra2014CommunicationCSDParamPresentationTypeCheckbox: {
            auto* box = new QCheckBox(definition.Identifier, Panel_Arguments);
            box->setGeometry(0, top, Panel_Arguments->width(), box->sizeHint().height());
            // The box is set only for a bool default; with any other default it starts unchecked.
            if (std::holds_alternative<bool>(definition.DefaultValue))
                box->setChecked(BooleanOf(value));
            control = box;
            top += kRowStep;
            break;
        }
        case eVoxidra2014CommunicationCSDParamPresentationTypeEdit:
        case eVoxidra2014CommunicationCSDParamPresentationTypeEditPassword: {
            addLabel(definition.Identifier);
            auto* edit = new QLineEdit(Panel_Arguments);
            edit->setGeometry(kEditLeft, top - 3, kEditWidth, edit->sizeHint().height());
            if (textDefault)
                edit->setText(text);
            // A password parameter is masked, and so is any edit that would show a secret setting.
            if (definition.PresentationType ==
                    eVoxidra2014CommunicationCSDParamPresentationTypeEditPassword ||
                ShowsSecret(edit->text()))
                edit->setEchoMode(QLineEdit::Password);
            control = edit;
            top += kRowStep;
            break;
        }
        case eVoxidra2014CommunicationCSDParamPresentationTypeListbox:
        case eVoxidra2014CommunicationCSDParamPresentationTypeListboxFixed: {
            addLabel(definition.Identifier);
            auto* list = new QComboBox(Panel_Arguments);
            list->setGeometry(kEditLeft, top - 3, kEditWidth, list->sizeHint().height());
            list->addItems(definition.Options);
            if (definition.PresentationType == eVoxidra2014CommunicationCSDParamPresentationTypeListbox) {
                list->setEditable(true);
                // Clearing the index keeps the first option from appearing chosen when there is no
                // text to show.
                list->setCurrentIndex(-1);
                if (textDefault)
                    list->setEditText(text);
            } else {
                // A fixed list selects the first option equal to the text, ignoring letter case;
                // with no match nothing is selected, and the read-back then gives empty text.
                int chosen = -1;
                for (int option = 0; option < definition.Options.size() && chosen < 0; ++option)
                    if (definition.Options[option].compare(text, Qt::CaseInsensitive) == 0)
                        chosen = option;
                list->setCurrentIndex(chosen);
            }
            control = list;
            top += kRowStep;
            break;
        }
        // A hidden parameter keeps its value in an edit that is never shown, so the read-back
        // still finds it; it takes no row space.
        case eVoxidra2014CommunicationCSDParamPresentationTypeHidden: {
            auto* edit = new QLineEdit(text, Panel_Arguments);
            edit->hide();
            control = edit;
            break;
        }
        }
        // The index tag is what GetScriptRecord uses to pair this control with its definition.
        control->setProperty(kTagProperty, static_cast<int>(index));
        control->setObjectName(QStringLiteral("Parameter_") + definition.Identifier);
        if (definition.PresentationType != eVoxidra2014CommunicationCSDParamPresentationTypeHidden)
            control->show();
        controls.push_back(control);
    }
    // The parameters come right after the name, as on the other pages the page's own fields do.
    ChainTabOrder(controls);
}

// Rebuilds CSDParams from the controls in the panel's child order, which is the order they were
// created. Children without a valid tag, such as labels, are skipped. Checkbox values are stored
// as bool without substitution.
TVoxidra2014CommunicationReplicatorScriptRecord TWizardStepScriptCSDParamsFrame::GetScriptRecord() const {
    TVoxidra2014CommunicationReplicatorScriptRecord record = mScriptRecord;
    ReadCommonValues(record);
    record.CSDParams.clear();
    const auto& definitions = record.CSDParamDefinitions;
    for (QObject* child : Panel_Arguments->children()) {
        bool tagged = false;
        const int index = child->property(kTagProperty).toInt(&tagged);
        if (!tagged || index < 0 || index >= static_cast<int>(definitions.size()))
            continue;
        const auto& definition = definitions[static_cast<size_t>(index)];
        QString text;
        if (auto* box = qobject_cast<QCheckBox*>(child)) {
            record.CSDParams.push_back({definition.Identifier, box->isChecked()});
            continue;
        }
        if (auto* list = qobject_cast<QComboBox*>(child))
            text = list->isEditable() ? list->currentText()
                                      : (list->currentIndex() < 0 ? QString() : list->currentText());
        else if (auto* edit = qobject_cast<QLineEdit*>(child))
            text = edit->text();
        else
            continue;
        // The settings go in only now, as the record is stored or run.
        text = SubstituteSettingTokens(text, mDatasourceSettings);
        // Integer parameters are parsed after substitution, so "@(Port)" with Port = 8080 stores
        // 8080; text that is not a whole number, such as "12a", stores 0.
        if (definition.ValueType == eVoxidra2014CommunicationCSDParamValueTypeInteger) {
            bool number = false;
            const int value = text.toInt(&number, 10);
            record.CSDParams.push_back({definition.Identifier, int32_t(number ? value : 0)});
        } else {
            record.CSDParams.push_back({definition.Identifier, text});
        }
    }
    return record;
}
