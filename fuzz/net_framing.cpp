// Receive path of the game protocol: an arbitrary byte stream cut into packets by the framer
// and unscrambled, exactly as the socket's receive thread reads it (the wanted length each
// time) until the stream ends or a head announces an impossible size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "game/Net/CRecvPacketHelper.h"
#include "game/Net/PacketCipher.h"
#include "game/Net/PacketFramer.h"
#include "game/Net/PacketRecords.h"

namespace {

// Any permutation serves here; the operator's values never appear in the source.
PacketCipherSettings fuzzSettings() {
    std::array<std::uint8_t, 256> table;
    for (int x = 0; x < 256; ++x) table[x] = static_cast<std::uint8_t>(x * 167 + 13);
    return PacketCipherSettings::fromSendTable(table, 0x2468ACE1u, 0x000343FDu, 0x00269EC3u,
                                               0x5A5A5A5Au);
}

}  // namespace

// The scrambler reports every wrong check byte on standard output; random input has one in
// nearly every packet, and printing them would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const PacketCipherSettings settings = fuzzSettings();
    PacketCipher cipher(settings);
    PacketFramer framer;
    std::size_t at = 0;
    while (size - at >= framer.wantedLength()) {
        const std::size_t wanted = framer.wantedLength();
        const PacketFramer::Step step = framer.consume(data + at, wanted, cipher);
        at += wanted;
        if (step == PacketFramer::Step::BadSize) break;
        if (step != PacketFramer::Step::Packet) continue;
        // Walk the body as items, as a reader of an unknown command would.
        CRecvPacketHelper reader(framer.packet() + PACKET_HEAD_SIZE,
                                 framer.packetSize() - PACKET_HEAD_SIZE);
        tagItemHead head;
        do {
            reader.ReadItem(&head);
        } while (head.wItemType != 0);
    }
    return 0;
}
