#pragma once
// What came back for one request: whether the attempt completed, the status code (-1 when it
// did not), the header text, the body and the error text.
//
// Created by the client on the main thread when the request is handed over; the thread that
// performs the request fills the plain fields through a pointer and never touches the
// reference count. Released on the main thread after the callback.

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace network {

class HttpRequest;

class HttpResponse : public Ref {
  public:
    // Retains the request.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request.get(); }

    bool isSucceed() const { return _succeed; }
    void setSucceed(bool succeed) { _succeed = succeed; }

    std::vector<char>* getResponseData() { return &_responseData; }
    const std::vector<char>& responseData() const { return _responseData; }
    void setResponseData(std::vector<char> data) { _responseData = std::move(data); }

    // "HTTP/1.1 <code> <text>" and one "Name: value" line per header field, joined by line
    // feeds, with no line feed at the end.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    std::string responseHeaderText() const {
        return std::string(_responseHeader.begin(), _responseHeader.end());
    }
    void setResponseHeader(const std::string& text) {
        _responseHeader.assign(text.begin(), text.end());
    }

    int64_t getResponseCode() const { return _responseCode; }
    void setResponseCode(int64_t code) { _responseCode = code; }

    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    const std::string& errorText() const { return _errorBuffer; }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }

  private:
    RefPtr<HttpRequest> _request;  // retained
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = 0;
    std::string _errorBuffer;
};

}  // namespace network
}  // namespace engine
