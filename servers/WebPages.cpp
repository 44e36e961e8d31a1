/*
 * Builds each page as one UTF-8 HTML string from a shared frame, and webPage picks the builder by
 * comparing the path exactly against the two base prefixes; anything else gets a 404 page. Query
 * values reach a page only through greeting and the payment type: the greeting escapes its value,
 * and the payment type only selects a fixed label, so the query text itself is never echoed there.
 */
#include "servers/WebPages.h"

namespace servers {

namespace {

// The title is escaped for both the title element and the heading; content goes in as it is, so
// callers escape any value they put in it.
std::string page(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           htmlEscape(title) +
           "</title>"
           "<style>body{font-family:sans-serif;margin:12px;background:#fdf6e3;color:#333}"
           "h1{font-size:20px;color:#b22222}li{margin:4px 0}</style></head>\n<body><h1>" +
           htmlEscape(title) + "</h1>\n" + content + "\n</body></html>\n";
}

// "玩家 <id>" for a page opened with a user id; empty when none came.
std::string greeting(const HttpForm& query) {
    const std::string user = query.value("userid");
    // An absent or empty userid gives no greeting, and the page starts straight with its list.
    if (user.empty()) return {};
    return "<p>欢迎您，玩家 " + htmlEscape(user) + "！</p>\n";
}

std::string noticePage(const HttpForm& query) {
    return page("游戏公告", greeting(query) +
                                "<ul><li>本地服务器已开启，祝您游戏愉快。</li>"
                                "<li>每日登录可领取金币奖励。</li>"
                                "<li><a href=\"" +
                                std::string(kMobileBasePath) +
                                "/activities/?new=1\">查看最新活动</a></li>"
                                "<li><a href=\"" +
                                std::string(kMainBasePath) +
                                "/service/service?target=openbrowser\">联系客服（在浏览器中打开）"
                                "</a></li></ul>");
}

std::string activitiesPage(const HttpForm& query) {
    return page("精彩活动", greeting(query) +
                                "<ul><li>新手礼包：注册即送金币。</li>"
                                "<li>绑定手机：首次绑定赠送金币。</li></ul>");
}

std::string matchListPage(const HttpForm& query) {
    return page("比赛列表", greeting(query) +
                                "<table><tr><th>比赛</th><th>时间</th></tr>"
                                "<tr><td>每日斗地主赛</td><td>20:00</td></tr>"
                                "<tr><td>周末大奖赛</td><td>周六 19:30</td></tr></table>");
}

std::string moreGamesPage() {
    return page("更多游戏", "<ul><li>经典斗地主</li><li>四人斗地主</li></ul>");
}

std::string paymentPage(const HttpForm& query) {
    const std::string type = query.value("type");
    // An unknown or missing type shows a fixed fallback label instead of the given value.
    const char* way = type == "msgpay"    ? "短信充值"
                      : type == "bankpay" ? "网银充值"
                      : type == "alipay"  ? "支付宝充值"
                                          : "未知的充值方式";
    return page("充值中心", greeting(query) + "<p>充值方式：" + std::string(way) + "</p>" +
                                "<p>这是本地服务器的示例页面，不会产生任何费用。</p>");
}

std::string servicePage(const std::string& servicePhone) {
    std::string content = "<p>如有问题，请联系我们的客服。</p>";
    // The phone comes from the caller of webPage, not from the address, and is escaped all the
    // same.
    if (!servicePhone.empty()) content += "<p>客服电话：" + htmlEscape(servicePhone) + "</p>";
    return page("客服中心", content);
}

}  // namespace

WebPage webPage(const std::string& path, const HttpForm& query, const std::string& servicePhone) {
    const std::string mobile = kMobileBasePath;
    const std::string main = kMainBasePath;
    // Paths must match exactly, trailing slash included; only the activities page accepts both
    // forms.
    if (path == mobile + "/notice/") return {200, noticePage(query)};
    if (path == mobile + "/activities/" || path == mobile + "/activities")
        return {200, activitiesPage(query)};
    if (path == mobile + "/matchlist/") return {200, matchListPage(query)};
    if (path == mobile + "/game") return {200, moreGamesPage()};
    if (path == mobile + "/payment/") return {200, paymentPage(query)};
    if (path == main + "/service/service") return {200, servicePage(servicePhone)};
    // The 404 page shows no query value.
    return {404, page("页面不存在", "<p>您访问的页面不存在。</p>")};
}

}  // namespace servers
