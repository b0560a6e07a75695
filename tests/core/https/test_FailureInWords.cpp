// A failed call in the words a user reads: what the cloud said, or what the transport's state means.

#include "https/Unit_FailureInWords.h"

#include <gtest/gtest.h>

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

// The refused save showed the cloud's JSON body and the state's name as they came.
TEST(FailureInWords, AFailedCallSaysWhyInWordsNeverAsABodyOrAStateName) {
    struct Case {
        TCallFailure mFailure;
        const char* mWords;
    };
    const Case cases[] = {
        {Failure(R"({"Exception":"database busy"})", kProtocolError, 400), "database busy"},
        {Failure(R"({"Message":"Quota exceeded"})", kProtocolError, 403), "Quota exceeded"},
        {Failure(R"({"other":1})", kProtocolError, 500), "Internal Server Error"},
        {Failure("<html><body>502</body></html>", kProtocolError, 502), "Bad Gateway"},
        {Failure("", eHttpsWithCertCheckResponseStatusConnectionClosed),
         "The connection was closed before the answer came"},
        {Failure("", eHttpsWithCertCheckResponseStatusConnectFailure), "The server could not be reached"},
        {Failure("", eHttpsWithCertCheckResponseStatusTimeout), "The server did not answer in time"},
        {Failure("", eHttpsWithCertCheckResponseStatusNameResolutionFailure),
         "The server's name could not be found"},
        {Failure("Service down for maintenance", kProtocolError, 299), "Service down for maintenance"},
        // A body that looks like the log's own form is words like any other, and stays whole.
        {Failure("Paused (Status=Busy, Code=7)", kUnknownError), "Paused (Status=Busy, Code=7)"},
        {Failure("Invalid dll", kUnknownError), "Invalid dll"},
        {Failure(R"({"Exception":"x"})", kUnknownError), "x"},
        {Failure("", kUnknownError), ""},
        {Failure("[1,2]", kUnknownError), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallFailureInWords(c.mFailure), QString::fromUtf8(c.mWords))
            << c.mFailure.Body.toStdString();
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
        {Failure("", eHttpsWithCertCheckResponseStatusTrustFailure), " (Status=TrustFailure, Code=)",
         TCallOutcome::eNotSent},
        {Failure("odd", kUnknownError, 299), "odd (Status=UnknownError, Code=)", TCallOutcome::eAnswered},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallFailureLogText(c.mFailure), QString::fromUtf8(c.mLogged));
        EXPECT_EQ(OutcomeOf(c.mFailure), c.mOutcome) << c.mLogged;
    }
}

} // namespace
