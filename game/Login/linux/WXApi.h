#pragma once
// The messaging service's SDK as far as the application's open-URL entry needs it: every URL
// that opens the application is handed here. Until the payment bridge arrives (issue 37) the
// handler only records the URL and handles nothing.
//
// Main thread only.

#include <string>
#include <vector>

class WXApi {
  public:
    // True when the SDK handled the URL.
    static bool handleOpenURL(const std::string& url);

    // The URLs handed over so far (tests), and forgetting them.
    static const std::vector<std::string>& handledURLs();
    static void clearHandledURLs();
};
