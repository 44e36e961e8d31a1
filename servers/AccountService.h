#pragma once
// AccountService: the account interface (AccountServer) as a local service. It writes the
// account endpoint and its certificate, the two web bases, the store's four product
// identifiers and both receipt-verification addresses into the settings, and shares the
// account book with the login server, so that an account registered here signs in there.

#include <functional>
#include <memory>
#include <string>

#include "servers/AccountBook.h"
#include "servers/AccountServer.h"
#include "servers/LocalService.h"

namespace servers {

class AccountService : public LocalService {
  public:
    // The store identifiers of the products 61 to 64 that the local runs use.
    static const std::array<std::string, 4>& localStoreProducts();

    // The server's certificates go into certificateDirectory; demoCodes makes every code
    // picture show 1234 and every SMS code 0000; smsListener hears of every SMS code sent.
    AccountService(AccountBook& accounts, std::string certificateDirectory, bool demoCodes,
                   std::function<void(const SentSms&)> smsListener = {});

    const char* name() const override { return "account server"; }
    bool bind(SystemSettings& settings, std::vector<RoomEntry>& rooms) override;
    bool start(const SystemSettings& settings, const std::vector<RoomEntry>& rooms) override;
    void stop() override;

    // The server, once bound.
    AccountServer* server() { return _server.get(); }

  private:
    AccountBook& _accounts;
    const std::string _certificateDirectory;
    const bool _demoCodes;
    std::function<void(const SentSms&)> _smsListener;
    std::unique_ptr<AccountServer> _server;  // made by bind()
};

}  // namespace servers
