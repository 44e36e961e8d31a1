/*
 * Bridges the engine's store extension to a platform StoreBackend, by default FakeStore, which is
 * made on first use. Products requests run one at a time; each answer fills the loaded-product
 * map, and purchase draws on that map. The backend reports transaction changes to
 * updatedTransactions. Each reported change becomes a StorePaymentTransaction record, which holds
 * the backend transaction so finishTransaction can name it. When the receipt-verify mode is
 * non-zero, a purchased transaction is first posted to a verification URL, and the reply's status
 * and receipt decide whether the observer hears of a completion or a failure. A products answer or
 * failure counts only while its id matches _productRequest; any other is ignored.
 */
#include "game/Login/linux/Store_natv.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "engine/core/JsonDepth.h"
#include "engine/core/RefPtr.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/log/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/Store.h"
#include "game/Login/StorePaymentTransaction.h"
#include "game/Login/StoreProduct.h"
#include "game/Login/StoreReceipts.h"
#include "game/Login/linux/FakeStore.h"

namespace {

using engine::extension::StorePaymentTransaction;
using engine::extension::StoreProductsRequestDelegate;

// Kept to the end of the process (no destructor runs at exit, where the facades that would
// call it may still be there); tests purge it.
Store_natv* g_instance = nullptr;

// The record's hold on the platform's transaction.
class BackendTransactionHolder : public engine::extension::StorePlatformTransaction {
  public:
    // Shares ownership of the backend's transaction, so it lives as long as the record does.
    // finishTransaction reads its identifier back through this holder.
    explicit BackendTransactionHolder(std::shared_ptr<const StoreBackendTransaction> held)
        : transaction(std::move(held)) {}
    std::shared_ptr<const StoreBackendTransaction> transaction;
};

// The "status" member as a number, whether the reply writes it as one or as a numeric text.
bool statusOf(const rapidjson::Value& reply, long long* status) {
    // Example: "status": 0 or "status": "0" gives 0 and true. "status": "12a" leaves end on 'a'
    // and gives false. A floating-point 0.0 is neither Int64 nor a string, so it is refused.
    const auto found = reply.FindMember("status");
    if (found == reply.MemberEnd()) return false;
    if (found->value.IsInt64()) {
        *status = found->value.GetInt64();
        return true;
    }
    if (!found->value.IsString() || found->value.GetStringLength() == 0) return false;
    char* end = nullptr;
    const char* text = found->value.GetString();
    *status = std::strtoll(text, &end, 10);
    return end != nullptr && *end == '\0';
}

// Example: "transaction_id": 42 gives "42". A missing member, or one of another type, gives "",
// which the caller treats as a mismatch.
std::string stringOf(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd()) return std::string();
    if (found->value.IsString())
        return std::string(found->value.GetString(), found->value.GetStringLength());
    if (found->value.IsInt64()) return std::to_string(found->value.GetInt64());
    return std::string();
}

}  // namespace

Store_natv* Store_natv::sharedStore() {
    // The pointer is deliberately never freed at exit; only purgeSharedStore deletes it.
    if (g_instance == nullptr) g_instance = new Store_natv();
    return g_instance;
}

Store_natv* Store_natv::instanceIfAny() { return g_instance; }

void Store_natv::purgeSharedStore() {
    delete g_instance;
    g_instance = nullptr;
}

Store_natv::~Store_natv() {
    // Detaches the store so the backend holds no pointer to a deleted observer.
    if (_backend) _backend->setObserver(nullptr);
}

void Store_natv::setBackend(std::unique_ptr<StoreBackend> backend) {
    // The old backend is detached and its pending request and products are dropped, because their
    // ids belong to it. The new backend is observed only if postInitWithTransactionObserver has
    // already run, and setting the observer makes it report its unfinished transactions.
    if (_backend) _backend->setObserver(nullptr);
    _backend = std::move(backend);
    _productRequest = 0;
    _loadedProducts.clear();
    if (_backend && _observing) _backend->setObserver(this);
}

StoreBackend* Store_natv::backend() {
    // The first use of any store call without a set backend installs FakeStore's default.
    if (!_backend) _backend = FakeStore::createDefault();
    return _backend.get();
}

// ---- Payments ----------------------------------------------------------------------------------

void Store_natv::postInitWithTransactionObserver(
    engine::extension::StoreTransactionObserver* observer) {
    // Set before the backend gets the observer, because setObserver reports the unfinished
    // transactions at once, and those must reach this observer.
    _transactionObserver = observer;
    _observing = true;
    backend()->setObserver(this);
}

bool Store_natv::canMakePurchases() { return backend()->canMakePayments(); }

bool Store_natv::purchase(const std::string& productIdentifier,
                          const std::string& applicationUsername) {
    // Only a product loaded by an earlier products answer can be bought; an unknown identifier
    // returns false without asking the backend. The quantity is always 1.
    const StoreBackendProduct* product = getProduct(productIdentifier);
    if (product == nullptr) return false;
    backend()->addPayment(*product, 1, applicationUsername);
    return true;
}

void Store_natv::finishTransaction(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    const auto* holder =
        dynamic_cast<const BackendTransactionHolder*>(transaction->getPlatformTransaction());
    // Only records made by createStorePaymentTransaction carry a BackendTransactionHolder; any
    // other record is ignored.
    if (holder == nullptr || !holder->transaction) return;
    backend()->finishTransaction(holder->transaction->identifier);
}

void Store_natv::updatedTransactions(const StoreBackendTransactions& transactions) {
    for (const auto& transaction : transactions) {
        if (!transaction) continue;
        // Purchasing and Deferred changes reach no observer. A purchase is reported at once,
        // unverified, when the mode is 0; otherwise it is reported later, from the verification's
        // reply.
        switch (transaction->state) {
            case StoreBackendState::Purchased:
                if (_receiptVerifyMode == 0) {
                    transactionCompleted(transaction, StorePaymentTransaction::kVerifyNotVerified);
                } else {
                    verifyTransactionReceipt(transaction);
                }
                break;
            case StoreBackendState::Failed:
                engine::log("%s", transaction->errorDescription.c_str());
                transactionFailed(transaction, StorePaymentTransaction::kVerifyNotVerified);
                break;
            case StoreBackendState::Restored:
                transactionRestored(transaction, StorePaymentTransaction::kVerifyNotVerified);
                break;
            case StoreBackendState::Purchasing:
            case StoreBackendState::Deferred:
                break;
        }
    }
}

void Store_natv::transactionCompleted(
    const std::shared_ptr<const StoreBackendTransaction>& transaction, int verifyStatus) {
    StorePaymentTransaction* record = createStorePaymentTransaction(transaction, verifyStatus);
    if (record && _transactionObserver) _transactionObserver->transactionCompleted(record);
}

void Store_natv::transactionFailed(
    const std::shared_ptr<const StoreBackendTransaction>& transaction, int verifyStatus) {
    StorePaymentTransaction* record = createStorePaymentTransaction(transaction, verifyStatus);
    if (record && _transactionObserver) _transactionObserver->transactionFailed(record);
}

void Store_natv::transactionRestored(
    const std::shared_ptr<const StoreBackendTransaction>& transaction, int verifyStatus) {
    StorePaymentTransaction* record = createStorePaymentTransaction(transaction, verifyStatus);
    if (record && _transactionObserver) _transactionObserver->transactionRestored(record);
}

StorePaymentTransaction* Store_natv::createStorePaymentTransaction(
    const std::shared_ptr<const StoreBackendTransaction>& transaction, int verifyStatus) {
    StorePaymentTransaction::Fields fields;
    fields.transactionIdentifier = transaction->identifier;
    fields.productIdentifier = transaction->productIdentifier;
    fields.quantity = transaction->quantity;
    fields.date = transaction->date;
    fields.applicationUsername = transaction->applicationUsername;
    fields.receiptVerifyMode = _receiptVerifyMode;
    fields.receiptVerifyStatus = verifyStatus;
    switch (transaction->state) {
        case StoreBackendState::Purchasing:
            fields.state = StorePaymentTransaction::kStatePurchasing;
            break;
        case StoreBackendState::Purchased:
            fields.state = StorePaymentTransaction::kStatePurchased;
            fields.receipt = transaction->receipt;
            break;
        case StoreBackendState::Failed:
            // A failure with FakeStore's cancel code becomes a cancellation; any other code stays
            // a failure, keeping its code and description.
            fields.state = transaction->errorCode == FakeStore::kCancelledCode
                               ? StorePaymentTransaction::kStateCancelled
                               : StorePaymentTransaction::kStateFailed;
            fields.errorCode = transaction->errorCode;
            fields.errorDescription = transaction->errorDescription;
            break;
        case StoreBackendState::Restored:
            fields.state = StorePaymentTransaction::kStateRestored;
            break;
        case StoreBackendState::Deferred:
            fields.state = StorePaymentTransaction::kStateNone;
            break;
    }
    StorePaymentTransaction* origin = nullptr;
    // A restored transaction's original gets its own record, made recursively and always
    // unverified, which is attached as the origin.
    if (transaction->original) {
        origin = createStorePaymentTransaction(transaction->original,
                                               StorePaymentTransaction::kVerifyNotVerified);
    }
    return StorePaymentTransaction::create(std::make_unique<BackendTransactionHolder>(transaction),
                                           fields, origin);
}

// ---- Products ----------------------------------------------------------------------------------

void Store_natv::requestProductData(const std::vector<std::string>& identifiers,
                                    StoreProductsRequestDelegate* delegate) {
    // Only one request at a time. While one is pending, or while the backend call below is still
    // running (-1), a new caller is told of the previous request and its delegate is not stored.
    if (_productRequest != 0) {
        if (delegate) {
            delegate->requestProductsFailed(
                StoreProductsRequestDelegate::kErrorPreviousRequestNotCompleted,
                kPreviousRequestNotCompleted);
        }
        return;
    }
    _productRequestDelegate = delegate;
    // Marked pending before the store is asked, so that nothing asks twice meanwhile.
    _productRequest = -1;
    _productRequest = backend()->requestProducts(identifiers);
}

void Store_natv::cancelRequestProductData() {
    if (_productRequest == 0) return;
    // The backend is told to drop the request so its answer never arrives; the delegate is cleared
    // before it hears of the cancellation.
    backend()->cancelProductsRequest(_productRequest);
    _productRequest = 0;
    StoreProductsRequestDelegate* delegate = _productRequestDelegate;
    _productRequestDelegate = nullptr;
    if (delegate) {
        delegate->requestProductsFailed(StoreProductsRequestDelegate::kErrorCancelled,
                                        kRequestCancelled);
    }
}

void Store_natv::forgetProductsDelegate(StoreProductsRequestDelegate* delegate) {
    // For a delegate that is going away. The request stays pending, and its answer is consumed
    // with no one told.
    if (_productRequestDelegate == delegate) _productRequestDelegate = nullptr;
}

bool Store_natv::isProductLoaded(const std::string& identifier) const {
    return _loadedProducts.count(identifier) != 0;
}

const StoreBackendProduct* Store_natv::getProduct(const std::string& identifier) const {
    const auto found = _loadedProducts.find(identifier);
    return found == _loadedProducts.end() ? nullptr : &found->second;
}

void Store_natv::productsResponse(int requestId, const std::vector<StoreBackendProduct>& products,
                                  const std::vector<std::string>& invalidIdentifiers) {
    // A stale or cancelled request's answer does not match _productRequest and is dropped.
    if (requestId != _productRequest) return;
    engine::__Array* loaded =
        engine::__Array::createWithCapacity(static_cast<ssize_t>(products.size()));
    for (const StoreBackendProduct& product : products) {
        // Products are merged into the map, never cleared here, so a later answer replaces entries
        // with the same identifier and keeps the others.
        _loadedProducts[product.identifier] = product;
        if (engine::extension::StoreProduct* record = engine::extension::StoreProduct::create(
                product.identifier, product.title, product.description, product.price,
                product.priceLocale)) {
            if (loaded) loaded->addObject(record);
        }
    }
    // Stays null when every identifier was valid, so the delegate gets null rather than an empty
    // array.
    engine::__Array* invalid = nullptr;
    if (!invalidIdentifiers.empty()) {
        invalid =
            engine::__Array::createWithCapacity(static_cast<ssize_t>(invalidIdentifiers.size()));
        for (const std::string& identifier : invalidIdentifiers) {
            if (invalid) invalid->addObject(engine::__String::create(identifier));
        }
    }
    // The request is cleared before the delegate is called, so the delegate may start the next
    // request from inside the callback.
    StoreProductsRequestDelegate* delegate = _productRequestDelegate;
    _productRequestDelegate = nullptr;
    _productRequest = 0;
    if (delegate) delegate->requestProductsCompleted(loaded, invalid);
}

void Store_natv::productsRequestFailed(int requestId, int errorCode, const std::string& message) {
    if (requestId != _productRequest) return;
    StoreProductsRequestDelegate* delegate = _productRequestDelegate;
    _productRequestDelegate = nullptr;
    _productRequest = 0;
    if (delegate) delegate->requestProductsFailed(errorCode, message);
}

// ---- The local verification --------------------------------------------------------------------

void Store_natv::verifyTransactionReceipt(
    const std::shared_ptr<const StoreBackendTransaction>& transaction) {
    if (transaction->state != StoreBackendState::Purchased) return;
    const std::string encoded =
        receiptBase64(reinterpret_cast<const unsigned char*>(transaction->receipt.data()),
                      static_cast<int>(transaction->receipt.size()));
    // A receipt that encodes to nothing is reported as completed with kVerifyNoText, and no
    // request is sent.
    if (encoded.empty()) {
        transactionCompleted(transaction, StorePaymentTransaction::kVerifyNoText);
        return;
    }
    // The body is {"receipt-data": "<base64 receipt>"}.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
    json.StartObject();
    json.Key("receipt-data");
    json.String(encoded.data(), static_cast<rapidjson::SizeType>(encoded.size()));
    json.EndObject();

    const SystemSettings* settings = installedSystemSettings();
    // The sandbox or production URL, chosen by _isSandbox; without installed settings the URL is
    // empty.
    const std::string url = settings == nullptr ? std::string()
                            : _isSandbox        ? settings->storeVerifySandbox
                                                : settings->storeVerifyProduction;
    const auto request = engine::RefPtr<engine::network::HttpRequest>::adopt(
        new (std::nothrow) engine::network::HttpRequest());
    if (!request) return;
    request->setUrl(url);
    request->setRequestType(engine::network::HttpRequest::Type::POST);
    request->setHeaders({"Content-Type: application/json"});
    request->setRequestData(buffer.GetString(), buffer.GetSize());
    request->setTag(kVerifyTag);
    // The view expires when the reply token does, which keeps a reply that arrives after the store
    // is gone from touching it. The shared transaction is captured by value, so it outlives the
    // backend's report.
    request->setResponseCallback([this, view = _replyToken.view(), transaction](
                                     engine::network::HttpClient*,
                                     engine::network::HttpResponse* response) {
        if (view.expired() || response == nullptr) return;
        // A transport failure is reported as a failed transaction with kVerifyRequestFailed.
        if (!response->isSucceed()) {
            transactionFailed(transaction, StorePaymentTransaction::kVerifyRequestFailed);
            return;
        }
        const std::vector<char>& body = response->responseData();
        const int status = verifyStatusOfReply(std::string(body.begin(), body.end()), *transaction);
        if (status == StorePaymentTransaction::kVerifyOk) {
            transactionCompleted(transaction, status);
        } else {
            transactionFailed(transaction, status);
        }
    });
    sendAccountRequest(request.get(), kVerifyRequestSeconds, false);
}

int Store_natv::verifyStatusOfReply(const std::string& reply,
                                    const StoreBackendTransaction& transaction) {
    // Deep nesting is refused before parsing, so rapidjson never recurses past kMaxJsonNesting
    // levels.
    if (!engine::jsonNestsWithin(reply.data(), reply.size())) {
        engine::log("Store_natv: the receipt verification's reply nests deeper than %zu levels",
                    engine::kMaxJsonNesting);
        return StorePaymentTransaction::kVerifyNotJson;
    }
    rapidjson::Document document;
    document.Parse(reply.data(), reply.size());
    if (document.HasParseError() || !document.IsObject()) {
        engine::log("Store_natv: the receipt verification's reply is not JSON (%zu bytes)",
                    reply.size());
        return StorePaymentTransaction::kVerifyNotJson;
    }
    long long status = 0;
    // A reply without a usable status counts as a mismatch.
    if (!statusOf(document, &status)) return StorePaymentTransaction::kVerifyMismatch;
    // Any non-zero status becomes the verify status as given: a status of 5 returns 5, and the
    // transaction is reported as failed.
    if (status != 0) return static_cast<int>(status);
    const auto receipt = document.FindMember("receipt");
    if (receipt == document.MemberEnd() || !receipt->value.IsObject())
        return StorePaymentTransaction::kVerifyMismatch;
    const std::string identifier = stringOf(receipt->value, "transaction_id");
    const std::string product = stringOf(receipt->value, "product_id");
    // Success needs the receipt's transaction id to equal the transaction's, and its product id to
    // equal the transaction's product. An empty id, or an empty product, is a mismatch even when
    // the other field matches.
    if (identifier.empty() || identifier != transaction.identifier || product.empty())
        return StorePaymentTransaction::kVerifyMismatch;
    return product == transaction.productIdentifier ? StorePaymentTransaction::kVerifyOk
                                                    : StorePaymentTransaction::kVerifyMismatch;
}
