#pragma once
// The store facade of the application: it buys loaded products, finishes transactions and
// hands every transaction the store bridge (Store_natv) reports to the one observer the
// application registered, as a record (StorePaymentTransaction) it keeps until the
// application finishes it. Products are loaded by a products request, answered to its
// delegate.
//
// Neither the observer nor the products request's delegate is owned: whoever registers one
// takes it away again (removeTransactionObserver, forgetProductsDelegate) before it goes.
//
// One instance, made on first use. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "game/Login/StorePaymentTransaction.h"

namespace engine {
class __Array;

namespace extension {

// Told of every transaction the store reports, by its state.
class StoreTransactionObserver {
  public:
    virtual void transactionCompleted(StorePaymentTransaction* transaction) = 0;
    virtual void transactionFailed(StorePaymentTransaction* transaction) = 0;
    virtual void transactionRestored(StorePaymentTransaction* transaction) = 0;

  protected:
    ~StoreTransactionObserver() = default;
};

// Told how a products request ended: the products loaded (StoreProduct objects) and the
// identifiers the store does not know (__String objects; null when there are none), or the
// failure's code and text.
class StoreProductsRequestDelegate {
  public:
    // The products request failures of the bridge.
    static constexpr int kErrorCancelled = -1;
    static constexpr int kErrorPreviousRequestNotCompleted = -2;

    virtual void requestProductsCompleted(__Array* products, __Array* invalidProductIds) = 0;
    virtual void requestProductsFailed(int errorCode, const std::string& message) = 0;

  protected:
    ~StoreProductsRequestDelegate() = default;
};

class Store : public StoreTransactionObserver {
  public:
    static Store* sharedStore();
    // The instance when one exists, without making one.
    static Store* instanceIfAny();
    // Forgets the instance and every record it holds (tests).
    static void purgeSharedStore();
    // The bridge forgets this facade as its observer.
    virtual ~Store();

    // Keeps the application's observer and starts the bridge with this facade as its
    // observer; the store then reports the transactions left unfinished before.
    void postInitWithTransactionObserver(StoreTransactionObserver* observer);
    // Forgets the observer when it is the registered one.
    void removeTransactionObserver(StoreTransactionObserver* observer);
    StoreTransactionObserver* getTransactionObserver() const { return _observer; }

    // Buys one of a loaded product; false (nothing bought) for a null or empty identifier or
    // a product not loaded. The application data travels with the payment and comes back in
    // its transaction's record.
    bool purchase(const char* productIdentifier, const std::string& applicationUsername = "");
    // Finishes the record's transaction in the store (also when this facade does not hold the
    // record) and lets the held record go.
    void finishTransaction(StorePaymentTransaction* transaction);

    // Loads the products of `identifiers`; the delegate hears how it ended.
    void requestProductData(const std::vector<std::string>& identifiers,
                            StoreProductsRequestDelegate* delegate);
    void cancelRequestProductData();
    // The delegate is no longer told of the pending request (it is going away).
    void forgetProductsDelegate(StoreProductsRequestDelegate* delegate);
    bool isProductLoaded(const std::string& identifier) const;

    // The bridge's reports: each record is held under its transaction identifier (replacing
    // and releasing one held before under it), then the observer's slot of the same name is
    // called.
    void transactionCompleted(StorePaymentTransaction* transaction) override;
    void transactionFailed(StorePaymentTransaction* transaction) override;
    void transactionRestored(StorePaymentTransaction* transaction) override;

    // The records held, by transaction identifier.
    const std::map<std::string, RefPtr<StorePaymentTransaction>>& heldTransactions() const {
        return _transactions;
    }

  private:
    Store() = default;
    void hold(StorePaymentTransaction* transaction);

    StoreTransactionObserver* _observer = nullptr;  // not owned
    std::map<std::string, RefPtr<StorePaymentTransaction>> _transactions;
};

}  // namespace extension
}  // namespace engine
