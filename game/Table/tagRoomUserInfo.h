#pragma once
// tagRoomUserInfo: a game scene's record of one user of its room, one per user id in the
// scene's user list, made from the room's user-come record and kept up to date by the user
// status and score commands. Zero-filled when made.

#include <cstdint>
#include <string>

struct tagRoomUserInfo {
    std::uint16_t wFaceID = 0;   // avatar 0 to 9 (the view shows 0 for a larger one)
    std::uint16_t wChairID = 0;  // 65535: none
    std::uint16_t wTableID = 0;  // 65535: none
    std::uint32_t dwUserID = 0;
    std::uint32_t dwSecondValue = 0;  // bytes 44..47 of the user-come record, kept as received
    std::string szNickName;           // UTF-8, at most 32 bytes
    std::uint8_t cbUserStatus = 0;    // room::US_NULL .. room::US_OFFLINE
    std::uint8_t cbVoice = 0;         // the voice the table speaks this user's plays with
    std::int64_t lScore = 0;
    std::uint32_t dwPlayCount = 0;  // games played today
    std::uint32_t dwBoxCount = 0;   // treasure boxes opened today
};
