/*
 * Runs the account server as a local service. bind() builds an AccountServer from the stored
 * certificate directory, the demo-code flag, the four local store products and the settings'
 * service phone, starts it, and lets it write its own details into the settings. start() only
 * reports whether bind() made the server, and stop() stops it if it exists.
 */
#include "servers/AccountService.h"

#include <utility>

namespace servers {

// The array is built once, on the first call, and every caller gets a reference to that same
// array.
const std::array<std::string, 4>& AccountService::localStoreProducts() {
    static const std::array<std::string, 4> kProducts = {"local.ddz.coins61", "local.ddz.coins62",
                                                         "local.ddz.coins63", "local.ddz.coins64"};
    return kProducts;
}

AccountService::AccountService(AccountBook& accounts, std::string certificateDirectory,
                               bool demoCodes, std::function<void(const SentSms&)> smsListener)
    : _accounts(accounts),
      _certificateDirectory(std::move(certificateDirectory)),
      _demoCodes(demoCodes),
      _smsListener(std::move(smsListener)) {}

// If start() fails, this returns false but keeps _server set, so a later stop() still reaches the
// server. The settings are written only after a successful start.
bool AccountService::bind(SystemSettings& settings, std::vector<RoomEntry>&) {
    AccountServer::Options options;
    options.certificateDirectory = _certificateDirectory;
    options.rules.demoCodes = _demoCodes;
    options.rules.storeProducts = localStoreProducts();
    options.servicePhone = settings.servicePhone;
    _server = std::make_unique<AccountServer>(_accounts, std::move(options));
    _server->setSmsListener(_smsListener);
    if (!_server->start()) return false;
    _server->describeIn(settings);
    return true;
}

bool AccountService::start(const SystemSettings&, const std::vector<RoomEntry>&) {
    // It serves from bind() on: nothing reaches it before the settings name its port.
    return _server != nullptr;
}

void AccountService::stop() {
    if (_server) _server->stop();
}

}  // namespace servers
