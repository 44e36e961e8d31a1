// The store's and the payment's outside input as the hall reads it: any bytes. The first byte
// chooses the reader, the rest is its input:
//   0: the store's receipt verification reply (Store_natv::verifyStatusOfReply): a verdict
//      for any bytes;
//   1: a URL that opens the application (WXApi::handleOpenURL), handled only as a payment
//      answer of the registered application, which then reaches the handler exactly once.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/Login/StorePaymentTransaction.h"
#include "game/Login/linux/Store_natv.h"
#include "game/Login/linux/WXApi.h"

namespace {

struct CountingHandler : WXApiDelegate {
    virtual ~CountingHandler() = default;
    void onReq(BaseReq*) override { ++requests; }
    void onResp(BaseResp* response) override {
        if (dynamic_cast<PayResp*>(response) == nullptr) __builtin_trap();
        ++responses;
    }
    int requests = 0;
    int responses = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        StoreBackendTransaction paid;
        paid.identifier = "1000000000000007";
        paid.productIdentifier = "local.ddz.coins62";
        const int status = Store_natv::verifyStatusOfReply(input, paid);
        // Not JSON is its own verdict: such a reply never counts as verified.
        if (status == engine::extension::StorePaymentTransaction::kVerifyOk &&
            input.find('{') == std::string::npos)
            __builtin_trap();
        return 0;
    }
    WXApi::registerApp("wx1a2b", "kravo");
    CountingHandler handler;
    const bool handled = WXApi::handleOpenURL(input, &handler);
    WXApi::clearHandledURLs();
    if (handler.requests != 0 || handler.responses != (handled ? 1 : 0)) __builtin_trap();
    if (handled && input.rfind("wx1a2b://pay", 0) != 0) __builtin_trap();
    return 0;
}
