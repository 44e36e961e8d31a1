#pragma once
// WebPages: small stand-ins for the operator's web pages, served by the account interface
// under two web bases: the mobile pages under kMobileBasePath (notice, activities, match
// list, more games, payment) and the main site under kMainBasePath (customer service). The
// notice links to the customer-service page with "target=openbrowser", the mark that sends
// a link to the system browser.
//
// Every value a page shows from its address is escaped; a page never shows a password, even
// when an address carries one.
//
// Plain functions; safe from any thread.

#include <string>

#include "servers/HttpForm.h"

namespace servers {

constexpr const char* kMobileBasePath = "/mobile";
constexpr const char* kMainBasePath = "/main";

struct WebPage {
    int status = 200;  // 404 for an address that names no page
    std::string html;
};

// The page at `path` (without the query) for the address's query fields; `servicePhone` is
// shown on the customer-service page when not empty.
WebPage webPage(const std::string& path, const HttpForm& query, const std::string& servicePhone);

}  // namespace servers
