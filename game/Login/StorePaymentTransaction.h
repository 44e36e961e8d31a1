#pragma once
// One transaction of the store as the store bridge (Store_natv) reports it to the
// application: its state, identifiers, quantity, date, receipt, error, the transaction it
// restores, and the receipt verification in force when it was made. Built by the bridge,
// handed out autoreleased; the store facade keeps it (retained) until the application
// finishes it.
//
// The payment's application data is what the application gave the purchase (the hall keeps
// its product number and order id there), so a transaction delivered again after a restart
// still names its order.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

namespace engine {
namespace extension {

// What the platform's transaction is to the bridge: the record owns one and deletes it with
// itself (the platform transaction lives as long as the record).
class StorePlatformTransaction {
  public:
    virtual ~StorePlatformTransaction() = default;
};

class StorePaymentTransaction : public Ref {
  public:
    enum State : int {
        kStateNone = 0,
        kStatePurchasing = 1,
        kStatePurchased = 2,
        kStateFailed = 3,
        kStateRestored = 4,
        kStateCancelled = 5,
    };

    // Receipt verification: not verified (the ordinary path); verified; the reply was not
    // JSON; the request failed; the receipt does not match the transaction; encoding the
    // receipt gave no text. Any other value is the verification service's "status".
    static constexpr int kVerifyNotVerified = -1;
    static constexpr int kVerifyOk = 0;
    static constexpr int kVerifyNotJson = -2;
    static constexpr int kVerifyRequestFailed = -3;
    static constexpr int kVerifyMismatch = -4;
    static constexpr int kVerifyNoText = -5;

    struct Fields {
        int state = kStateNone;
        std::string transactionIdentifier;
        std::string productIdentifier;
        int quantity = 0;
        double date = 0.0;  // seconds since 1970
        // The receipt's bytes; kept only when not empty.
        std::string receipt;
        int errorCode = 0;
        std::string errorDescription;
        std::string applicationUsername;
        int receiptVerifyMode = 0;
        int receiptVerifyStatus = kVerifyNotVerified;
    };

    // A new autoreleased record owning `platform` (may be null) and retaining `origin` (may
    // be null), or null.
    static StorePaymentTransaction* create(std::unique_ptr<StorePlatformTransaction> platform,
                                           const Fields& fields, StorePaymentTransaction* origin);

    StorePlatformTransaction* getPlatformTransaction() const { return _platform.get(); }
    int getTransactionState() const { return _fields.state; }
    const std::string& getTransactionIdentifier() const { return _fields.transactionIdentifier; }
    const std::string& getProductIdentifier() const { return _fields.productIdentifier; }
    int getQuantity() const { return _fields.quantity; }
    double getDate() const { return _fields.date; }
    // The receipt's bytes (null when there is none) and their number.
    const unsigned char* getReceiptData() const;
    int getReceiptDataLength() const { return static_cast<int>(_fields.receipt.size()); }
    int getErrorCode() const { return _fields.errorCode; }
    const std::string& getErrorDescription() const { return _fields.errorDescription; }
    const std::string& getApplicationUsername() const { return _fields.applicationUsername; }
    // The transaction this one restores, or null.
    StorePaymentTransaction* getOriginTransaction() const { return _origin.get(); }
    int getReceiptVerifyMode() const { return _fields.receiptVerifyMode; }
    int getReceiptVerifyStatus() const { return _fields.receiptVerifyStatus; }

  protected:
    StorePaymentTransaction() = default;
    ~StorePaymentTransaction() override = default;

  private:
    std::unique_ptr<StorePlatformTransaction> _platform;
    Fields _fields;
    RefPtr<StorePaymentTransaction> _origin;
};

}  // namespace extension
}  // namespace engine
