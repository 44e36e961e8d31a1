#pragma once
// The 36-byte machine identifier item (DTP_MACHINE_SERIAL) of the account logon request,
// built from the machine serial (hexadecimal digits), and its 32-character text form.

#include <cstdint>

#pragma pack(push, 1)
struct tagMachineID {
    std::uint32_t dwKind;      // MACHINE_ID_KIND_SERIAL for the identifiers built here
    char szSerialHead[12];     // the serial's first 11 characters, zero-terminated
    std::uint32_t dwValue[5];  // serial pieces 0-6, 7-13, 14-20 as hex at 0, 2, 4; 1 and 3 are 0
};
#pragma pack(pop)
static_assert(sizeof(tagMachineID) == 36, "the machine identifier is 36 bytes on the wire");

constexpr std::uint32_t MACHINE_ID_KIND_SERIAL = 1;
// The text form: at most 32 characters and the terminating zero.
constexpr int MACHINE_ID_TEXT_SIZE = 33;

// Fills `id` from the serial text; missing characters read as an empty piece (value 0).
void buildMachineId(const char* serial, tagMachineID* id);

// Writes the text form into `text` (MACHINE_ID_TEXT_SIZE bytes) and returns it. Kinds 0 and
// 1: bytes 16-31 as upper-case hex. Kinds 2 and 3: the text stored at offset 16. Others: up to
// 12 bytes from offset 4 as hex, then the text at offset 16. An empty result is 32 "0".
// The text at offset 16 is read only up to the end of the record.
char* machineIdToString(const tagMachineID& id, char* text);
