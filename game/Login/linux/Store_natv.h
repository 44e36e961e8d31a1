#pragma once
// The store bridge of this platform: the observer of the platform store's payment queue and
// the delegate of its products requests (StoreBackend, FakeStore by default). It keeps the
// products loaded so far, turns every transaction the store reports into a record
// (engine::extension::StorePaymentTransaction) for the store facade, and can verify a
// purchase's receipt with the store's verification service itself (mode 1), posting
// {"receipt-data": "<base64>"} to the settings file's sandbox or production address.
//
// Products requests: one at a time; a second while one is pending is refused at once with
// -2 "StoreProductsRequestErrorPreviousRequestNotCompleted"; a cancelled one reports -1
// "StoreProductsRequestErrorCancelled".
//
// Verification statuses (the record's): 0 verified, -2 the reply is not JSON, -3 the request
// failed, -4 the receipt does not match the transaction or its product, -5 the receipt
// encodes to nothing, any other value the service's own "status" (a number or a numeric
// text). Only a verified receipt reports the transaction completed; every other status
// reports it failed.
//
// One instance, made on first use. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/Login/ReplyToken.h"
#include "game/Login/linux/StoreBackend.h"

namespace engine {
namespace extension {
class StorePaymentTransaction;
class StoreProductsRequestDelegate;
class StoreTransactionObserver;
}  // namespace extension
}  // namespace engine

class Store_natv : public StoreBackendObserver {
  public:
    static constexpr const char* kPreviousRequestNotCompleted =
        "StoreProductsRequestErrorPreviousRequestNotCompleted";
    static constexpr const char* kRequestCancelled = "StoreProductsRequestErrorCancelled";
    // Seconds the verification request may take.
    static constexpr int kVerifyRequestSeconds = 15;
    // The request's tag.
    static constexpr const char* kVerifyTag = "verifyReceipt";

    static Store_natv* sharedStore();
    // The instance when one exists, without making one.
    static Store_natv* instanceIfAny();
    static void purgeSharedStore();
    virtual ~Store_natv();

    Store_natv(const Store_natv&) = delete;
    Store_natv& operator=(const Store_natv&) = delete;

    // The platform store (tests put theirs in before the first use; the program's is
    // FakeStore::createDefault()).
    void setBackend(std::unique_ptr<StoreBackend> backend);
    StoreBackend* backend();

    // Observes the store's payment queue and reports to `observer` (the facade); the store
    // then reports its unfinished transactions again.
    void postInitWithTransactionObserver(engine::extension::StoreTransactionObserver* observer);
    // Forgets the observer when it is `observer`.
    void forgetTransactionObserver(const engine::extension::StoreTransactionObserver* observer) {
        if (_transactionObserver == observer) _transactionObserver = nullptr;
    }
    bool canMakePurchases();
    // Adds a payment of one loaded product; false when the product is not loaded.
    bool purchase(const std::string& productIdentifier, const std::string& applicationUsername);
    void finishTransaction(engine::extension::StorePaymentTransaction* transaction);

    void requestProductData(const std::vector<std::string>& identifiers,
                            engine::extension::StoreProductsRequestDelegate* delegate);
    void cancelRequestProductData();
    void forgetProductsDelegate(engine::extension::StoreProductsRequestDelegate* delegate);
    bool isProductLoaded(const std::string& identifier) const;
    const StoreBackendProduct* getProduct(const std::string& identifier) const;
    void cleanCachedProducts() { _loadedProducts.clear(); }

    bool isSandbox() const { return _isSandbox; }
    void setIsSandbox(bool sandbox) { _isSandbox = sandbox; }
    int receiptVerifyMode() const { return _receiptVerifyMode; }
    void setReceiptVerifyMode(int mode) { _receiptVerifyMode = mode; }
    // Kept for the application; the verification itself posts to the settings' address.
    const std::string& receiptVerifyServerUrl() const { return _receiptVerifyServerUrl; }
    void setReceiptVerifyServerUrl(std::string url) { _receiptVerifyServerUrl = std::move(url); }

    // ---- StoreBackendObserver ----------------------------------------------------------------
    void updatedTransactions(const StoreBackendTransactions& transactions) override;
    void productsResponse(int requestId, const std::vector<StoreBackendProduct>& products,
                          const std::vector<std::string>& invalidIdentifiers) override;
    void productsRequestFailed(int requestId, int errorCode, const std::string& message) override;

    // The verification's reply text for a transaction: its status (a record's value).
    static int verifyStatusOfReply(const std::string& reply,
                                   const StoreBackendTransaction& transaction);

  private:
    Store_natv() = default;

    void transactionCompleted(const std::shared_ptr<const StoreBackendTransaction>& transaction,
                              int verifyStatus);
    void transactionFailed(const std::shared_ptr<const StoreBackendTransaction>& transaction,
                           int verifyStatus);
    void transactionRestored(const std::shared_ptr<const StoreBackendTransaction>& transaction,
                             int verifyStatus);
    engine::extension::StorePaymentTransaction* createStorePaymentTransaction(
        const std::shared_ptr<const StoreBackendTransaction>& transaction, int verifyStatus);
    void verifyTransactionReceipt(
        const std::shared_ptr<const StoreBackendTransaction>& transaction);

    std::unique_ptr<StoreBackend> _backend;
    bool _observing = false;
    std::map<std::string, StoreBackendProduct> _loadedProducts;
    // The pending products request's id (0: none) and its delegate (not owned).
    int _productRequest = 0;
    engine::extension::StoreProductsRequestDelegate* _productRequestDelegate = nullptr;
    engine::extension::StoreTransactionObserver* _transactionObserver = nullptr;  // not owned
    bool _isSandbox = false;
    int _receiptVerifyMode = 0;
    std::string _receiptVerifyServerUrl;
    // Verification replies that come after this bridge is gone are dropped.
    ReplyToken _replyToken;
};
