#pragma once

#include "Unit_HttpsWithCertCheck.h"

#include <QString>

// What a failed request says to a user: never a JSON body or a transport state's name, but what the
// service said in words, or what the state means.

// The service's own message in a JSON body (its "Exception", "Message", "message",
// "error_description" or "error"); empty when the body holds none.
QString MessageOfJsonBody(const QString& aBody);

// A transport state in words; empty for a state that says too little to be worth more than the sentence
// before it (Success, ProtocolError, whose answer speaks for itself, UnknownError).
QString StateInWords(THttpsWithCertCheckResponseStatusEnum aState);

// A text from outside (the service's refusal, a vendor's error, a body of words) as a user may read it:
// plain text up to its first line break, without control characters, at most kMaxOutsideTextLength
// characters (a longer one ends in "..."). Such a text is never shown as it came: it may be of any
// length and hold line breaks or characters that turn text around.
inline constexpr qsizetype kMaxOutsideTextLength = 200;
QString OutsideTextInWords(const QString& aText);
// aText up to its first line break and without control characters, not cut to length.
QString OneLineOfText(const QString& aText);

// What a user is told of an answer that came in the service's place, untranslated: a guest network's
// page with status 200, a company proxy's redirect to another host, anything that is not the service's
// JSON.
QString NotFromTheServiceInWords();

// The text is a JSON document (an object or an array) or markup ("<html>...") rather than words; a
// text that only begins as JSON does ("[42501] ERROR: ...", "{braces} in words") is words.
bool LooksLikeMarkup(const QString& aText);

// What is known of a call that failed: an answer with a status came (the server refused it), the
// request cannot have reached the server (no connection was made or trusted), or it may have been
// acted on while its answer was lost (closed, reset or timed out after it was sent).
enum class TCallOutcome { eAnswered, eNotSent, eUnknown };

// A synchronous call that failed, as it came back. It travels whole from the call to whoever shows or
// logs it, and each makes its own text from it there: a text made earlier would have to be taken
// apart again, and a body can hold anything.
struct TCallFailure {
    // The answer's body as it came (a JSON refusal, a proxy's page), or the library's own words
    // ("Invalid dll").
    QString Body;
    // The transport's state.
    THttpsWithCertCheckResponseStatusEnum State = eHttpsWithCertCheckResponseStatusUnknownError;
    // The HTTP status code of the answer; 0 when none came.
    int32_t Status = 0;
    // The code's reason phrase ("Bad Request"); empty for 0 and for a code without one.
    QString Phrase;
};

// The failure of a response that is not a success.
TCallFailure CallFailureOf(const THttpsWithCertCheckResponse& aResponse);
TCallOutcome OutcomeOf(const TCallFailure& aFailure);

// As the cloud log has always had it: the body, " (Status=", the state's name, ", Code=", the phrase
// and ")".
QString CallFailureLogText(const TCallFailure& aFailure);

// Whether a body that is words follows the reason phrase ("Not Found: no such collection"): a preview
// page has the room for it, the status line and a message box say the phrase alone.
enum class TBodyAfterPhrase { eNo, eYes };

// In words: the service's message, else what the state means, else the reason phrase (with the body
// when asked and it is words), else a body that is words. Empty when none of them says anything.
QString CallFailureInWords(const TCallFailure& aFailure,
                           TBodyAfterPhrase aBodyAfterPhrase = TBodyAfterPhrase::eNo);
