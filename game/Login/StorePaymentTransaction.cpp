/*
 * Builds the store's transaction records on the heap without throwing and hands them out
 * autoreleased; the receipt accessor exposes the stored receipt's bytes where they lie.
 */
#include "game/Login/StorePaymentTransaction.h"

#include <new>
#include <utility>

namespace engine {
namespace extension {

StorePaymentTransaction* StorePaymentTransaction::create(
    std::unique_ptr<StorePlatformTransaction> platform, const Fields& fields,
    StorePaymentTransaction* origin) {
    auto* record = new (std::nothrow) StorePaymentTransaction();
    if (record == nullptr) return nullptr;
    record->_platform = std::move(platform);
    record->_fields = fields;
    record->_origin = origin;
    record->autorelease();
    return record;
}

const unsigned char* StorePaymentTransaction::getReceiptData() const {
    // An empty receipt reads as null, so callers test the pointer; otherwise it points into
    // _fields.receipt and lasts as long as the record.
    if (_fields.receipt.empty()) return nullptr;
    return reinterpret_cast<const unsigned char*>(_fields.receipt.data());
}

}  // namespace extension
}  // namespace engine
