// The classic rule set's readers over arbitrary bodies: the first byte picks the record, the
// rest is the body. Accepted records must hold the table's bounds: three chairs (or none where
// the record may name none) and at most 20 cards in every list.

#include <cstddef>
#include <cstdint>

#include "fuzz/TableBounds.h"
#include "game/Table/Records/ClassicRecords.h"

namespace {

using fuzzing::require;

// Bounds are taken from the rule set's own player count and card limit, so every require below
// follows those constants.
constexpr fuzzing::TableBounds kTable{classic::GAME_PLAYER, classic::MAX_COUNT};

// Checks a restore the reader accepted, and recounts from its lists how many body bytes the reader
// must have consumed to build them.
void checkRestore(const classic::tagSceneRestore& restore) {
    for (std::uint8_t card : restore.cbBaseCard) require(card <= classic::HIDDEN_CARD);
    require(kTable.chairOrNone(restore.wBanker) && kTable.chairOrNone(restore.wLastOutPlayer) &&
            kTable.chairOrNone(restore.wCurrentPlayer));
    // The running count starts with the fixed part of the record; each list then adds its fixed
    // head plus one byte per card. Example: three chair blocks of 17 and 0 cards and no plays give
    // 37 + 3 × (5 + 17 + 0) + 4 = 107.
    std::size_t read = 37;
    for (const classic::tagChairRestore& block : restore.chairs) {
        require(kTable.cards(block.hand) && kTable.cards(block.lastPlayed));
        read += 5 + block.hand.size() + block.lastPlayed.size();
    }
    // Four fixed bytes are added after the chair blocks, whether or not any play follows.
    read += 4;
    for (const classic::tagPlayRecord& play : restore.plays) {
        require(kTable.cards(play.cards) && kTable.chairOrNone(play.wChairID) &&
                kTable.chairOrNone(play.wSecondChair));
        read += 5 + play.cards.size();
    }
    // Everything read lay inside the body's zero-filled copy.
    require(read <= classic::SCENE_COPY_SIZE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte; a one-byte input still runs the chosen reader over an
    // empty body.
    if (size == 0) return 0;
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    // Twelve selectors: 0 to 10 name one reader each, and only 11 falls to the default.
    switch (data[0] % 12) {
        case 0:
            // This reader's result is not inspected; only its reading of the body is exercised.
            classic::readSendCard(body, length);
            break;
        case 1:
            if (auto turn = classic::readCallScore(body, length))
                require(kTable.chair(turn->wChairID));
            break;
        case 2:
            if (auto bid = classic::readCallScoreRet(body, length))
                require(kTable.chair(bid->wChairID));
            break;
        case 3:
            if (auto banker = classic::readBanker(body, length))
                require(kTable.chair(banker->wChairID));
            break;
        case 4:
            if (auto dao = classic::readDaoRet(body, length)) require(kTable.chair(dao->wChairID));
            break;
        case 5:
            if (auto turn = classic::readCurUser(body, length))
                require(kTable.chair(turn->wChairID));
            break;
        case 6:
            if (auto play = classic::readOutCard(body, length))
                require(play->cbCardCount <= classic::MAX_COUNT && kTable.chair(play->wChairID) &&
                        kTable.chairOrNone(play->wNextChair));
            break;
        case 7:
            if (auto pass = classic::readPassCard(body, length))
                require(kTable.chair(pass->wChairID) && kTable.chairOrNone(pass->wNextChair) &&
                        kTable.chairOrNone(pass->wLastOutChair));
            break;
        case 8:
            if (auto end = classic::readGameEnd(body, length))
                for (std::uint8_t count : end->cbCardCount) require(count <= classic::MAX_COUNT);
            break;
        case 9:
            classic::readGetJuBaoBaoXiang(body, length);
            break;
        case 10:
            if (auto restore = classic::readSceneRestore(body, length)) checkRestore(*restore);
            break;
        default:
            // Both the length folded below 20 and the length itself are passed, so the sizes 0 to
            // 19 are tried against every body length.
            classic::checkSizeOnly(static_cast<std::uint16_t>(length % 20), length);
            break;
    }
    return 0;
}
