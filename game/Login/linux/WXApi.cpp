#include "game/Login/linux/WXApi.h"

namespace {
std::vector<std::string>& urls() {
    static std::vector<std::string> handed;
    return handed;
}
}  // namespace

bool WXApi::handleOpenURL(const std::string& url) {
    urls().push_back(url);
    return false;
}

const std::vector<std::string>& WXApi::handledURLs() { return urls(); }

void WXApi::clearHandledURLs() { urls().clear(); }
