// The store facade, its bridge and the sandbox store, without the hall: the records the
// bridge makes, the products requests, the local receipt verification, finishing, the
// facade's records, and the unfinished transactions kept in the store's file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "game/Login/Store.h"
#include "game/Login/StoreProduct.h"
#include "game/Login/StoreReceipts.h"
#include "game/Login/linux/Store_natv.h"
#include "tests/game/Login/StoreTestSupport.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/WithinSeconds.h"

namespace {

using engine::extension::Store;
using engine::extension::StorePaymentTransaction;
using Outcome = FakeStore::Outcome;

// What the facade's observer and a products request's delegate were told.
struct Recorder : engine::extension::StoreTransactionObserver,
                  engine::extension::StoreProductsRequestDelegate {
    virtual ~Recorder() = default;
    // The RefPtr keeps each record alive after the facade lets its entry go, through finishing or
    // replacement, so tests can read it later.
    struct Told {
        std::string slot;
        engine::RefPtr<StorePaymentTransaction> record;
    };
    void transactionCompleted(StorePaymentTransaction* t) override {
        told.push_back({"completed", t});
    }
    void transactionFailed(StorePaymentTransaction* t) override { told.push_back({"failed", t}); }
    void transactionRestored(StorePaymentTransaction* t) override {
        told.push_back({"restored", t});
    }
    // Each completion replaces both lists rather than adding to them, and counts one more
    // completion.
    void requestProductsCompleted(engine::__Array* products, engine::__Array* invalid) override {
        loaded.clear();
        invalidIds.clear();
        // A null products array counts as none loaded.
        for (ssize_t i = 0; products && i < products->count(); ++i) {
            loaded.push_back(
                dynamic_cast<engine::extension::StoreProduct*>(products->getObjectAtIndex(i))
                    ->getProductIdentifier());
        }
        // Records whether an invalid array was passed at all, so a null array can be told from an
        // empty one.
        invalidGiven = invalid != nullptr;
        for (ssize_t i = 0; invalid && i < invalid->count(); ++i)
            invalidIds.push_back(
                dynamic_cast<engine::__String*>(invalid->getObjectAtIndex(i))->getCString());
        ++completions;
    }
    void requestProductsFailed(int code, const std::string& message) override {
        failures.push_back({code, message});
    }
    std::vector<Told> told;
    std::vector<std::string> loaded;
    std::vector<std::string> invalidIds;
    bool invalidGiven = false;
    int completions = 0;
    std::vector<std::pair<int, std::string>> failures;
};

// makeHall is cleared before the base SetUp, so no hall is built; the recorder is registered as
// observer only if the base setup did not fail.
class StoreBridgeTest : public store_test::StoreTest {
  protected:
    void SetUp() override {
        makeHall = false;
        StoreTest::SetUp();
        if (HasFatalFailure()) return;
        Store::sharedStore()->postInitWithTransactionObserver(&recorder);
    }
    // The recorder is detached as observer and as products delegate before the base fixture tears
    // the store down.
    void TearDown() override {
        Store::sharedStore()->removeTransactionObserver(&recorder);
        Store::sharedStore()->forgetProductsDelegate(&recorder);
        StoreTest::TearDown();
    }

    // Asks for the first four catalogue identifiers, lets settle() deliver the answer, and
    // requires all four loaded, so buy() can use indices 0 to 3.
    void loadProducts() {
        Store::sharedStore()->requestProductData({store_test::kProducts, store_test::kProducts + 4},
                                                 &recorder);
        settle();
        ASSERT_EQ(recorder.loaded.size(), 4u);
    }
    // Buys product i (0 to 3) of the catalogue with the store's script.
    void buy(int i, const std::string& data = "") {
        ASSERT_TRUE(Store::sharedStore()->purchase(store_test::kProducts[i], data));
        settle();
    }

    Recorder recorder;
};

TEST_F(StoreBridgeTest, ProductsLoadOnceAskedAndUnknownIdentifiersComeBackInvalid) {
    // Purchases are refused before any product is loaded, and for a null or empty identifier; none
    // reaches the store.
    EXPECT_FALSE(Store::sharedStore()->purchase(store_test::kProducts[1]));
    EXPECT_FALSE(Store::sharedStore()->purchase(nullptr));
    EXPECT_FALSE(Store::sharedStore()->purchase(""));
    EXPECT_TRUE(store->payments().empty());

    // The store treats kProducts[3] as invalid; "no.such.product" is unknown to it.
    store->setInvalidIdentifiers({store_test::kProducts[3]});
    Store::sharedStore()->requestProductData(
        {store_test::kProducts[0], store_test::kProducts[3], "no.such.product"}, &recorder);
    // A second request before the first answers is refused at once.
    Store::sharedStore()->requestProductData({store_test::kProducts[1]}, &recorder);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(
        recorder.failures[0],
        (std::pair<int, std::string>{-2, "StoreProductsRequestErrorPreviousRequestNotCompleted"}));
    EXPECT_EQ(recorder.completions, 0);  // never inside the call
    settle();
    // Only kProducts[0] loads; the marked and the unknown identifiers come back invalid, in the
    // order they were asked.
    EXPECT_EQ(recorder.loaded, std::vector<std::string>{store_test::kProducts[0]});
    EXPECT_EQ(recorder.invalidIds,
              (std::vector<std::string>{store_test::kProducts[3], "no.such.product"}));
    EXPECT_TRUE(Store::sharedStore()->isProductLoaded(store_test::kProducts[0]));
    EXPECT_TRUE(Store::sharedStore()->purchase(store_test::kProducts[0]));
    // An invalid identifier stays unbuyable even after the request completed.
    EXPECT_FALSE(Store::sharedStore()->purchase(store_test::kProducts[3]));

    // Every identifier known: no invalid list at all.
    store->setInvalidIdentifiers({});
    // With no invalid identifiers the delegate gets no invalid array at all.
    loadProducts();
    EXPECT_FALSE(recorder.invalidGiven);
}

TEST_F(StoreBridgeTest, ACancelledOrFailedProductsRequestTellsItsDelegate) {
    Store::sharedStore()->requestProductData({store_test::kProducts[0]}, &recorder);
    // Cancelling tells the delegate at once with code -1, and settle() brings no completion
    // afterwards.
    Store::sharedStore()->cancelRequestProductData();
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0],
              (std::pair<int, std::string>{-1, "StoreProductsRequestErrorCancelled"}));
    settle();
    EXPECT_EQ(recorder.completions, 0);  // the cancelled answer never comes

    // The store answers the next request with failure code 5 and its message, passed through
    // unchanged.
    store->failProductsRequests(5, "无法连接到 App Store");
    Store::sharedStore()->requestProductData({store_test::kProducts[0]}, &recorder);
    settle();
    ASSERT_EQ(recorder.failures.size(), 2u);
    EXPECT_EQ(recorder.failures[1], (std::pair<int, std::string>{5, "无法连接到 App Store"}));
    // A delegate that went away hears nothing.
    store->failProductsRequests(0, "");
    Store::sharedStore()->requestProductData({store_test::kProducts[0]}, &recorder);
    // The delegate is forgotten after the request and before settle(), so no completion reaches
    // it.
    Store::sharedStore()->forgetProductsDelegate(&recorder);
    settle();
    EXPECT_EQ(recorder.completions, 0);
}

TEST_F(StoreBridgeTest, EachOutcomeBecomesARecordOfItsStateAndReachesItsSlot) {
    const struct {
        Outcome outcome;
        const char* slot;
        int state;
        int errorCode;
    } cases[] = {
        {Outcome{Outcome::Kind::Approve, 0, "", false}, "completed", 2, 0},
        {Outcome{Outcome::Kind::Cancel, 0, "", false}, "failed", 5, 2},
        {Outcome{Outcome::Kind::Fail, 2, "用户取消", false}, "failed", 5, 2},
        {Outcome{Outcome::Kind::Fail, 0, "未知错误", false}, "failed", 3, 0},
        {Outcome{Outcome::Kind::Fail, 3, "无法付款", false}, "failed", 3, 3},
    };
    // Each case buys kProducts[2] with its own outcome and checks the single record the observer
    // gets.
    loadProducts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot + std::to_string(c.state) + "/" + std::to_string(c.errorCode));
        recorder.told.clear();
        store->script(c.outcome);
        buy(2, "order:63:7:42");
        // Exactly one call per purchase.
        ASSERT_EQ(recorder.told.size(), 1u);  // "purchasing" reaches nobody
        const StorePaymentTransaction* record = recorder.told[0].record.get();
        EXPECT_EQ(recorder.told[0].slot, c.slot);
        EXPECT_EQ(record->getTransactionState(), c.state);
        EXPECT_EQ(record->getErrorCode(), c.errorCode);
        EXPECT_EQ(record->getProductIdentifier(), store_test::kProducts[2]);
        EXPECT_EQ(record->getApplicationUsername(), "order:63:7:42");
        EXPECT_EQ(record->getQuantity(), 1);
        // -1 is the verify status with no verification mode set.
        EXPECT_EQ(record->getReceiptVerifyStatus(), -1);
        EXPECT_EQ(record->getTransactionIdentifier().size(), 16u);
        // Only state 2, the approved case, carries a receipt: a sandbox receipt naming this
        // record's transaction identifier and the product.
        if (c.state == 2) {
            const std::string receipt(reinterpret_cast<const char*>(record->getReceiptData()),
                                      static_cast<std::size_t>(record->getReceiptDataLength()));
            EXPECT_TRUE(isSandboxReceipt(receipt));
            EXPECT_NE(receipt.find("\"transaction-id\" = \"" + record->getTransactionIdentifier() +
                                   "\";"),
                      std::string::npos);
            EXPECT_NE(receipt.find(std::string("\"product-id\" = \"") + store_test::kProducts[2]),
                      std::string::npos);
        } else {
            // The other states carry no receipt but do have an error description.
            EXPECT_EQ(record->getReceiptData(), nullptr);
            EXPECT_EQ(record->getReceiptDataLength(), 0);
            EXPECT_FALSE(record->getErrorDescription().empty());
        }
        // Each record is finished, so neither the store nor the facade keeps anything after the
        // loop.
        Store::sharedStore()->finishTransaction(recorder.told[0].record.get());
    }
    EXPECT_TRUE(store->unfinished().empty());
    EXPECT_TRUE(Store::sharedStore()->heldTransactions().empty());
}

TEST_F(StoreBridgeTest, FinishingTakesTheTransactionOutOfTheStoreWhetherTheFacadeHoldsItOrNot) {
    loadProducts();
    buy(0);
    buy(1);
    // Two purchases, two records, both unfinished in the store and both held by the facade.
    ASSERT_EQ(recorder.told.size(), 2u);
    EXPECT_EQ(store->unfinished().size(), 2u);
    EXPECT_EQ(Store::sharedStore()->heldTransactions().size(), 2u);

    // The same transaction delivered again: one record held, the older one let go.
    const std::string again = recorder.told[0].record->getTransactionIdentifier();
    // Registering the observer again makes the store deliver both unfinished transactions once
    // more: four records told, still two held.
    Store::sharedStore()->postInitWithTransactionObserver(&recorder);
    settle();
    ASSERT_EQ(recorder.told.size(), 4u);
    EXPECT_EQ(Store::sharedStore()->heldTransactions().size(), 2u);
    // The facade's entry for the first transaction is now its newer record, told[2].
    EXPECT_EQ(Store::sharedStore()->heldTransactions().at(again).get(),
              recorder.told[2].record.get());

    // A record the facade does not hold (its entry replaced) still finishes in the store.
    Store::sharedStore()->finishTransaction(recorder.told[0].record.get());
    EXPECT_EQ(store->unfinished().size(), 1u);
    EXPECT_EQ(Store::sharedStore()->heldTransactions().count(again), 0u);
    // Finishing the second transaction's newer record empties both.
    Store::sharedStore()->finishTransaction(recorder.told[3].record.get());
    EXPECT_TRUE(store->unfinished().empty());
    EXPECT_TRUE(Store::sharedStore()->heldTransactions().empty());
}

TEST_F(StoreBridgeTest,
       UnfinishedTransactionsOutliveTheStoreInAPrivateFileAndComeBackWithTheirOrder) {
    loadProducts();
    // The final true holds the transaction in purchasing, so nobody hears of it until
    // releaseHeld().
    store->script(Outcome{Outcome::Kind::Approve, 0, "", true});
    buy(1, "order:62:100001:42");
    EXPECT_TRUE(recorder.told.empty());  // held: still purchasing
    store->releaseHeld();
    ASSERT_EQ(recorder.told.size(), 1u);
    const std::string id = recorder.told[0].record->getTransactionIdentifier();

    struct stat info {};
    ASSERT_EQ(::stat(queuePath().c_str(), &info), 0);
    // The queue file's permission bits are 0600: readable and writable by the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next run: a new store on the same file reports it again to the new observer.
    recorder.told.clear();
    // The shared store is destroyed and a new one is installed on the same file, as in a new run.
    Store_natv::purgeSharedStore();
    store = installStore();
    Store::sharedStore()->postInitWithTransactionObserver(&recorder);
    // Nothing is reported inside the registration call; the store's delivery comes with settle().
    EXPECT_TRUE(recorder.told.empty());
    settle();
    ASSERT_EQ(recorder.told.size(), 1u);
    const StorePaymentTransaction* again = recorder.told[0].record.get();
    EXPECT_EQ(again->getTransactionIdentifier(), id);
    EXPECT_EQ(again->getApplicationUsername(), "order:62:100001:42");
    EXPECT_EQ(again->getTransactionState(), 2);
    EXPECT_GT(again->getReceiptDataLength(), 0);
    Store::sharedStore()->finishTransaction(recorder.told[0].record.get());
    // A fresh store reading the file finds nothing, so finishing also updated the file.
    EXPECT_TRUE(installStore()->unfinished().empty());
}

TEST_F(StoreBridgeTest, AnUnreadableFileIsSetAsideNotOverwritten) {
    // Nested deep enough to run a recursive parser off the stack (two megabytes).
    const std::string deep(2 * 1000 * 1000, '[');
    // Two damaged contents: truncated JSON, and two million opening brackets.
    for (const std::string& damaged : {std::string("{\"transactions\": [not json"), deep}) {
        SCOPED_TRACE(damaged.substr(0, 40));
        scratch.write("/store-transactions.json", damaged);
        // Removes the set-aside copy of the previous iteration, so the existence check below
        // concerns this load only.
        std::remove(scratch.path("/store-transactions.json.unreadable").c_str());
        test_support::StandardOutputCapture log;
        store = installStore();
        EXPECT_TRUE(store->unfinished().empty());
        // The damaged file is moved aside under the .unreadable name, not rewritten in place.
        EXPECT_FALSE(scratch.exists("/store-transactions.json"));
        EXPECT_TRUE(scratch.exists("/store-transactions.json.unreadable"));
        // A plain comparison keeps a failure from printing two megabytes of brackets.
        EXPECT_TRUE(scratch.read("/store-transactions.json.unreadable") == damaged)
            << "the damaged file was not kept whole";
        EXPECT_NE(log.text().find("FakeStore: the unfinished transactions' file cannot be read; "
                                  "set aside as " +
                                  queuePath() + ".unreadable"),
                  std::string::npos)
            << log.text();
    }

    // An entry without its identifiers is skipped; the rest is read.
    scratch.write("/store-transactions.json",
                  R"({"transactions":[{"product":"p"},)"
                  R"({"identifier":"1","product":"p","state":"purchased","receipt":"r"}]})");
    store = installStore();
    ASSERT_EQ(store->unfinished().size(), 1u);
    EXPECT_EQ(store->unfinished()[0].receipt, "r");
}

// A named pipe in the file's place (no writer will ever come) must not hold the start: it is
// set aside like any other file that cannot be read.
TEST(FakeStoreFile, ANamedPipeInItsPlaceIsSetAsideWithoutWaiting) {
    test_support::ScratchDirectory scratch;
    const std::string path = scratch.path(FakeStore::kQueueFileName);
    // Opening a named pipe for reading can block until a writer comes; the watchdog fails the test
    // if building the store hangs.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    test_support::expectWithinSeconds(test_support::kWatchdogSeconds, [&] {
        const FakeStore store(path, [] { return std::vector<std::string>(); });
        return store.unfinished().empty();
    });
    struct stat st {};
    // The pipe itself is moved aside, still a pipe, and nothing remains at the original path.
    ASSERT_EQ(stat((path + ".unreadable").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_NE(stat(path.c_str(), &st), 0);
}

TEST_F(StoreBridgeTest, TheLocalVerificationDecidesBetweenCompletedAndFailed) {
    // The transaction the replies are checked against: this identifier and this product.
    const StoreBackendTransaction paid = [] {
        StoreBackendTransaction t;
        t.identifier = "1000000000000007";
        t.productIdentifier = "test.coins62";
        return t;
    }();
    const std::string nestedReply(1000 * 1000, '[');
    const struct {
        const char* reply;
        int status;
    } cases[] = {
        {R"({"status":0,"receipt":{"transaction_id":"1000000000000007","product_id":"test.coins62"}})",
         0},
        {R"({"status":"0","receipt":{"transaction_id":"1000000000000007","product_id":"test.coins62"}})",
         0},
        {R"({"status":0,"receipt":{"transaction_id":"1000000000000007","product_id":"test.coins63"}})",
         -4},
        {R"({"status":0,"receipt":{"transaction_id":"1000000000000008","product_id":"test.coins62"}})",
         -4},
        {R"({"status":0,"receipt":{"product_id":"test.coins62"}})", -4},
        {R"({"status":0})", -4},
        {R"({"status":21007})", 21007},
        {R"({"status":"21002"})", 21002},
        {"<html>busy</html>", -2},
        {"", -2},
        // A million opening brackets would run a recursive parser off the stack.
        {nestedReply.c_str(), -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(Store_natv::verifyStatusOfReply(c.reply, paid), c.status);
    }

    // Mode 1 end to end: the request, then the reply's verdict in the record.
    Store_natv::sharedStore()->setReceiptVerifyMode(1);
    Store_natv::sharedStore()->setIsSandbox(true);
    loadProducts();
    buy(1);
    ASSERT_TRUE(recorder.told.empty());
    const account_test::SentRequest sent = last(Store_natv::kVerifyTag);
    EXPECT_EQ(sent.request->getUrl(), store_test::kVerifySandbox);
    EXPECT_EQ(sent.request->getHeaders(),
              std::vector<std::string>{"Content-Type: application/json"});
    EXPECT_EQ(sent.body().rfind("{\"receipt-data\":\"", 0), 0u) << sent.body();
    // The transaction identifier comes from the store's unfinished list, so the reply can name it.
    const std::string id = store->unfinished().at(0).identifier;
    account_test::answer(
        sent, account_test::replyWith(R"({"status":0,"receipt":{"transaction_id":")" + id +
                                      R"(","product_id":"test.coins62"}})")
                  .get());
    ASSERT_EQ(recorder.told.size(), 1u);
    EXPECT_EQ(recorder.told[0].slot, "completed");
    EXPECT_EQ(recorder.told[0].record->getReceiptVerifyStatus(), 0);
    EXPECT_EQ(recorder.told[0].record->getReceiptVerifyMode(), 1);

    // A failed transfer reaches the failed slot with verify status -3, while the transaction's own
    // state stays 2.
    buy(1);
    account_test::answer(last(Store_natv::kVerifyTag), account_test::failedTransfer().get());
    ASSERT_EQ(recorder.told.size(), 2u);
    EXPECT_EQ(recorder.told[1].slot, "failed");
    EXPECT_EQ(recorder.told[1].record->getReceiptVerifyStatus(), -3);
    EXPECT_EQ(recorder.told[1].record->getTransactionState(), 2);

    // A reply after the bridge is gone reaches nobody.
    buy(1);
    const account_test::SentRequest late = last(Store_natv::kVerifyTag);
    // The shared store is destroyed before the reply comes; the fixture drops its pointer with it,
    // and the late answer tells nobody.
    Store_natv::purgeSharedStore();
    store = nullptr;
    account_test::answer(late, account_test::replyWith("{}").get());
    EXPECT_EQ(recorder.told.size(), 2u);
}

TEST(StoreReceipts, Base64IsWholeForEveryLengthAndLogNotesShowOnlyAPrefix) {
    const struct {
        std::string bytes;
        const char* encoded;
    } exact[] = {
        {"", ""}, {"a", "YQ==\n"}, {"ab", "YWI=\n"}, {"abc", "YWJj\n"}, {"abcd", "YWJjZA==\n"}};
    for (const auto& c : exact) {
        EXPECT_EQ(receiptBase64(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                static_cast<int>(c.bytes.size())),
                  c.encoded);
    }
    // 54 bytes encode to exactly 72 characters, the longest line allowed, so 53, 54 and 55
    // straddle a line break; 158 and 4000 take several lines.
    for (const std::size_t length : {53u, 54u, 55u, 158u, 4000u}) {
        SCOPED_TRACE(length);
        std::string bytes;
        // Bytes from i * 7 + 3, wrapping, cover non-text values as well as text.
        for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(i * 7 + 3);
        const std::string encoded = receiptBase64(
            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(length));
        EXPECT_EQ(store_test::decodeBase64(encoded), bytes);
        ASSERT_FALSE(encoded.empty());
        EXPECT_EQ(encoded.back(), '\n');
        // The count restarts at each newline, so every line of the encoding must stay within 72
        // characters.
        std::size_t line = 0;
        for (const char c : encoded) {
            line = c == '\n' ? 0 : line + 1;
            EXPECT_LE(line, 72u);
        }
    }
    const std::string receipt = "\"environment\" = \"Sandbox\";\n\"transaction-id\" = \"1\";";
    const std::string note = receiptLogNote(receipt);
    // The note gives the byte count and only the receipt's first eight characters, then an
    // ellipsis.
    EXPECT_EQ(note, std::to_string(receipt.size()) + " bytes, starting \"environ...");
    EXPECT_TRUE(isSandboxReceipt(receipt));
    // A leading space defeats the check: the receipt must begin with the sandbox environment line.
    EXPECT_FALSE(isSandboxReceipt(" " + receipt));
    EXPECT_FALSE(isSandboxReceipt("\"environment\" = \"Production\";"));
}

}  // namespace
