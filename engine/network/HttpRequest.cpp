/*
 * Stores a request's callback target and selector, and turns a request type into the method text
 * sent with it.
 */
#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

void HttpRequest::setResponseCallback(Ref* target, Selector selector) {
    _target = target;
    _selector = selector;
}

// Any value other than the four named methods, UNKNOWN included, falls through to the empty text.
const char* methodName(HttpRequest::Type type) {
    switch (type) {
        case HttpRequest::Type::GET:
            return "GET";
        case HttpRequest::Type::POST:
            return "POST";
        case HttpRequest::Type::PUT:
            return "PUT";
        case HttpRequest::Type::DELETE:
            return "DELETE";
        case HttpRequest::Type::UNKNOWN:
            break;
    }
    return "";
}

}  // namespace network
}  // namespace engine
