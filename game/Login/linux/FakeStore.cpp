/*
 * Plays a store backend on the local machine. Products come from a catalogue read from the
 * installed settings. Each payment is reported as Purchasing and then as Purchased or Failed,
 * decided by a scripted Outcome or by the player's answer to a confirmation alert. Reports reach
 * the observer on a later engine-thread pass through later(), which drops the work once the store
 * is gone. Concluded transactions stay in _unfinished until finishTransaction; the list is saved
 * as JSON to the queue file on each addition or removal, read back by the constructor, and
 * reported again when an observer is set. Alerts are asked one at a time from
 * _awaitingConfirmation, with _asking preventing overlap.
 */
#include "game/Login/linux/FakeStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <utility>

#include "engine/app/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/RegularFile.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/Native.h"
#include "game/Login/linux/Native_natv.h"

namespace {

constexpr const char* kPriceLocale = "zh_CN@currency=CNY";
constexpr const char* kConfirmTitle = "App Store（沙盒）";
constexpr const char* kConfirmCancel = "取消";
constexpr const char* kConfirmBuy = "购买";
// A queue file larger than this is not one of ours.
constexpr std::size_t kMaxQueueFileBytes = 4 * 1024 * 1024;

// The alert's listener outlives any one store: it forwards to the store that asked, and to
// nobody once that store is gone.
class ConfirmationListener : public AlertViewDelegate {
  public:
    virtual ~ConfirmationListener() = default;
    // The store an answer goes to: set when a store shows its alert, cleared when that store gets
    // its answer or is destroyed.
    FakeStore* store = nullptr;
    void alertButtonClicked(int buttonIndex) override {
        if (store) store->confirmationAnswered(buttonIndex);
    }
};

// Never destroyed: a store destroyed late in the process's end still finds it.
ConfirmationListener& confirmationListener() {
    static ConfirmationListener* listener = new ConfirmationListener();
    return *listener;
}

long long nowMilliseconds() {
    using namespace std::chrono;
    // Wall-clock milliseconds since the epoch; addPayment divides by 1000 to get the transaction's
    // date in seconds.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const char* stateName(StoreBackendState state) {
    switch (state) {
        case StoreBackendState::Purchased:
            return "purchased";
        case StoreBackendState::Failed:
            return "failed";
        case StoreBackendState::Restored:
            return "restored";
        case StoreBackendState::Deferred:
            return "deferred";
        // Purchasing, like any value outside the enum, falls through to "purchasing".
        case StoreBackendState::Purchasing:
            break;
    }
    return "purchasing";
}

bool stateFromName(const std::string& name, StoreBackendState* state) {
    // Only the three final states are recognised; "purchasing", "deferred" or any other text
    // returns false, and load skips that entry.
    for (StoreBackendState s :
         {StoreBackendState::Purchased, StoreBackendState::Failed, StoreBackendState::Restored}) {
        if (name == stateName(s)) {
            *state = s;
            return true;
        }
    }
    return false;
}

const char* stringMember(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    // A missing member and a member of another JSON type both give null, so callers treat a wrong
    // type as absent.
    if (found == object.MemberEnd() || !found->value.IsString()) return nullptr;
    return found->value.GetString();
}

}  // namespace

FakeStore::FakeStore(std::string queuePath, Catalogue catalogue)
    : _queuePath(std::move(queuePath)), _catalogue(std::move(catalogue)) {
    // Reading the queue here puts transactions left from an earlier run into _unfinished before
    // any observer is set.
    load();
}

std::unique_ptr<FakeStore> FakeStore::createDefault() {
    const std::string directory = engine::FileUtils::getInstance()->getWritablePath();
    // An empty writable path gives an empty queue path, which turns load and save into no-ops. The
    // catalogue lambda reads the installed settings on each call, so it follows settings installed
    // after construction.
    return std::make_unique<FakeStore>(directory.empty() ? "" : directory + kQueueFileName, [] {
        const SystemSettings* settings = installedSystemSettings();
        if (settings == nullptr) return std::vector<std::string>();
        return std::vector<std::string>(settings->storeProducts.begin(),
                                        settings->storeProducts.end());
    });
}

FakeStore::~FakeStore() {
    // The listener is unhooked only if it still points here; queued later() work is already cut
    // off once _alive is gone with the object.
    if (confirmationListener().store == this) confirmationListener().store = nullptr;
}

// ---- Scripts -----------------------------------------------------------------------------------

void FakeStore::script(const Outcome& outcome) {
    // Every payment added from now on is concluded with a copy of this outcome, with no alert.
    _scripted = true;
    _outcome = outcome;
}

// Later payments go back to the alert; payments already scripted keep their queued outcome.
void FakeStore::confirmWithAlert() { _scripted = false; }

void FakeStore::failProductsRequests(int errorCode, std::string message) {
    // A nonzero code makes each later products request fail with it; passing 0 restores normal
    // answers.
    _productsErrorCode = errorCode;
    _productsErrorMessage = std::move(message);
}

void FakeStore::releaseHeld() {
    std::vector<Pending> held;
    // Swapping empties _held before the loop, and clearing held on each entry keeps conclude from
    // parking it again.
    held.swap(_held);
    for (Pending& pending : held) {
        pending.outcome.held = false;
        conclude(pending.transaction, pending.outcome);
    }
}

void FakeStore::addUnfinished(const StoreBackendTransaction& transaction) {
    _unfinished.push_back(std::make_shared<const StoreBackendTransaction>(transaction));
    save();
}

std::vector<StoreBackendTransaction> FakeStore::unfinished() const {
    std::vector<StoreBackendTransaction> copies;
    // Copies, so callers cannot change the shared records the observer was given.
    for (const auto& transaction : _unfinished) copies.push_back(*transaction);
    return copies;
}

std::string FakeStore::receiptFor(const std::string& transactionIdentifier,
                                  const std::string& productIdentifier, int quantity,
                                  long long purchaseMs) {
    // The text starts with the same characters as kSandboxReceiptMarker, so isSandboxReceipt
    // accepts these receipts.
    return "\"environment\" = \"Sandbox\";\n\"transaction-id\" = \"" + transactionIdentifier +
           "\";\n\"product-id\" = \"" + productIdentifier + "\";\n\"quantity\" = \"" +
           std::to_string(quantity) + "\";\n\"purchase-date-ms\" = \"" +
           std::to_string(purchaseMs) + "\";\n";
}

// ---- StoreBackend ------------------------------------------------------------------------------

void FakeStore::setObserver(StoreBackendObserver* observer) {
    _observer = observer;
    if (_observer == nullptr || _unfinished.empty()) return;
    // The list of records is copied now, so a later addition or finish does not change what this
    // report carries.
    StoreBackendTransactions again(_unfinished.begin(), _unfinished.end());
    later([this, again] { report(again); });
}

const StoreBackendProduct* FakeStore::catalogueProduct(
    const std::string& identifier, std::vector<StoreBackendProduct>* all) const {
    // all is rebuilt on each call, and the returned pointer points into it, so it stays valid only
    // while the caller's vector is unchanged.
    all->clear();
    std::vector<std::string> identifiers;
    if (_catalogue) identifiers = _catalogue();
    // Positions past kProductCount are ignored, and kCoins and kPrices are indexed by catalogue
    // position: for {"a", "", "c"} the products are "a" with kCoins[0] and "c" with kCoins[2].
    for (std::size_t i = 0; i < identifiers.size() && i < kProductCount; ++i) {
        if (identifiers[i].empty()) continue;
        StoreBackendProduct product;
        product.identifier = identifiers[i];
        product.title = std::to_string(kCoins[i]) + "金豆";
        product.description =
            "用" + std::to_string(kPrices[i]) + "元购买" + std::to_string(kCoins[i]) + "金豆";
        product.price = static_cast<float>(kPrices[i]);
        product.priceLocale = kPriceLocale;
        all->push_back(product);
    }
    for (const StoreBackendProduct& product : *all) {
        if (product.identifier == identifier) return &product;
    }
    return nullptr;
}

int FakeStore::requestProducts(const std::vector<std::string>& identifiers) {
    const int id = _nextRequestId++;
    if (_productsErrorCode != 0) {
        const int code = _productsErrorCode;
        // Code and message are copied now, so a later failProductsRequests does not change an
        // answer already queued.
        const std::string message = _productsErrorMessage;
        later([this, id, code, message] {
            // erase returns 0 only when the id was not cancelled; a cancelled request gets no
            // answer, and its mark is removed here.
            if (_cancelledRequests.erase(id) == 0 && _observer)
                _observer->productsRequestFailed(id, code, message);
        });
        return id;
    }
    std::vector<StoreBackendProduct> products;
    std::vector<std::string> invalid;
    std::vector<StoreBackendProduct> all;
    for (const std::string& identifier : identifiers) {
        // The catalogue is rebuilt for each identifier, and *product is copied before the next
        // call clears all.
        const StoreBackendProduct* product = catalogueProduct(identifier, &all);
        // An identifier in _invalid is reported invalid even when the catalogue has it.
        if (product != nullptr && _invalid.count(identifier) == 0) {
            products.push_back(*product);
        } else {
            invalid.push_back(identifier);
        }
    }
    later([this, id, products, invalid] {
        if (_cancelledRequests.erase(id) == 0 && _observer)
            _observer->productsResponse(id, products, invalid);
    });
    return id;
}

// Cancelling only marks the id; the queued answer checks the mark when it runs.
void FakeStore::cancelProductsRequest(int requestId) { _cancelledRequests.insert(requestId); }

void FakeStore::addPayment(const StoreBackendProduct& product, int quantity,
                           const std::string& applicationUsername) {
    // Each payment is recorded in _payments, whatever its outcome.
    _payments.push_back(Payment{product.identifier, quantity, applicationUsername});
    auto transaction = std::make_shared<StoreBackendTransaction>();
    transaction->identifier = newTransactionIdentifier();
    transaction->productIdentifier = product.identifier;
    transaction->quantity = quantity;
    // Milliseconds become seconds: 1500 ms gives 1.5.
    transaction->date = static_cast<double>(nowMilliseconds()) / 1000.0;
    transaction->applicationUsername = applicationUsername;
    transaction->state = StoreBackendState::Purchasing;
    // The Purchasing report is queued before the conclusion or the alert, and the Purchasing
    // record itself is never put in _unfinished.
    later([this, transaction] { report({transaction}); });
    if (_scripted) {
        // The outcome is copied when the payment is made, so a later script call does not change
        // it.
        const Outcome outcome = _outcome;
        later([this, transaction, outcome] { conclude(transaction, outcome); });
        return;
    }
    _awaitingConfirmation.push_back(transaction);
    // An alert the program took away never answers: ask again.
    if (_asking && Native_natv::sharedInstance()->alert() == nullptr) _asking = false;
    // When an alert is already up, this payment waits in the queue and confirmationAnswered asks
    // for it in turn.
    if (!_asking) later([this] { askNextConfirmation(); });
}

void FakeStore::finishTransaction(const std::string& transactionIdentifier) {
    // Removes the first record with that identifier and saves; an unknown identifier changes
    // nothing and writes nothing.
    for (auto it = _unfinished.begin(); it != _unfinished.end(); ++it) {
        if ((*it)->identifier != transactionIdentifier) continue;
        _unfinished.erase(it);
        save();
        return;
    }
}

// ---- The payments ------------------------------------------------------------------------------

void FakeStore::later(std::function<void()> work) {
    // The weak pointer to _alive lets queued work check that the store still exists when it runs,
    // and skip itself otherwise.
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [alive = std::weak_ptr<char>(_alive), work = std::move(work)] {
            if (!alive.expired()) work();
        });
}

void FakeStore::report(StoreBackendTransactions transactions) {
    // Without an observer the report is lost; records still in _unfinished are reported again when
    // an observer is next set.
    if (_observer) _observer->updatedTransactions(transactions);
}

void FakeStore::conclude(const std::shared_ptr<StoreBackendTransaction>& transaction,
                         const Outcome& outcome) {
    // A held outcome parks the Purchasing transaction in _held until releaseHeld; nothing is
    // reported for it meanwhile.
    if (outcome.held) {
        _held.push_back(Pending{transaction, outcome});
        return;
    }
    // The conclusion is a new record copied from the Purchasing one, so the record already
    // reported as Purchasing is left unchanged.
    auto done = std::make_shared<StoreBackendTransaction>(*transaction);
    switch (outcome.kind) {
        case Outcome::Kind::Approve:
            done->state = StoreBackendState::Purchased;
            // The receipt carries the purchase date back in milliseconds: 1.5 s gives 1500.
            done->receipt = receiptFor(done->identifier, done->productIdentifier, done->quantity,
                                       static_cast<long long>(done->date * 1000.0));
            break;
        case Outcome::Kind::Fail:
            done->state = StoreBackendState::Failed;
            done->errorCode = outcome.errorCode;
            done->errorDescription = outcome.errorDescription;
            break;
        case Outcome::Kind::Cancel:
            // A cancel is reported as Failed with kCancelledCode and kCancelledText, not as a
            // state of its own.
            done->state = StoreBackendState::Failed;
            done->errorCode = kCancelledCode;
            done->errorDescription = kCancelledText;
            break;
    }
    // Kept before it is reported: a program that ends now still has it at the next start.
    _unfinished.push_back(done);
    save();
    report({done});
}

void FakeStore::askNextConfirmation() {
    if (_asking || _awaitingConfirmation.empty()) return;
    const auto& transaction = _awaitingConfirmation.front();
    std::vector<StoreBackendProduct> all;
    const StoreBackendProduct* product = catalogueProduct(transaction->productIdentifier, &all);
    char message[256];
    // A product missing from the catalogue shows its identifier with price 0.00; snprintf cuts a
    // message longer than the buffer.
    std::snprintf(message, sizeof message, "购买%s，价格 ¥%.2f？",
                  product ? product->title.c_str() : transaction->productIdentifier.c_str(),
                  product ? static_cast<double>(product->price) : 0.0);
    // Any alert already up is cancelled first, so this one takes its place.
    Native::cancelAlert();
    Native::createAlert(kConfirmTitle, message, kConfirmCancel);
    Native_natv::sharedInstance()->addAlertButton(kConfirmBuy);
    // The listener is pointed at this store before the alert shows, so the answer comes back here.
    confirmationListener().store = this;
    _asking = true;
    Native::showAlert(&confirmationListener());
}

void FakeStore::confirmationAnswered(int buttonIndex) {
    // The flag is cleared first so that askNextConfirmation may ask again.
    _asking = false;
    if (confirmationListener().store == this) confirmationListener().store = nullptr;
    if (_awaitingConfirmation.empty()) return;
    const auto transaction = _awaitingConfirmation.front();
    _awaitingConfirmation.pop_front();
    Outcome outcome;
    // Any button other than kBuyButton counts as Cancel.
    outcome.kind = buttonIndex == kBuyButton ? Outcome::Kind::Approve : Outcome::Kind::Cancel;
    conclude(transaction, outcome);
    // The next waiting payment is asked for on a later pass, after this answer is handled.
    if (!_awaitingConfirmation.empty()) later([this] { askNextConfirmation(); });
}

std::string FakeStore::newTransactionIdentifier() {
    // One generator for the process, seeded once from random_device.
    static std::mt19937_64 generator{std::random_device{}()};
    // Sixteen digits starting with 1, as the store's own.
    std::uniform_int_distribution<unsigned long long> digits(0, 999999999999999ULL);
    char text[24];
    // A 1 followed by the number padded to fifteen digits: 42 gives "1000000000000042", sixteen
    // characters.
    std::snprintf(text, sizeof text, "1%015llu", digits(generator));
    return text;
}

// ---- The file ----------------------------------------------------------------------------------

void FakeStore::load() {
    if (_queuePath.empty()) return;
    // Read without waiting: a named pipe in the file's place must not hold the start.
    const engine::RegularFileContents file =
        engine::readRegularFile(_queuePath, kMaxQueueFileBytes);
    // No file means nothing to load and nothing logged.
    if (file.status == engine::RegularFileStatus::Missing) return;
    const std::string& text = file.bytes;
    rapidjson::Document document;
    // A text nested too deep for the parser's stack is damage like any other.
    if (file.read() && engine::jsonNestsWithin(text.data(), text.size()))
        document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    // When file.read() is false the text is never parsed, and an unparsed document is not an
    // object, so the file counts as unreadable.
    const bool readable = !document.HasParseError() && document.IsObject() &&
                          document.HasMember("transactions") && document["transactions"].IsArray();
    if (!readable) {
        // The damaged file is renamed rather than deleted, and the next save writes a new file at
        // the path.
        const std::string aside = _queuePath + ".unreadable";
        std::rename(_queuePath.c_str(), aside.c_str());
        engine::log("FakeStore: the unfinished transactions' file cannot be read; set aside as %s",
                    aside.c_str());
        return;
    }
    int skipped = 0;
    for (const rapidjson::Value& entry : document["transactions"].GetArray()) {
        StoreBackendTransaction transaction;
        const char* identifier = entry.IsObject() ? stringMember(entry, "identifier") : nullptr;
        const char* product = entry.IsObject() ? stringMember(entry, "product") : nullptr;
        const char* state = entry.IsObject() ? stringMember(entry, "state") : nullptr;
        // An entry needs string identifier, product and state, with a state stateFromName knows; a
        // bad entry is counted and skipped while the rest still load.
        if (identifier == nullptr || product == nullptr || state == nullptr ||
            !stateFromName(state, &transaction.state)) {
            ++skipped;
            continue;
        }
        transaction.identifier = identifier;
        transaction.productIdentifier = product;
        // Optional members that are absent or of the wrong type keep the record's defaults.
        if (entry.HasMember("quantity") && entry["quantity"].IsInt())
            transaction.quantity = entry["quantity"].GetInt();
        if (entry.HasMember("date") && entry["date"].IsNumber())
            transaction.date = entry["date"].GetDouble();
        if (const char* receipt = stringMember(entry, "receipt")) transaction.receipt = receipt;
        if (entry.HasMember("error_code") && entry["error_code"].IsInt())
            transaction.errorCode = entry["error_code"].GetInt();
        if (const char* error = stringMember(entry, "error")) transaction.errorDescription = error;
        if (const char* application = stringMember(entry, "application"))
            transaction.applicationUsername = application;
        // Entries are appended in file order, after anything already in _unfinished.
        _unfinished.push_back(std::make_shared<const StoreBackendTransaction>(transaction));
    }
    if (skipped > 0)
        engine::log("FakeStore: %d unfinished transactions in the file cannot be read", skipped);
}

void FakeStore::save() const {
    if (_queuePath.empty()) return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("transactions");
    out.StartArray();
    // The whole list is written each time, and every field is written even when it is empty or
    // zero.
    for (const auto& transaction : _unfinished) {
        const auto text = [&out](const char* key, const std::string& value) {
            out.Key(key);
            out.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
        };
        out.StartObject();
        text("identifier", transaction->identifier);
        text("product", transaction->productIdentifier);
        text("state", stateName(transaction->state));
        out.Key("quantity");
        out.Int(transaction->quantity);
        out.Key("date");
        out.Double(transaction->date);
        text("receipt", transaction->receipt);
        out.Key("error_code");
        out.Int(transaction->errorCode);
        text("error", transaction->errorDescription);
        text("application", transaction->applicationUsername);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    // The file is written readable and writable by its owner only; a failed write is logged and
    // the in-memory list stays as it is.
    if (!engine::FileUtils::writeFileAtomically(_queuePath, buffer.GetString(), buffer.GetSize(),
                                                S_IRUSR | S_IWUSR)) {
        engine::log("FakeStore: the unfinished transactions could not be written to %s",
                    _queuePath.c_str());
    }
}
