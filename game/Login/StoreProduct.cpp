/*
 * Builds an autoreleased store product from loaded fields, copying each text and the price into a
 * fresh record.
 */
#include "game/Login/StoreProduct.h"

#include <new>

namespace engine {
namespace extension {

StoreProduct* StoreProduct::create(const std::string& identifier, const std::string& localizedTitle,
                                   const std::string& localizedDescription, float price,
                                   const std::string& priceLocale) {
    auto* product = new (std::nothrow) StoreProduct();
    // A failed allocation gives null instead of throwing, so callers check the result before use.
    if (product == nullptr) return nullptr;
    product->_productIdentifier = identifier;
    product->_localizedTitle = localizedTitle;
    product->_localizedDescription = localizedDescription;
    product->_price = price;
    product->_priceLocale = priceLocale;
    product->autorelease();
    return product;
}

}  // namespace extension
}  // namespace engine
