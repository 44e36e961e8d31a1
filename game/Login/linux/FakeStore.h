#pragma once
// FakeStore: the store of this platform, a sandbox of our own behind StoreBackend. Its
// catalogue is the four product identifiers of the settings file (6, 12, 18 and 25 yuan);
// any other identifier is invalid. A payment is confirmed by the player through a native
// alert ("取消" cancels it, "购买" buys), or, once scripted (tests), ends as the script says:
// approved, failed with a code, cancelled (code 2), or held until released. A bought
// transaction carries a sandbox receipt, one `"key" = "value";` line per field:
//
//     "environment" = "Sandbox";
//     "transaction-id" = "<its identifier>";
//     "product-id" = "<the product>";
//     "quantity" = "1";
//     "purchase-date-ms" = "<milliseconds since 1970>";
//
// Like a device's payment queue, it keeps every purchased, failed or restored transaction
// until the application finishes it, in a file of the writable directory (replaced in one
// step, mode 0600), and reports those again whenever an observer is set, in this run or the
// next. A file that cannot be read (anything but a regular file, damaged or over-deep JSON) is
// set aside (renamed with ".unreadable") with one log line, never overwritten; it is opened
// without waiting, so a named pipe in its place cannot hold the start.
//
// Reports reach the observer on a later tick of the director's scheduler, never inside the
// call that caused them. Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/Login/linux/StoreBackend.h"

class FakeStore : public StoreBackend {
  public:
    struct Outcome {
        enum class Kind { Approve, Fail, Cancel };
        Kind kind = Kind::Approve;
        // Fail: the store's code and text (Cancel always reports kCancelledCode).
        int errorCode = 0;
        std::string errorDescription;
        // The transaction stays "purchasing" until releaseHeld().
        bool held = false;
    };

    // The four product identifiers of the catalogue, in the order of the products 61 to 64.
    using Catalogue = std::function<std::vector<std::string>()>;

    static constexpr const char* kQueueFileName = "store-transactions.json";
    static constexpr int kCancelledCode = 2;
    static constexpr const char* kCancelledText = "用户取消了购买";
    // The confirmation alert's buttons.
    static constexpr int kCancelButton = 0;
    static constexpr int kBuyButton = 1;
    // The catalogue's prices and the coins each buys, in the order of the identifiers.
    static constexpr int kProductCount = 4;
    static constexpr int kPrices[kProductCount] = {6, 12, 18, 25};
    static constexpr int kCoins[kProductCount] = {60000, 12000, 18000, 25000};

    // The file `queuePath` keeps the unfinished transactions (read now); `catalogue` names the
    // products.
    FakeStore(std::string queuePath, Catalogue catalogue);
    // The program's: the file in the writable directory, the settings file's products.
    static std::unique_ptr<FakeStore> createDefault();
    ~FakeStore() override;

    FakeStore(const FakeStore&) = delete;
    FakeStore& operator=(const FakeStore&) = delete;

    // ---- Scripts (tests) ----------------------------------------------------------------------
    // Every payment from now on ends as `outcome` says, without an alert.
    void script(const Outcome& outcome);
    // Back to the player's confirmation through an alert.
    void confirmWithAlert();
    // These identifiers are answered as invalid even when in the catalogue.
    void setInvalidIdentifiers(std::set<std::string> identifiers) {
        _invalid = std::move(identifiers);
    }
    // Products requests fail with this code and text (code 0: they are answered again).
    void failProductsRequests(int errorCode, std::string message);
    // Ends the held payments as their outcome says.
    void releaseHeld();
    // Puts a transaction among the unfinished ones, as an earlier run would have left it.
    void addUnfinished(const StoreBackendTransaction& transaction);

    // ---- What a test reads ----------------------------------------------------------------------
    struct Payment {
        std::string productIdentifier;
        int quantity = 0;
        std::string applicationUsername;
    };
    const std::vector<Payment>& payments() const { return _payments; }
    std::vector<StoreBackendTransaction> unfinished() const;
    const std::string& queuePath() const { return _queuePath; }
    // The sandbox receipt of a transaction.
    static std::string receiptFor(const std::string& transactionIdentifier,
                                  const std::string& productIdentifier, int quantity,
                                  long long purchaseMs);

    // ---- StoreBackend ---------------------------------------------------------------------------
    void setObserver(StoreBackendObserver* observer) override;
    bool canMakePayments() const override { return true; }
    int requestProducts(const std::vector<std::string>& identifiers) override;
    void cancelProductsRequest(int requestId) override;
    void addPayment(const StoreBackendProduct& product, int quantity,
                    const std::string& applicationUsername) override;
    void finishTransaction(const std::string& transactionIdentifier) override;

    // The player pressed a button of the confirmation alert.
    void confirmationAnswered(int buttonIndex);

  private:
    struct Pending {
        std::shared_ptr<StoreBackendTransaction> transaction;
        Outcome outcome;
    };

    // Runs `work` on a later tick, unless this store is gone by then.
    void later(std::function<void()> work);
    void report(StoreBackendTransactions transactions);
    // The payment's transaction leaves "purchasing" as `outcome` says, is kept and reported.
    void conclude(const std::shared_ptr<StoreBackendTransaction>& transaction,
                  const Outcome& outcome);
    void askNextConfirmation();
    std::string newTransactionIdentifier();
    const StoreBackendProduct* catalogueProduct(const std::string& identifier,
                                                std::vector<StoreBackendProduct>* all) const;

    void load();
    void save() const;

    std::string _queuePath;
    Catalogue _catalogue;
    StoreBackendObserver* _observer = nullptr;  // not owned
    bool _scripted = false;
    Outcome _outcome;
    std::set<std::string> _invalid;
    int _productsErrorCode = 0;
    std::string _productsErrorMessage;
    int _nextRequestId = 1;
    std::set<int> _cancelledRequests;
    std::vector<Payment> _payments;
    // Purchased, failed and restored transactions not finished yet, oldest first.
    std::vector<std::shared_ptr<const StoreBackendTransaction>> _unfinished;
    std::vector<Pending> _held;
    // Payments waiting for the player's answer; the first is the one asked.
    std::deque<std::shared_ptr<StoreBackendTransaction>> _awaitingConfirmation;
    bool _asking = false;
    // Expires with the store: work handed to the scheduler checks it.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};
