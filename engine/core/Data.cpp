#include "engine/core/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {

const Data Data::Null;

Data::Data(const Data& other) { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0)) {}

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        clear();
        _bytes = std::exchange(other._bytes, nullptr);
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
    clear();
    if (block) {
        _bytes = block;
        _size = size;
    }
}

void Data::fastSet(unsigned char* bytes, ssize_t size) {
    if (bytes != _bytes) free(_bytes);
    _bytes = bytes;
    _size = (bytes && size > 0) ? size : 0;
}

void Data::clear() {
    free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

}  // namespace engine
