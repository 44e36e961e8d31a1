/*
 * A lazily made single facade between the application and the Store_natv bridge. Purchases,
 * product requests and finishing go down to the bridge. The bridge's transaction reports come back
 * through this facade's observer overrides, which hold each record by transaction identifier and
 * pass it on to the registered observer. A record stays held until finishTransaction erases it.
 */
#include "game/Login/Store.h"

#include "game/Login/linux/Store_natv.h"

namespace engine {
namespace extension {

namespace {
// Kept to the end of the process (no destructor runs at exit, where the bridge it would call
// may be gone already); tests purge it.
Store* g_store = nullptr;
}  // namespace

Store* Store::sharedStore() {
    // Freed only by purgeSharedStore.
    if (g_store == nullptr) g_store = new Store();
    return g_store;
}

Store::~Store() {
    // instanceIfAny avoids creating a bridge only to detach from it.
    if (Store_natv* bridge = Store_natv::instanceIfAny()) bridge->forgetTransactionObserver(this);
}

Store* Store::instanceIfAny() { return g_store; }

void Store::purgeSharedStore() {
    delete g_store;
    g_store = nullptr;
}

void Store::postInitWithTransactionObserver(StoreTransactionObserver* observer) {
    // Set before the bridge starts, so reports of transactions left unfinished earlier already
    // find the observer.
    _observer = observer;
    Store_natv::sharedStore()->postInitWithTransactionObserver(this);
}

void Store::removeTransactionObserver(StoreTransactionObserver* observer) {
    // Only the registered pointer clears it; any other pointer leaves the observer in place.
    if (_observer == observer) _observer = nullptr;
}

bool Store::purchase(const char* productIdentifier, const std::string& applicationUsername) {
    // A null identifier is refused here; an empty or unloaded product is left to the bridge's
    // answer.
    if (productIdentifier == nullptr) return false;
    return Store_natv::sharedStore()->purchase(productIdentifier, applicationUsername);
}

void Store::finishTransaction(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    // The record may be the one held: keep it alive until the store is done with it.
    const RefPtr<StorePaymentTransaction> keep(transaction);
    Store_natv::sharedStore()->finishTransaction(transaction);
    const auto found = _transactions.find(transaction->getTransactionIdentifier());
    // Erasing releases the held reference; keep stops that from destroying the record before this
    // function returns.
    if (found != _transactions.end()) _transactions.erase(found);
}

void Store::requestProductData(const std::vector<std::string>& identifiers,
                               StoreProductsRequestDelegate* delegate) {
    Store_natv::sharedStore()->requestProductData(identifiers, delegate);
}

void Store::cancelRequestProductData() { Store_natv::sharedStore()->cancelRequestProductData(); }

void Store::forgetProductsDelegate(StoreProductsRequestDelegate* delegate) {
    // Uses instanceIfAny so that forgetting a delegate never creates the bridge.
    if (Store_natv* bridge = Store_natv::instanceIfAny()) bridge->forgetProductsDelegate(delegate);
}

bool Store::isProductLoaded(const std::string& identifier) const {
    return Store_natv::sharedStore()->isProductLoaded(identifier);
}

void Store::hold(StorePaymentTransaction* transaction) {
    // Assignment replaces and releases any record held under the same identifier, so repeated
    // reports of one transaction leave one entry.
    _transactions[transaction->getTransactionIdentifier()] = transaction;
}

void Store::transactionCompleted(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    // Held before the observer is called, so the observer can see it in heldTransactions or finish
    // it during the call.
    hold(transaction);
    // With no observer the record is still held, waiting for finishTransaction.
    if (_observer) _observer->transactionCompleted(transaction);
}

void Store::transactionFailed(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    hold(transaction);
    if (_observer) _observer->transactionFailed(transaction);
}

void Store::transactionRestored(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    hold(transaction);
    if (_observer) _observer->transactionRestored(transaction);
}

}  // namespace extension
}  // namespace engine
