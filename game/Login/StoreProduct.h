#pragma once
// A product of the store as its products request loaded it: identifier, localized title and
// description, price and the price's locale identifier (absent texts are empty). Handed out
// autoreleased by the store bridge (Store_natv); the application only reads it.
//
// Main thread only.

#include <string>

#include "engine/core/Ref.h"

namespace engine {
namespace extension {

class StoreProduct : public Ref {
  public:
    // A new autoreleased product, or null.
    static StoreProduct* create(const std::string& identifier, const std::string& localizedTitle,
                                const std::string& localizedDescription, float price,
                                const std::string& priceLocale);

    const std::string& getProductIdentifier() const { return _productIdentifier; }
    const std::string& getLocalizedTitle() const { return _localizedTitle; }
    const std::string& getLocalizedDescription() const { return _localizedDescription; }
    float getPrice() const { return _price; }
    const std::string& getPriceLocale() const { return _priceLocale; }

  protected:
    StoreProduct() = default;
    ~StoreProduct() override = default;

  private:
    std::string _productIdentifier;
    std::string _localizedTitle;
    std::string _localizedDescription;
    float _price = 0.0f;
    std::string _priceLocale;
};

}  // namespace extension
}  // namespace engine
