#include "engine/core/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {

const Data Data::Null;

Data::Data(const Data& other) { copy(other._bytes.get(), other._size); }

Data::Data(Data&& other) noexcept
    : _bytes(std::move(other._bytes)), _size(std::exchange(other._size, 0)) {}

Data::~Data() = default;

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes.get(), other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        _bytes = std::move(other._bytes);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size) {
    // The new block is filled before the old one is freed, so copying from our own bytes works.
    unsigned char* block = nullptr;
    if (bytes && size > 0) {
        block = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        if (block) memcpy(block, bytes, static_cast<size_t>(size));
    }
    _bytes.reset(block);
    _size = block ? size : 0;
}

void Data::fastSet(unsigned char* bytes, ssize_t size) {
    // The same block again is kept, not freed under its new owner.
    if (bytes != _bytes.get()) _bytes.reset(bytes);
    _size = (bytes && size > 0) ? size : 0;
}

void Data::clear() {
    _bytes.reset();
    _size = 0;
}

}  // namespace engine
