#pragma once
// What the store bridge (Store_natv) needs of a platform store: products requests, a payment
// queue that reports every change of a transaction to its one observer, finishing, and the
// transactions left unfinished, reported again whenever an observer is set. On this platform
// the store is FakeStore; a real one would sit behind the same interface.
//
// Main thread only: the backend reports on the main thread, never inside the call that
// caused the report.

#include <memory>
#include <string>
#include <vector>

struct StoreBackendProduct {
    std::string identifier;
    std::string title;
    std::string description;
    float price = 0.0f;
    std::string priceLocale;
};

enum class StoreBackendState { Purchasing, Purchased, Failed, Restored, Deferred };

struct StoreBackendTransaction {
    std::string identifier;
    std::string productIdentifier;
    int quantity = 1;
    double date = 0.0;  // seconds since 1970
    StoreBackendState state = StoreBackendState::Purchasing;
    std::string receipt;  // bytes; purchased transactions only
    int errorCode = 0;
    std::string errorDescription;
    // What the application gave the payment.
    std::string applicationUsername;
    // The transaction a restored one restores; null otherwise.
    std::shared_ptr<const StoreBackendTransaction> original;
};

using StoreBackendTransactions = std::vector<std::shared_ptr<const StoreBackendTransaction>>;

class StoreBackendObserver {
  public:
    virtual void updatedTransactions(const StoreBackendTransactions& transactions) = 0;
    virtual void productsResponse(int requestId, const std::vector<StoreBackendProduct>& products,
                                  const std::vector<std::string>& invalidIdentifiers) = 0;
    virtual void productsRequestFailed(int requestId, int errorCode,
                                       const std::string& message) = 0;

  protected:
    ~StoreBackendObserver() = default;
};

class StoreBackend {
  public:
    virtual ~StoreBackend() = default;

    // The observer (not owned; null removes it). Setting one reports the unfinished
    // transactions to it.
    virtual void setObserver(StoreBackendObserver* observer) = 0;
    virtual bool canMakePayments() const = 0;
    // Starts a products request; its id comes back with the answer.
    virtual int requestProducts(const std::vector<std::string>& identifiers) = 0;
    // The request's answer never comes.
    virtual void cancelProductsRequest(int requestId) = 0;
    virtual void addPayment(const StoreBackendProduct& product, int quantity,
                            const std::string& applicationUsername) = 0;
    // Takes the transaction out of the unfinished ones; nothing for an unknown identifier.
    virtual void finishTransaction(const std::string& transactionIdentifier) = 0;
};
