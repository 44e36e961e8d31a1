/*
 * Checks scrambler settings, builds the receive table from a send table, and keeps one
 * process-wide copy behind a mutex for sockets made with NetSocket's default constructor.
 */
#include "game/Net/PacketCipherSettings.h"

#include <mutex>

namespace {

std::mutex g_installedMutex;
bool g_installed = false;
PacketCipherSettings g_installedSettings;

}  // namespace

bool PacketCipherSettings::isValid() const {
    // 256 values fill 256 slots, so a repeated value fails the seen check; each entry must also
    // map back through the receive table.
    std::array<bool, 256> seen{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t y = sendTable[x];
        if (seen[y] || receiveTable[y] != x) return false;
        seen[y] = true;
    }
    return true;
}

PacketCipherSettings PacketCipherSettings::fromSendTable(
    const std::array<std::uint8_t, 256>& sendTable, std::uint32_t startKey,
    std::uint32_t multiplier, std::uint32_t addend, std::uint32_t mask) {
    PacketCipherSettings settings;
    settings.sendTable = sendTable;
    // With repeated values later entries overwrite earlier ones and some slots keep 0, which
    // isValid then refuses.
    for (int x = 0; x < 256; ++x)
        settings.receiveTable[sendTable[x]] = static_cast<std::uint8_t>(x);
    settings.startKey = startKey;
    settings.multiplier = multiplier;
    settings.addend = addend;
    settings.mask = mask;
    return settings;
}

bool installPacketCipherSettings(const PacketCipherSettings& settings) {
    // Settings are checked before locking; refused ones leave any earlier install in place.
    if (!settings.isValid()) return false;
    std::lock_guard<std::mutex> lock(g_installedMutex);
    g_installedSettings = settings;
    g_installed = true;
    return true;
}

bool installedPacketCipherSettings(PacketCipherSettings* out) {
    std::lock_guard<std::mutex> lock(g_installedMutex);
    if (!g_installed) return false;
    *out = g_installedSettings;
    return true;
}
