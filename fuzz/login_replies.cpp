// The login server's replies as the hall reads them: the first byte chooses the reader (the
// logon reply with its items, a refusal's text, or the room list) and the rest is its body.

#include <cstddef>
#include <cstdint>

#include "game/Login/LoginRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t* body = data + 1;
    const int bodySize = static_cast<int>(size - 1);
    switch (data[0] % 3) {
        case 0: {
            LogonSuccess reply;
            readLogonSuccess(body, bodySize, &reply);
            break;
        }
        case 1:
            readLogonErrorText(body, bodySize);
            break;
        default: {
            RoomLists lists;
            readServerList(body, bodySize, &lists);
            break;
        }
    }
    return 0;
}
