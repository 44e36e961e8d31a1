// The regional rule set's readers over arbitrary bodies: the first byte picks the record, the
// rest is the body (for the restore, the second byte is the phase). Accepted records must hold
// the table's bounds (four chairs, or none where the record may name none; at most 33 cards in
// every list), and the records that travel both ways read back as they are built.

#include <cstddef>
#include <cstdint>

#include "fuzz/TableBounds.h"
#include "game/Table/Records/RegionalRecords.h"

namespace {

using fuzzing::require;

// Bounds come from the regional rule set's constants; the chair and card-list checks below all go
// through them.
constexpr fuzzing::TableBounds kTable{regional::GAME_PLAYER, regional::MAX_COUNT};

// size is the body left after the phase byte; the recounted bytes of the accepted lists must fit
// in it.
void checkRestore(const regional::tagSceneRestore& restore, std::size_t size) {
    require(kTable.chairOrNone(restore.wBanker) && kTable.chairOrNone(restore.wCurrentPlayer) &&
            kTable.chairOrNone(restore.wLastOutPlayer) && kTable.chairOrNone(restore.wFirstPlayer));
    require(kTable.cards(restore.baoDaoCards));
    // The count starts at the fixed part plus one byte per card of the baoDao list, then each list
    // adds its fixed head and its cards. Example: 4 baoDao cards, four hands of 13 and two plays
    // of 2 cards give 50 + 4 × 30 + 4 + 2 × 22 = 218.
    std::size_t read = 46 + restore.baoDaoCards.size();
    for (const regional::tagChairRestore& block : restore.chairs) {
        require(kTable.cards(block.hand));
        read += 17 + block.hand.size();
    }
    // Four fixed bytes follow the chair blocks in the count, even when no play is listed.
    read += 4;
    for (const regional::tagPlayRecord& play : restore.plays) {
        require(kTable.cards(play.cards) && kTable.chairOrNone(play.wChairID) &&
                kTable.chairOrNone(play.wNextChair));
        read += 20 + play.cards.size();
    }
    require(read <= size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With no selector byte there is nothing to read.
    if (size == 0) return 0;
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    switch (data[0] % 12) {
        case 0:
            if (auto deal = regional::readSendCard(body, length))
                require(kTable.chair(deal->wFirstChair) && kTable.chair(deal->wChairID));
            break;
        case 1:
            if (auto call = regional::readJiaoZhuang(body, length))
                require(kTable.chairOrNone(call->wChairID) && kTable.chairOrNone(call->wNextChair));
            break;
        case 2:
            if (auto base = regional::readSendBaseCard(body, length))
                require(kTable.chair(base->wBanker));
            break;
        case 3:
            // Both readers take the same body, so one input checks two records; either may accept
            // it without the other.
            if (auto banker = regional::readTanDa(body, length))
                require(kTable.chair(banker->wBanker));
            if (auto banker = regional::readBaoDao(body, length))
                require(kTable.chair(banker->wBanker));
            break;
        case 4:
            if (auto hand = regional::readTandaRet(body, length))
                require(kTable.chair(hand->wBanker));
            break;
        case 5:
            if (auto report = regional::readBaoDaoRet(body, length)) {
                require(report->cbCardCount <= regional::MAX_COUNT &&
                        kTable.chair(report->wChairID));
                // An accepted report is built again and passed with the body it came from, so
                // reading and building are checked against the same bytes.
                fuzzing::requireBuiltAs(regional::buildBaoDao(*report), body, length);
            }
            break;
        case 6:
            if (auto play = regional::readOutCard(body, length)) {
                require(play->dwCardCount <= regional::MAX_COUNT &&
                        kTable.chairOrNone(play->wChairID) && kTable.chairOrNone(play->wNextChair));
                fuzzing::requireBuiltAs(regional::buildOutCard(*play), body, length);
            }
            break;
        case 7:
            if (auto end = regional::readGameEnd(body, length))
                for (std::uint8_t count : end->cbCardCount) require(count <= regional::MAX_COUNT);
            break;
        case 8:
            regional::readGetJuBaoBaoXiang(body, length);
            // checkHosting gets only the length; the body bytes do not reach it.
            regional::checkHosting(length);
            break;
        default:
            // The restore needs one more byte, its phase, before any body.
            if (length == 0) break;
            // Selectors 9 to 11 land here. The phase is body[0] % 10, so 0 to 9 (a byte of 23
            // gives phase 3), and the reader sees only the bytes after it.
            if (auto restore = regional::readSceneRestore(body + 1, length - 1, body[0] % 10))
                checkRestore(*restore, length - 1);
            break;
    }
    return 0;
}
