#pragma once
// LoginService: the login server as a local service. It names itself as all three login
// hosts (127.0.0.1) with its port in the settings, and announces every service's rooms.

#include <memory>

#include "servers/AccountBook.h"
#include "servers/LocalService.h"
#include "servers/LoginServer.h"

namespace servers {

class LoginService : public LocalService {
  public:
    explicit LoginService(AccountBook& accounts, LoginServer::Options options = {})
        : _accounts(accounts), _options(options) {}

    const char* name() const override { return "login server"; }
    bool bind(SystemSettings& settings, std::vector<RoomEntry>& rooms) override;
    bool start(const SystemSettings& settings, const std::vector<RoomEntry>& rooms) override;
    void stop() override;

  private:
    AccountBook& _accounts;
    const LoginServer::Options _options;
    std::unique_ptr<LoginServer> _server;  // made by bind()
};

}  // namespace servers
