#pragma once

#include <curl/curl.h>

// The transport states of a request that the callers of the service's HTTPS library understand (the
// ordinals of its ResponseStatus), and the state of a libcurl failure. The program's own requests to the
// vendors report their failures in the same states, so both are told to a user in the same words.
namespace tqhsx {

enum TStatus : int {
    eSuccess = 0,
    eNameResolutionFailure = 1,
    eConnectFailure = 2,
    eReceiveFailure = 3,
    eSendFailure = 4,
    eRequestCanceled = 6,
    eProtocolError = 7,
    eConnectionClosed = 8,
    eTrustFailure = 9,
    eSecureChannelFailure = 10,
    eServerProtocolViolation = 11,
    eTimeout = 14,
    eProxyNameResolutionFailure = 15,
    eUnknownError = 16,
    eMessageLengthLimitExceeded = 17,
};

inline int StatusOf(CURLcode aCode) {
    switch (aCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return eNameResolutionFailure;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return eProxyNameResolutionFailure;
    case CURLE_COULDNT_CONNECT:
        return eConnectFailure;
    case CURLE_OPERATION_TIMEDOUT:
        return eTimeout;
    case CURLE_SEND_ERROR:
        return eSendFailure;
    case CURLE_RECV_ERROR:
        return eReceiveFailure;
    case CURLE_GOT_NOTHING:
        return eConnectionClosed;
    case CURLE_PEER_FAILED_VERIFICATION:
        return eTrustFailure;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return eSecureChannelFailure;
    case CURLE_WEIRD_SERVER_REPLY:
        return eServerProtocolViolation;
    case CURLE_ABORTED_BY_CALLBACK:
        return eRequestCanceled;
    case CURLE_FILESIZE_EXCEEDED:
        return eMessageLengthLimitExceeded;
    default:
        return eUnknownError;
    }
}

} // namespace tqhsx
