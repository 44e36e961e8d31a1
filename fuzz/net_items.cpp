// Optional items after a received body: the item walk over arbitrary bytes, with the text
// and machine-identifier items handled the way the hall's readers handle them.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/Net/CRecvPacketHelper.h"
#include "game/Net/Charset.h"
#include "game/Net/MachineId.h"
#include "game/Net/PacketRecords.h"

namespace {
// Readers keep at most 32 bytes of converted text.
constexpr std::size_t kTextField = 33;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CRecvPacketHelper reader(data, static_cast<int>(size));
    tagItemHead head;
    for (;;) {
        const void* item = reader.ReadItem(&head);
        if (head.wItemType == 0) break;
        if (!item) continue;
        switch (head.wItemType) {
            case DTP_USER_NICKNAME:
            case DTP_USER_MOBILE: {
                char text[kTextField];
                gbkToUtf8(static_cast<const char*>(item), head.wItemSize, text, sizeof text - 1);
                text[sizeof text - 1] = '\0';
                break;
            }
            case DTP_MACHINE_SERIAL: {
                if (head.wItemSize != sizeof(tagMachineID)) break;
                tagMachineID id;
                std::memcpy(&id, item, sizeof id);
                char text[MACHINE_ID_TEXT_SIZE];
                machineIdToString(id, text);
                break;
            }
            default:
                break;
        }
    }
    return 0;
}
