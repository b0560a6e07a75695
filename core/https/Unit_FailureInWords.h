#pragma once

#include <QString>

#include <optional>

// What a failed request says to a user: never a JSON body or a transport state's name, but what the
// service said in words, or what the state means.

// The service's own message in a JSON body (its "Exception", "Message", "message",
// "error_description" or "error"); empty when the body holds none.
QString MessageOfJsonBody(const QString& aBody);

// A transport state ("ConnectionClosed", "Timeout", ...) in words; empty for a state that says too
// little to be worth more than the sentence before it.
QString StatusInWords(const QString& aStatusName);

// The text looks like a JSON or markup document rather than words.
bool LooksLikeMarkup(const QString& aText);

// The parts of a synchronous call's error text: the body, " (Status=", the state's name, ", Code=", the
// HTTP reason phrase and ")". Nothing for any other text (an exception's own message).
struct TCallErrorParts {
    QString Body;
    QString Status;
    QString Phrase;
};
std::optional<TCallErrorParts> SplitCallError(const QString& aCallError);

// A synchronous call's error text in words: the service's message, else what the state means, else the reason
// phrase, else a body that is words. Empty when none of them says anything.
QString CallErrorInWords(const QString& aCallError);
