#pragma once
// Wire records of the game protocol: the packet head, the item head and the control commands
// of the socket layer. Every multi-byte field travels little-endian; the records are copied to
// and from the wire as they are, which is why the build insists on a little-endian host.

#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "packet records are copied byte for byte and assume a little-endian host");

// Largest packet, head included; also the size of each of the socket's buffers.
constexpr int MAX_PACKET_SIZE = 4096;
// Every head's cbVersion (the character 'c').
constexpr std::uint8_t PACKET_VERSION = 0x63;

#pragma pack(push, 1)

// The 8-byte head in front of every packet. wSize, cbCheck and cbVersion travel in clear;
// the two command identifiers are scrambled with the body.
struct tagPacketHead {
    std::uint16_t wSize;     // whole packet, head included
    std::uint8_t cbCheck;    // negated sum of the plain bytes from offset 4 on
    std::uint8_t cbVersion;  // PACKET_VERSION
    std::uint16_t wMainCmdID;
    std::uint16_t wSubCmdID;
};

// Head of one optional item after a command's fixed body record; its data follows directly.
struct tagItemHead {
    std::uint16_t wItemSize;  // data bytes after this head
    std::uint16_t wItemType;
};

#pragma pack(pop)

static_assert(sizeof(tagPacketHead) == 8, "the packet head is 8 bytes on the wire");
static_assert(sizeof(tagItemHead) == 4, "the item head is 4 bytes on the wire");

constexpr int PACKET_HEAD_SIZE = sizeof(tagPacketHead);
// The starting key rides in clear after the head of a connection's first sent packet.
constexpr int PACKET_KEY_SIZE = 4;
// Largest body of an ordinary packet and of a connection's first packet.
constexpr int MAX_BODY_SIZE = MAX_PACKET_SIZE - PACKET_HEAD_SIZE;
constexpr int MAX_FIRST_BODY_SIZE = MAX_BODY_SIZE - PACKET_KEY_SIZE;

// Control packets of the socket layer, both head-only.
constexpr std::uint16_t MAIN_NET_CONTROL = 0;
constexpr std::uint16_t SUB_NET_CLOSED = 0;     // queued locally to report a close, never sent
constexpr std::uint16_t SUB_NET_HEARTBEAT = 1;  // the server's probe, answered in kind

// Item types carried after fixed body records.
constexpr std::uint16_t DTP_USER_NICKNAME = 3;            // GBK text, not always zero-terminated
constexpr std::uint16_t DTP_USER_SCORE = 11;              // i64
constexpr std::uint16_t DTP_GIFT_SCORE = 15;              // i32
constexpr std::uint16_t DTP_USER_CURDAY_PLAYCOUNT = 306;  // two u32 play counts
constexpr std::uint16_t DTP_USER_MOBILE = 307;            // GBK text
constexpr std::uint16_t DTP_MACHINE_SERIAL = 1000;        // tagMachineID
