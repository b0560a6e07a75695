#pragma once

// The method of a request, from the cloud session down to the service's HTTPS library and the vendor
// client: one enumeration, which every switch over it names case by case without a default, so that
// the compiler finds a method a switch leaves out and no unknown method is sent as another.

namespace tqhsx {

enum class THttpMethod { eGet, ePost, ePut, eDelete };

// "GET", "POST", "PUT", "DELETE".
constexpr const char* MethodName(THttpMethod aMethod) {
    switch (aMethod) {
    case THttpMethod::eGet:
        return "GET";
    case THttpMethod::ePost:
        return "POST";
    case THttpMethod::ePut:
        return "PUT";
    case THttpMethod::eDelete:
        return "DELETE";
    }
    return "";
}

// The method sends a body.
constexpr bool HasBody(THttpMethod aMethod) {
    switch (aMethod) {
    case THttpMethod::ePost:
    case THttpMethod::ePut:
        return true;
    case THttpMethod::eGet:
    case THttpMethod::eDelete:
        return false;
    }
    return false;
}

} // namespace tqhsx
