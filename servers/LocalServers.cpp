/*
 * Runs the added services as one group. start() draws a fresh cipher, resets the settings and the
 * room list, has each service bind in the order added, writes the settings file, and then starts
 * each service. Any failure logs, stops every service in reverse order and returns false.
 */
#include "servers/LocalServers.h"

#include <utility>

#include "engine/log/Log.h"

namespace servers {

LocalServers::~LocalServers() { stop(); }

void LocalServers::add(std::unique_ptr<LocalService> service) {
    _services.push_back(std::move(service));
}

bool LocalServers::start(const std::string& settingsPath) {
    const std::optional<PacketCipherSettings> cipher = makeRandomCipherSettings();
    if (!cipher) return false;
    _settings = SystemSettings();
    _settings.cipher = *cipher;
    _rooms.clear();
    for (const std::unique_ptr<LocalService>& service : _services) {
        if (!service->bind(_settings, _rooms)) {
            engine::log("local servers: the %s could not take its ports", service->name());
            // stop() calls stop on every service, including any that never bound or started.
            stop();
            return false;
        }
    }
    // The file is written only after every service has bound, so it already holds each service's
    // ports and its part of the settings.
    if (!writeSystemSettings(settingsPath, _settings)) {
        stop();
        return false;
    }
    for (const std::unique_ptr<LocalService>& service : _services) {
        if (!service->start(_settings, _rooms)) {
            engine::log("local servers: the %s did not start", service->name());
            stop();
            return false;
        }
    }
    return true;
}

void LocalServers::stop() {
    for (auto service = _services.rbegin(); service != _services.rend(); ++service)
        (*service)->stop();
}

}  // namespace servers
