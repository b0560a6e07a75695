// A failed call in the words a user reads: what the cloud said, or what the transport's state means.

#include "https/Unit_FailureInWords.h"

#include <gtest/gtest.h>

namespace {

// The refused save showed the cloud's JSON body and the state's name as they came.
TEST(FailureInWords, ACallsErrorTextSaysWhyInWordsNeverAsABodyOrAStateName) {
    struct Case {
        const char* mError;
        const char* mWords;
    };
    const Case cases[] = {
        {R"({"Exception":"database busy"} (Status=ProtocolError, Code=Bad Request))", "database busy"},
        {R"({"Message":"Quota exceeded"} (Status=ProtocolError, Code=Forbidden))", "Quota exceeded"},
        {R"({"other":1} (Status=ProtocolError, Code=Internal Server Error))", "Internal Server Error"},
        {"<html><body>502</body></html> (Status=ProtocolError, Code=Bad Gateway)", "Bad Gateway"},
        {" (Status=ConnectionClosed, Code=)", "The connection was closed before the answer came"},
        {" (Status=Timeout, Code=)", "The server did not answer in time"},
        {" (Status=NameResolutionFailure, Code=)", "The server's name could not be found"},
        {"Service down for maintenance (Status=ProtocolError, Code=)", "Service down for maintenance"},
        {"{\"Exception\":\"x\"} (Status=UnknownError, Code=)", "x"},
        {" (Status=UnknownError, Code=)", ""},
        {"[1,2] (Status=UnknownError, Code=)", ""},
        // Not a call's error text: an exception's own message.
        {"Not signed in", "Not signed in"},
        {"{\"Exception\":\"y\"}", "y"},
        {"{\"z\":1}", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallErrorInWords(QString::fromUtf8(c.mError)), QString::fromUtf8(c.mWords)) << c.mError;
}

} // namespace
