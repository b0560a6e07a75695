/*
 * Checks a script's texts for recognition-field tokens of the form $(label) that name none of the
 * given fields, and returns a translated message for the first one found. Known tokens are first
 * stripped from the texts the script's kind uses, in any letter case, so any "$(" … ")" left over
 * is reported. Keystrokes are checked after those texts, each value as a whole. An empty result
 * means no problem was found.
 */
#include "Unit_ScriptProblemText.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QStringList>

#include <optional>

namespace {

void RemoveKnownTokens(QString& aText,
                       const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // Removes every occurrence of each field's token in any letter case: with a field labelled
    // Name, "$(Name) $(NAME)" becomes " ".
    for (const auto& field : aFields)
        aText.remove(QStringLiteral("$(") + field.FieldLabel + u')', Qt::CaseInsensitive);
}

// The text between the first "$(" and the first ")", when the one comes before the other.
std::optional<QString> RemainingToken(const QString& aText) {
    // Both searches start at the beginning of the text, so in ") $(x)" close (0) comes before open
    // (2) and nothing is reported.
    const qsizetype open = aText.indexOf(QStringLiteral("$("));
    const qsizetype close = aText.indexOf(u')');
    if (open < 0 || close < 0 || open > close)
        return std::nullopt;
    // Skips the two characters of "$(": for "a$(Foo)b", open is 1 and close is 6, giving mid(3, 3)
    // = "Foo".
    return aText.mid(open + 2, close - open - 2);
}

} // namespace

QString ScriptProblemText(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                          const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                          const std::function<QString(const QString&)>& aTranslate) {
    // The message is the translated location, a colon and the raw token, such as "<translated
    // where>: Foo".
    const auto problem = [&](const char* aWhere, const QString& aToken) {
        return aTranslate(QLatin1String(aWhere)) + QStringLiteral(": ") + aToken;
    };
    // The texts the script's kind uses, and what a problem in them is called.
    QStringList texts;
    // Stays null for kinds that use none of these texts; texts is then empty, so the loop below
    // never reads it.
    const char* where = nullptr;
    switch (aScript.ScriptType) {
    case eVoxidra2014CommunicationReplicatorScriptTypeServerCSD:
    case eVoxidra2014CommunicationReplicatorScriptTypeCSD:
        // Both CSD kinds check the value of each parameter, converted to text.
        for (const auto& parameter : aScript.CSDParams)
            texts << VariantValueToText(parameter.Value);
        where = "Unknown recognition field in script parameters";
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication:
        texts << aScript.ApplicationArguments;
        where = "Unknown recognition field in application arguments";
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage:
        texts << aScript.WebPage;
        where = "Unknown recognition field in webpage";
        break;
    default:
        break;
    }
    // Each text is the list's own copy, so removing tokens from it leaves the script unchanged.
    for (QString& text : texts) {
        RemoveKnownTokens(text, aFields);
        if (const auto token = RemainingToken(text))
            return problem(where, *token);
    }
    for (const auto& keystroke : aScript.KeyStrokes) {
        // A keystroke counts as known only when its whole value equals one field's token, in any
        // case; tokens are not removed from inside a longer value as they are for the texts above.
        bool known = false;
        for (const auto& field : aFields)
            known = known || keystroke.ExtraValue.compare(QStringLiteral("$(") + field.FieldLabel + u')',
                                                          Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        // A value with no "$(" before a ")", such as plain keys, yields no token and passes.
        if (const auto token = RemainingToken(keystroke.ExtraValue))
            return problem("Unknown recognition field in keys", *token);
    }
    // No unknown token was found in any checked text or keystroke.
    return QString();
}
