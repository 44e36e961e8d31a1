/*
 * Splits URLs into scheme and host and uses them to gate script-scheme calls. shouldStartLoad
 * intercepts navigations whose scheme matches the script scheme and hands them to onJsCallback
 * only when mayCallEngine accepts the calling page. Every other navigation goes to
 * shouldStartLoading. Most view commands go straight to the backend; HTML strings first get a base
 * URL from fixBaseUrl, and frames are forwarded only when they change.
 */
#include "engine/ui/WebViewWrapper.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace ui {
namespace {

// Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::string urlScheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool allowed =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!allowed) return "";
    }
    return lower(url.substr(0, colon));
}

std::string urlHost(const std::string& url) {
    const size_t marker = url.find("://");
    if (marker == std::string::npos || urlScheme(url).empty()) return "";
    const size_t start = marker + 3;
    const size_t end = url.find_first_of("/?#\\", start);
    std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    const size_t port = authority.rfind(':');
    if (port != std::string::npos && authority.find(']') == std::string::npos) {
        authority.erase(port);
    }
    return lower(authority);
}

WebViewWrapper::WebViewWrapper(std::unique_ptr<WebViewBackend> backend)
    : _backend(std::move(backend)) {}

void WebViewWrapper::loadUrl(const std::string& url) { _backend->loadUrl(url); }

void WebViewWrapper::loadHTMLString(const std::string& html, const std::string& basePath) {
    _backend->loadHTMLString(html, fixBaseUrl(basePath, _resourceRoot));
}

std::string WebViewWrapper::fixBaseUrl(const std::string& basePath,
                                       const std::string& resourceRoot) {
    std::string path = basePath;
    // A path not starting with '/', an empty one included, goes under resourceRoot: "www" with
    // root "/res" becomes "/res/www/", so "a.png" in the page resolves to "/res/www/a.png".
    if (path.empty() || path[0] != '/') path = resourceRoot + "/" + path;
    std::string escaped;
    for (char c : path) {
        if (c == ' ') {
            escaped += "%20";
        } else {
            escaped += c;
        }
    }
    if (escaped.empty() || escaped.back() != '/') escaped += '/';
    return escaped;
}

void WebViewWrapper::setFrame(const Rect& frame) {
    // The first frame is always forwarded, even when it equals the default _frame.
    if (_frameSet && frame.equals(_frame)) return;
    _frame = frame;
    _frameSet = true;
    _backend->setFrame(frame);
}

bool WebViewWrapper::mayCallEngine(const std::string& pageUrl) const {
    if (urlScheme(pageUrl) != "https") return false;
    const std::string host = urlHost(pageUrl);
    if (host.empty()) return false;
    return std::any_of(_operatorHosts.begin(), _operatorHosts.end(),
                       [&](const std::string& allowed) { return lower(allowed) == host; });
}

bool WebViewWrapper::shouldStartLoad(const std::string& url, const std::string& pageUrl) {
    // Both sides are lower case, since urlScheme lowers its result and _jsScheme may not be
    // lowered.
    if (!_jsScheme.empty() && urlScheme(url) == lower(_jsScheme)) {
        if (onJsCallback && mayCallEngine(pageUrl)) onJsCallback(url);
        return false;
    }
    if (shouldStartLoading && !url.empty()) return shouldStartLoading(url);
    return true;
}

void WebViewWrapper::didFinishLoad(const std::string& url) {
    _pageUrl = url;
    if (didFinishLoading) didFinishLoading(url);
}

void WebViewWrapper::didFailLoad(const std::string& failingUrl) {
    if (!failingUrl.empty() && didFailLoading) didFailLoading(failingUrl);
}

}  // namespace ui
}  // namespace engine
