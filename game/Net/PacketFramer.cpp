/*
 * Cuts a stream into packets in two states: a head is kept and its clear wSize read; the body that
 * follows is joined to the kept head in the work buffer and unscrambled there.
 */
#include "game/Net/PacketFramer.h"

#include <cstring>

#include "game/Net/PacketCipher.h"
#include "game/Net/PacketRecords.h"

PacketFramer::PacketFramer() : _work(new std::uint8_t[MAX_PACKET_SIZE]()) {}

std::size_t PacketFramer::wantedLength() const {
    return _wantHead ? PACKET_HEAD_SIZE : _bodyLength;
}

void PacketFramer::reset() {
    _wantHead = true;
    _bodyLength = 0;
    _packetSize = 0;
}

PacketFramer::Step PacketFramer::consume(const std::uint8_t* bytes, std::size_t length,
                                         PacketCipher& cipher) {
    // A wrong length drops any kept head and goes back to waiting for a head.
    if (length != wantedLength()) {
        reset();
        return Step::BadSize;
    }
    if (_wantHead) {
        std::memcpy(_savedHead, bytes, PACKET_HEAD_SIZE);
        std::uint16_t announced;
        std::memcpy(&announced, _savedHead, sizeof announced);
        // Example: wSize 8 is a head-only packet unscrambled at once; wSize 20 asks for a 12-byte
        // body next.
        if (announced < PACKET_HEAD_SIZE || announced > MAX_PACKET_SIZE) return Step::BadSize;
        if (announced > PACKET_HEAD_SIZE) {
            _wantHead = false;
            _bodyLength = static_cast<std::uint16_t>(announced - PACKET_HEAD_SIZE);
            return Step::NeedMore;
        }
    }
    // A head-only packet, or the body of the head kept from the step before.
    const std::uint16_t size =
        _wantHead ? PACKET_HEAD_SIZE : static_cast<std::uint16_t>(PACKET_HEAD_SIZE + _bodyLength);
    std::memcpy(_work.get(), _savedHead, PACKET_HEAD_SIZE);
    if (!_wantHead) std::memcpy(_work.get() + PACKET_HEAD_SIZE, bytes, length);
    // The reset comes before decryptBuffer, so the size it returns into _packetSize survives.
    reset();
    // The work buffer's 4096 bytes are a multiple of 4, so the padding decryptBuffer writes fits
    // for any accepted size.
    _packetSize = cipher.decryptBuffer(_work.get(), size);
    return Step::Packet;
}
