#pragma once
// One HTTP request as a caller builds it: method, URL, body, header lines, a tag and the
// callback that receives the response on the main thread.
//
// Reference counted like every engine object, so main thread only: the client retains the
// request when it is handed over and releases it on the main thread after the callback.

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace network {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
  public:
    enum class Type : int32_t { GET = 0, POST = 1, PUT = 2, DELETE = 3, UNKNOWN = 4 };

    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;
    using Selector = void (Ref::*)(HttpClient* client, HttpResponse* response);

    HttpRequest() = default;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    void setRequestData(const char* data, size_t length) {
        _requestData.assign(data, data + length);
    }
    const std::vector<char>& getRequestData() const { return _requestData; }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // The target receives the selector's call when no callback function is set; the request
    // keeps one reference to it.
    void setResponseCallback(Ref* target, Selector selector);
    Ref* getTarget() const { return _target.get(); }
    Selector getSelector() const { return _selector; }

    void setResponseCallback(Callback callback) { _callback = std::move(callback); }
    const Callback& getCallback() const { return _callback; }

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Each a line "Name: value"; the value is sent exactly as written after the colon.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

  private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    RefPtr<Ref> _target;  // retained
    Selector _selector = nullptr;
    Callback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

// The method text of a request type; empty for UNKNOWN (the transport's default, GET).
const char* methodName(HttpRequest::Type type);

}  // namespace network
}  // namespace engine
