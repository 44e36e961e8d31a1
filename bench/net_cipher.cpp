// Scrambler throughput: scrambling (send) and unscrambling (receive) of 4 KiB packets on one
// long-lived connection, the cost the socket pays per packet in each direction.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/Net/PacketCipher.h"
#include "game/Net/PacketRecords.h"

namespace {

// Any permutation serves for timing; the operator's values never appear in the source.
PacketCipherSettings benchSettings() {
    std::array<std::uint8_t, 256> table;
    for (int x = 0; x < 256; ++x) table[x] = static_cast<std::uint8_t>(x * 101 + 7);
    return PacketCipherSettings::fromSendTable(table, 0x13579BDFu, 0x000343FDu, 0x00269EC3u,
                                               0xC3C3C3C3u);
}

std::array<std::uint8_t, MAX_PACKET_SIZE + 8> packetOfCountingBytes() {
    std::array<std::uint8_t, MAX_PACKET_SIZE + 8> packet{};
    for (std::size_t i = 0; i < packet.size(); ++i) packet[i] = static_cast<std::uint8_t>(i);
    return packet;
}

void BM_Scramble4KiB(benchmark::State& state) {
    PacketCipher cipher(benchSettings());
    auto packet = packetOfCountingBytes();
    cipher.encryptBuffer(packet.data(), 64);  // the key-carrying first packet is behind us
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.encryptBuffer(packet.data(), MAX_PACKET_SIZE));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * MAX_PACKET_SIZE);
}
BENCHMARK(BM_Scramble4KiB)->Name("net_cipher/scramble_4KiB");

// A run of packets as a server sends them, and the receiving state that unscrambles them in
// order; unscrambling out of order would fail every check byte.
struct ReceivedRun {
    static constexpr int kPackets = 64;
    std::vector<std::array<std::uint8_t, MAX_PACKET_SIZE + 8>> packets;
    PacketCipher receiverAtStart{benchSettings()};
};

ReceivedRun makeReceivedRun() {
    const PacketCipherSettings settings = benchSettings();
    PacketCipher sender(settings);
    ReceivedRun run;
    // Both ends send a first packet, which sets every key to the starting key; the sender's
    // one reaches the receiver without the key in front of its body.
    auto first = packetOfCountingBytes();
    sender.encryptBuffer(first.data(), 64);
    std::memmove(first.data() + 8, first.data() + 12, 56);
    auto own = packetOfCountingBytes();
    run.receiverAtStart.encryptBuffer(own.data(), 64);
    run.receiverAtStart.decryptBuffer(first.data(), 64);
    for (int i = 0; i < ReceivedRun::kPackets; ++i) {
        auto packet = packetOfCountingBytes();
        sender.encryptBuffer(packet.data(), MAX_PACKET_SIZE);
        run.packets.push_back(packet);
    }
    return run;
}

void BM_Unscramble4KiB(benchmark::State& state) {
    const ReceivedRun run = makeReceivedRun();
    PacketCipher receiver = run.receiverAtStart;
    std::array<std::uint8_t, MAX_PACKET_SIZE + 8> work;
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == run.packets.size()) {
            receiver = run.receiverAtStart;
            next = 0;
        }
        work = run.packets[next++];  // unscrambling works in place
        benchmark::DoNotOptimize(receiver.decryptBuffer(work.data(), MAX_PACKET_SIZE));
        benchmark::ClobberMemory();
    }
    if (!receiver.lastCheckMatched()) state.SkipWithError("packets unscrambled out of step");
    state.SetBytesProcessed(state.iterations() * MAX_PACKET_SIZE);
}
BENCHMARK(BM_Unscramble4KiB)->Name("net_cipher/unscramble_4KiB");

}  // namespace
