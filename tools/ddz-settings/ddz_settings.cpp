// ddz-settings: writes a fresh settings file of the system, with new random scrambler values,
// for the program and servers of one installation (mode 0600, replaced in one step).
//
//     ddz-settings --out FILE [--login-hosts H[,H2,H3]] [--login-port N]
//                  [--account-endpoint URL] [--account-ca FILE] [--web-mobile-base URL]
//                  [--web-main-base URL] [--store-products P1,P2,P3,P4]
//                  [--verify-sandbox URL] [--verify-production URL] [--reporter-id ID]
//                  [--service-phone NUMBER] [--download-page URL] [--device-identifier ID]
//
// One login host stands for all three. Without --login-port the file names a loopback port
// on which nothing listens now, so that a program run against it meets no server at all
// rather than a stranger's. Prints the file's path, never its values.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/Settings/SystemSettings.h"
#include "tools/CommandLine.h"

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";
constexpr unsigned long kMaxPort = 65535;

// A loopback port the system hands out now (nothing listens on it); 0 when it cannot.
std::uint16_t freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string hosts = kLoopbackHost;
    unsigned long port = 0;
    std::string products = ",,,";
    SystemSettings settings;

    tools::CommandLine line(
        "ddz-settings",
        "--out FILE [--login-hosts H[,H2,H3]] [--login-port N] [--account-endpoint URL] "
        "[--account-ca FILE] [--web-mobile-base URL] [--web-main-base URL] "
        "[--store-products P1,P2,P3,P4] [--verify-sandbox URL] [--verify-production URL] "
        "[--reporter-id ID] [--service-phone NUMBER] [--download-page URL] "
        "[--device-identifier ID]");
    line.text("--out", out);
    line.text("--login-hosts", hosts);
    line.count("--login-port", port, 1, kMaxPort);
    line.text("--account-endpoint", settings.accountEndpoint);
    line.text("--account-ca", settings.accountCaFile);
    line.text("--web-mobile-base", settings.webMobileBase);
    line.text("--web-main-base", settings.webMainBase);
    line.text("--store-products", products);
    line.text("--verify-sandbox", settings.storeVerifySandbox);
    line.text("--verify-production", settings.storeVerifyProduction);
    line.text("--reporter-id", settings.reporterId);
    line.text("--service-phone", settings.servicePhone);
    line.text("--download-page", settings.downloadPage);
    line.text("--device-identifier", settings.deviceIdentifier);
    if (!line.parse(argc, argv)) return line.exitStatus();

    if (out.empty()) {
        std::fprintf(stderr, "ddz-settings: --out FILE is required\n");
        return 2;
    }
    std::vector<std::string> hostList = splitCommas(hosts);
    if (hostList.size() == 1) hostList.assign(SystemSettings::kLoginHostCount, hostList[0]);
    if (hostList.size() != SystemSettings::kLoginHostCount) {
        std::fprintf(stderr, "ddz-settings: --login-hosts takes one host or three\n");
        return 2;
    }
    std::copy(hostList.begin(), hostList.end(), settings.loginHosts.begin());
    const std::vector<std::string> productList = splitCommas(products);
    if (productList.size() != SystemSettings::kStoreProductCount) {
        std::fprintf(stderr, "ddz-settings: --store-products takes four products\n");
        return 2;
    }
    std::copy(productList.begin(), productList.end(), settings.storeProducts.begin());

    settings.loginPort = static_cast<std::uint16_t>(port != 0 ? port : freeLoopbackPort());
    const std::optional<PacketCipherSettings> cipher = makeRandomCipherSettings();
    if (!cipher) return 1;
    settings.cipher = *cipher;
    // The writer logs why it refuses or fails.
    if (!writeSystemSettings(out, settings)) return 1;
    std::printf("ddz-settings: wrote %s\n", out.c_str());
    return 0;
}
