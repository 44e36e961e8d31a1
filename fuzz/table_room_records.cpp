// The room protocol's readers over arbitrary bodies: the first byte picks the record (and the
// rule set), the rest is the body. Accepted records must hold the room's bounds; a nickname
// goes the scene's whole way (GBK conversion, then the cut to whole characters).

#include <cstddef>
#include <cstdint>

#include "fuzz/TableBounds.h"
#include "game/Net/Charset.h"
#include "game/Table/Records/RoomRecords.h"

namespace {

using fuzzing::require;

bool tableOk(std::uint16_t table) {
    return table == records::NONE || table < records::ROOM_TABLE_COUNT;
}

bool chairOk(std::uint16_t chair, room::RuleSet rules) {
    return chair == records::NONE || chair < room::chairCountOf(rules);
}

void checkNickname(const std::string& gbk) {
    require(gbk.size() <= room::NICKNAME_GBK_BYTES);
    char converted[room::NICKNAME_BUFFER];
    gbkToUtf8(gbk.data(), gbk.size(), converted, sizeof converted);
    const std::string kept = room::nicknameOfConverted(converted, sizeof converted);
    require(kept.size() <= room::NICKNAME_BYTES);
    // Never ends inside a character: the byte after the cut starts one (or there is none).
    if (kept.size() < sizeof converted)
        require((static_cast<unsigned char>(converted[kept.size()]) & 0xC0) != 0x80 ||
                kept.size() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    const room::RuleSet rules = pick & 0x80 ? room::RuleSet::Regional : room::RuleSet::Classic;
    switch (pick & 0x0F) {
        case 0:
            if (auto error = room::readLogonError(body, length)) {
                require(length > 4 && error->text.size() < length - 4);
                if (error->lErrorCode != room::LOGON_ERROR_IN_OTHER_ROOM)
                    require(error->wKindID == 0 && error->wServerID == 0);
            }
            break;
        case 1:
            if (auto user = room::readUserCome(body, length, rules)) {
                require(tableOk(user->wTableID) && chairOk(user->wChairID, rules));
                checkNickname(user->nickname);
            }
            break;
        case 2:
            if (auto status = room::readUserStatus(body, length, rules))
                require(tableOk(status->wTableID) && chairOk(status->wChairID, rules));
            break;
        case 3:
            room::readUserScore(body, length);
            break;
        case 4:
            if (auto info = room::readTableInfo(body, length))
                require(length == 4 + 8 * std::size_t{info->wTableCount});
            break;
        case 5:
            require(room::readSystemMessage(body, length).text.size() < length || length == 0);
            break;
        case 6:
            require(room::readGameMessage(body, length).text.size() < length || length == 0);
            break;
        case 7:
            room::readGameOption(body, length);
            break;
        case 8:
            if (room::readGiftScore(body, length)) require(length == 12);
            break;
        default:
            room::checkLogonSuccess(length);
            room::checkLogonFinish(length);
            room::checkUserChat(length, rules);
            break;
    }
    return 0;
}
