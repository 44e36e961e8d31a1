/*
 * Runs the web view's navigation and load state: each navigation is recorded with the delegate's
 * decision, and only an allowed one becomes a load that sets the current page. A load then ends
 * once, through finishLoad or failLoad. HTML text and scripts are logged and dropped.
 */
#include "game/Login/linux/InAppWebView.h"

#include "engine/log/Log.h"

void InAppWebView::navigate(const std::string& url) {
    // With no shouldStartLoad set, every navigation is allowed; a refused one is still recorded
    // but changes neither the loads nor the current page.
    const bool allowed = !_delegate.shouldStartLoad || _delegate.shouldStartLoad(url);
    _decisions.push_back(Decision{url, allowed});
    if (!allowed) return;
    _loads.push_back(url);
    _current = url;
    _loading = true;
    if (_delegate.didStartLoad) _delegate.didStartLoad(url);
    if (_finishesAtOnce) finishLoad();
}

void InAppWebView::finishLoad() {
    // Only an open load ends, so a second finish or fail reports nothing.
    if (!_loading) return;
    _loading = false;
    if (_delegate.didFinishLoad) _delegate.didFinishLoad(_current);
}

void InAppWebView::failLoad() {
    if (!_loading) return;
    _loading = false;
    if (_delegate.didFailLoad) _delegate.didFailLoad(_current);
}

void InAppWebView::stopLoading() {
    _loading = false;
    // A stopped view tells its delegate nothing more.
    _delegate = Delegate();
}

void InAppWebView::reload() {
    // Goes through navigate, so the delegate is asked again.
    if (!_current.empty()) navigate(_current);
}

void InAppWebView::loadHTMLString(const std::string& html, const std::string& /*baseUrl*/) {
    engine::log("InAppWebView: an HTML text of %zu bytes has no page to show here; dropped",
                html.size());
}

void InAppWebView::evaluateJS(const std::string& script) {
    engine::log("InAppWebView: a script of %zu bytes has no page to run in here; dropped",
                script.size());
}
