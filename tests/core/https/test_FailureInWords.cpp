// A failed call in the words a user reads: what the cloud said, or what the transport's state means.

#include "https/Unit_FailureInWords.h"

#include "CallOutcomePrinter.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TCallFailure Failure(const char* aBody, THttpsWithCertCheckResponseStatusEnum aState, int32_t aStatus = 0) {
    THttpsWithCertCheckResponse response;
    response.ResponseBody = QString::fromUtf8(aBody);
    response.ResponseStatus = aState;
    response.ResponseCode = aStatus;
    return CallFailureOf(response);
}

constexpr auto kProtocolError = eHttpsWithCertCheckResponseStatusProtocolError;
constexpr auto kUnknownError = eHttpsWithCertCheckResponseStatusUnknownError;

// The refused save showed the cloud's JSON body and the state's name as they came; a preview page
// showed the asynchronous client's text, a reason phrase or a state's name with " - " and the body, taken
// apart again. Both say it in words from the failure itself, a preview with a body of words after its
// reason phrase.
TEST(FailureInWords, AFailedCallSaysWhyInWordsNeverAsABodyOrAStateName) {
    struct Case {
        TCallFailure mFailure;
        const char* mWords;
        const char* mPreviewWords; // with the body after the phrase; nullptr: the same words
    };
    const Case cases[] = {
        {Failure(R"({"Exception":"database busy"})", kProtocolError, 400), "database busy", nullptr},
        {Failure(R"({"Message":"Quota exceeded"})", kProtocolError, 403), "Quota exceeded", nullptr},
        {Failure(R"({"Exception":"Invalid API key","StackTrace":"at Voxidra.Api"})", kProtocolError, 500),
         "Invalid API key", nullptr},
        {Failure(R"({"other":1})", kProtocolError, 500), "Internal Server Error", nullptr},
        {Failure(R"({"Code":17})", kProtocolError, 400), "Bad Request", nullptr},
        {Failure("<html><body>502</body></html>", kProtocolError, 502), "Bad Gateway", nullptr},
        {Failure("no such collection", kProtocolError, 404), "Not Found", "Not Found: no such collection"},
        {Failure("", kProtocolError, 404), "Not Found", nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusConnectionClosed),
         "The connection was closed before the answer came", nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusConnectFailure), "The server could not be reached",
         nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusTimeout), "The server did not answer in time", nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusNameResolutionFailure),
         "The server's name could not be found", nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusTrustFailure),
         "The server's certificate was not accepted", nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusSecureChannelFailure),
         "No secure connection could be made", nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusReceiveFailure), "The connection broke off", nullptr},
        {Failure("Service down for maintenance", kProtocolError, 299), "Service down for maintenance",
         nullptr},
        // A body that looks like the log's own form is words like any other, and stays whole.
        {Failure("Paused (Status=Busy, Code=7)", kUnknownError), "Paused (Status=Busy, Code=7)", nullptr},
        {Failure("Invalid dll", kUnknownError), "Invalid dll", nullptr},
        {Failure(R"({"Exception":"x"})", kUnknownError), "x", nullptr},
        {Failure("", kUnknownError), "", nullptr},
        {Failure("", eHttpsWithCertCheckResponseStatusRequestCanceled), "", nullptr},
        {Failure("[1,2]", kUnknownError), "", nullptr},
        // Only a document is no words: a database's diagnostic starts with its SQLSTATE in brackets.
        {Failure("[42501] ERROR: permission denied for table secret", kUnknownError),
         "[42501] ERROR: permission denied for table secret", nullptr},
        {Failure("[42501] ERROR: permission denied", kProtocolError, 500), "Internal Server Error",
         "Internal Server Error: [42501] ERROR: permission denied"},
        {Failure("{not a document", kUnknownError), "{not a document", nullptr},
        {Failure(R"(  {"Trace":[1]}  )", kUnknownError), "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFailure.Body.toStdString() + " " +
                     HttpsWithCertCheckResponseStatusName(c.mFailure.State).toStdString());
        EXPECT_EQ(CallFailureInWords(c.mFailure), QString::fromUtf8(c.mWords));
        EXPECT_EQ(CallFailureInWords(c.mFailure, TBodyAfterPhrase::eYes),
                  QString::fromUtf8(c.mPreviewWords ? c.mPreviewWords : c.mWords));
    }
}

// The cloud log keeps the whole answer in the form it has always had; what is known of the request's
// fate follows from the state and whether an answer came.
TEST(FailureInWords, TheLogHasTheWholeAnswerAndTheOutcomeFollowsFromWhatCame) {
    struct Case {
        TCallFailure mFailure;
        const char* mLogged;
        TCallOutcome mOutcome;
    };
    const Case cases[] = {
        {Failure(R"({"Exception":"x"})", kProtocolError, 400),
         R"({"Exception":"x"} (Status=ProtocolError, Code=Bad Request))", TCallOutcome::eAnswered},
        {Failure("", eHttpsWithCertCheckResponseStatusTimeout), " (Status=Timeout, Code=)",
         TCallOutcome::eUnknown},
        {Failure("", eHttpsWithCertCheckResponseStatusConnectionClosed), " (Status=ConnectionClosed, Code=)",
         TCallOutcome::eUnknown},
        {Failure("", eHttpsWithCertCheckResponseStatusConnectFailure), " (Status=ConnectFailure, Code=)",
         TCallOutcome::eNotSent},
        // No name, no connection: an offline Finish has saved nothing.
        {Failure("", eHttpsWithCertCheckResponseStatusNameResolutionFailure),
         " (Status=NameResolutionFailure, Code=)", TCallOutcome::eNotSent},
        {Failure("", eHttpsWithCertCheckResponseStatusTrustFailure), " (Status=TrustFailure, Code=)",
         TCallOutcome::eNotSent},
        {Failure("odd", kUnknownError, 299), "odd (Status=UnknownError, Code=)", TCallOutcome::eAnswered},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallFailureLogText(c.mFailure), QString::fromUtf8(c.mLogged));
        EXPECT_EQ(OutcomeOf(c.mFailure), c.mOutcome) << c.mLogged;
    }
}

// A failing row names the outcomes it compared, not their bytes.
TEST(FailureInWords, AnOutcomeInAFailureMessageIsItsName) {
    const std::pair<TCallOutcome, const char*> cases[] = {
        {TCallOutcome::eAnswered, "eAnswered"},
        {TCallOutcome::eNotSent, "eNotSent"},
        {TCallOutcome::eUnknown, "eUnknown"},
    };
    for (const auto& [outcome, name] : cases)
        EXPECT_EQ(::testing::PrintToString(outcome), name);
}

} // namespace
