/*
 * Builds the byte bodies of the classic game's main-100 records, reads the client's answers to
 * them, and builds those same answers for computer players. Each builder sizes a BodyWriter to the
 * record's fixed length, writes each field at its offset and returns the bytes; putCards returns
 * how many cards it wrote, and that count goes into the count bytes. Each reader first checks the
 * exact body size and then the field values, and sets problem on the first failure. The scene
 * record begins with a 37-byte fixed part and grows as the chair and play parts are appended.
 * describe renders one packet as a transcript line, or as a bare name when the body is too short.
 */
#include "servers/ClassicCommands.h"

#include <algorithm>

#include "servers/CommandBytes.h"

namespace servers::classic {

namespace {

constexpr std::size_t kSendCardHandAt = 4;
constexpr std::size_t kCallScoreChairAt = 6;
constexpr std::size_t kBankerDecidedAt = 4;
constexpr std::size_t kBankerChairAt = 6;
// A play holds its cards at bytes 0 to 19, the count at 20, the chair at 22 and the next chair at
// 32. The client's 24-byte play uses the same offsets up to the chair.
constexpr std::size_t kOutCardCountAt = 20;
constexpr std::size_t kOutCardChairAt = 22;
constexpr std::size_t kOutCardNextAt = 32;
// The game end holds chair c's cards at 63 + 20c, so chair 2 starts at 103, and chair c's card
// count at 183 + c, that is bytes 183 to 185.
constexpr std::size_t kGameEndCardsAt = 63;
constexpr std::size_t kGameEndCountsAt = 183;
// The scene record.
constexpr std::size_t kSceneBaseCardsAt = 13;
// The scene's fixed part: the base score as an i64 at 0, the base cards at 13 to 15, and the
// banker, the standing chair and the current chair as u16 values at 20, 24 and 26. The chair parts
// are appended from byte 37.
constexpr std::size_t kSceneBankerAt = 20;
constexpr std::size_t kSceneLastOutAt = 24;
constexpr std::size_t kSceneCurrentAt = 26;
constexpr std::size_t kSceneChairsAt = 37;

}  // namespace

// At most kDealtCards cards are written at offset 4. Bytes 0 to 3 stay as the writer made them.
std::vector<std::uint8_t> sendCardBody(const std::vector<int>& hand) {
    BodyWriter body(kSendCardBytes);
    putCards(body, kSendCardHandAt, hand, kDealtCards);
    return body.bytes();
}

std::vector<std::uint8_t> callScoreBody(std::uint16_t chair) {
    BodyWriter body(kCallScoreBytes);
    body.u16At(kCallScoreChairAt, chair);
    return body.bytes();
}

// Byte 1 is left untouched, between the one-byte bid at 0 and the u16 chair at 2.
std::vector<std::uint8_t> callScoreRetBody(std::uint8_t bid, std::uint16_t chair) {
    BodyWriter body(kCallScoreRetBytes);
    body.u8At(0, bid);
    body.u16At(2, chair);
    return body.bytes();
}

// decided goes to byte 4, so the same record first names the banker (1) and later asks that banker
// to redouble (0).
std::vector<std::uint8_t> bankerBody(const std::array<int, kBaseCards>& base, std::uint8_t decided,
                                     std::uint16_t banker) {
    BodyWriter body(kBankerBytes);
    putCards(body, 0, base, kBaseCards);
    body.u8At(kBankerDecidedAt, decided);
    body.u16At(kBankerChairAt, banker);
    return body.bytes();
}

// The choice sits at byte 1, not 0, matching what readDao expects from the client.
std::vector<std::uint8_t> daoRetBody(std::uint8_t choice, std::uint16_t chair) {
    BodyWriter body(kDaoRetBytes);
    body.u8At(1, choice);
    body.u16At(2, chair);
    return body.bytes();
}

std::vector<std::uint8_t> curUserBody(std::uint16_t chair) {
    BodyWriter body(kCurUserBytes);
    body.u16At(0, chair);
    return body.bytes();
}

// The count byte is whatever putCards wrote, capped at kCardSlots. With 23 cards, for example, it
// records 20 rather than 23.
std::vector<std::uint8_t> outCardBody(const std::vector<int>& cards, std::uint16_t chair,
                                      std::uint16_t next) {
    BodyWriter body(kOutCardBytes);
    const std::size_t count = putCards(body, 0, cards, kCardSlots);
    body.u8At(kOutCardCountAt, static_cast<std::uint8_t>(count));
    body.u16At(kOutCardChairAt, chair);
    body.u16At(kOutCardNextAt, next);
    return body.bytes();
}

std::vector<std::uint8_t> passCardBody(std::uint16_t chair, std::uint16_t next,
                                       std::uint16_t lastOut) {
    BodyWriter body(kPassCardBytes);
    body.u16At(0, chair);
    body.u16At(2, next);
    body.u16At(4, lastOut);
    return body.bytes();
}

// A negative change is stored by its two's-complement bits: -6 becomes 2^64 - 6. describe reads it
// back as signed.
std::vector<std::uint8_t> gameEndBody(const std::vector<std::int64_t>& changes,
                                      const std::array<std::vector<int>, kChairs>& remaining) {
    BodyWriter body(kGameEndBytes);
    for (int c = 0; c < kChairs; ++c) {
        body.u64At(8 * c, static_cast<std::uint64_t>(changeOf(changes, c)));
        const std::size_t count =
            putCards(body, kGameEndCardsAt + kCardSlots * c, remaining[c], kCardSlots);
        body.u8At(kGameEndCountsAt + c, static_cast<std::uint8_t>(count));
    }
    return body.bytes();
}

// Each chair adds a 4-byte head (acted, bid, doubling answer, hand count), then its hand, a
// one-byte play count and its last play. With one byte per card, a chair holding 17 hidden cards
// and no play adds 4 + 17 + 1 = 22 bytes. A u32 count of the trick's plays follows, and each play
// then adds a 5-byte head (chair, next chair, card count) and its cards.
std::vector<std::uint8_t> sceneBody(const Scene& scene) {
    BodyWriter body(kSceneChairsAt);
    body.u64At(0, static_cast<std::uint64_t>(scene.baseScore));
    putCards(body, kSceneBaseCardsAt, scene.baseCards, kBaseCards);
    body.u16At(kSceneBankerAt, scene.banker);
    body.u16At(kSceneLastOutAt, scene.lastOut);
    body.u16At(kSceneCurrentAt, scene.current);
    for (const SceneChair& chair : scene.chairs) {
        const std::uint8_t head[4] = {chair.acted, chair.bid, chair.dao,
                                      static_cast<std::uint8_t>(chair.hand.size())};
        body.append(head, sizeof head);
        appendCards(body, chair.hand);
        const std::uint8_t played = static_cast<std::uint8_t>(chair.lastPlay.size());
        body.append(&played, 1);
        appendCards(body, chair.lastPlay);
    }
    std::uint8_t count[4];
    putLe32(count, static_cast<std::uint32_t>(scene.plays.size()));
    body.append(count, sizeof count);
    for (const ScenePlay& play : scene.plays) {
        std::uint8_t head[5];
        putLe16(head, play.chair);
        putLe16(head + 2, play.next);
        head[4] = static_cast<std::uint8_t>(play.cards.size());
        body.append(head, sizeof head);
        appendCards(body, play.cards);
    }
    return body.bytes();
}

// The body must be exactly 2 bytes. Otherwise chair stays 0 and problem names the size.
ClientChair readSendCardOver(const std::vector<std::uint8_t>& body) {
    ClientChair answer;
    if (body.size() != kClientChairBytes)
        answer.problem = sizeProblem("the deal acknowledgement", kClientChairBytes, body.size());
    else
        answer.chair = getLe16(body.data());
    return answer;
}

// The size is checked first. A bid above 3 still fills bid and chair, so a caller must check
// problem before using them.
ClientBid readCallScore(const std::vector<std::uint8_t>& body) {
    ClientBid bid;
    if (body.size() != kClientCallBytes) {
        bid.problem = sizeProblem("the bid", kClientCallBytes, body.size());
        return bid;
    }
    bid.bid = body[0];
    bid.chair = getLe16(body.data() + 2);
    if (bid.bid > 3) bid.problem = "the bid " + std::to_string(bid.bid) + " is above 3";
    return bid;
}

// Only 0 or 1 pass the check, and byte 0 of the body is ignored.
ClientDao readDao(const std::vector<std::uint8_t>& body) {
    ClientDao dao;
    if (body.size() != kClientDaoBytes) {
        dao.problem = sizeProblem("the doubling answer", kClientDaoBytes, body.size());
        return dao;
    }
    dao.choice = body[1];
    dao.chair = getLe16(body.data() + 2);
    if (dao.choice > 1)
        dao.problem = "the doubling answer " + std::to_string(dao.choice) + " is not 0 or 1";
    return dao;
}

// The chair is read before the count is checked, so it is filled even when the count is refused.
// Only bytes 0 to count-1 become cards; a count of 0 (no cards) is refused.
ClientPlay readOutCard(const std::vector<std::uint8_t>& body) {
    ClientPlay play;
    if (body.size() != kClientOutCardBytes) {
        play.problem = sizeProblem("the play", kClientOutCardBytes, body.size());
        return play;
    }
    const std::size_t count = body[kOutCardCountAt];
    play.chair = getLe16(body.data() + kOutCardChairAt);
    if (count == 0 || count > kCardSlots) {
        play.problem = "the play's count " + std::to_string(count) + " is not 1 to 20";
        return play;
    }
    for (std::size_t i = 0; i < count; ++i) play.cards.push_back(body[i]);
    return play;
}

// Only the exact form {chair, 0xFFFF, chair} is accepted. For chair 2 the bytes are 02 00 FF FF 02
// 00.
ClientPass readPassCard(const std::vector<std::uint8_t>& body) {
    ClientPass pass;
    if (body.size() != kClientPassBytes) {
        pass.problem = sizeProblem("the pass", kClientPassBytes, body.size());
        return pass;
    }
    pass.chair = getLe16(body.data());
    if (getLe16(body.data() + 2) != 0xFFFF || getLe16(body.data() + 4) != pass.chair)
        pass.problem = "the pass is not {own chair, 65535, own chair}";
    return pass;
}

std::vector<std::uint8_t> clientChairBody(std::uint16_t chair) {
    BodyWriter body(kClientChairBytes);
    body.u16At(0, chair);
    return body.bytes();
}

std::vector<std::uint8_t> clientCallBody(std::uint8_t bid, std::uint16_t chair) {
    BodyWriter body(kClientCallBytes);
    body.u8At(0, bid);
    body.u16At(2, chair);
    return body.bytes();
}

std::vector<std::uint8_t> clientDaoBody(std::uint8_t choice, std::uint16_t chair) {
    BodyWriter body(kClientDaoBytes);
    body.u8At(1, choice);
    body.u16At(2, chair);
    return body.bytes();
}

std::vector<std::uint8_t> clientOutCardBody(const std::vector<int>& cards, std::uint16_t chair) {
    BodyWriter body(kClientOutCardBytes);
    const std::size_t count = putCards(body, 0, cards, kCardSlots);
    body.u8At(kOutCardCountAt, static_cast<std::uint8_t>(count));
    body.u16At(kOutCardChairAt, chair);
    return body.bytes();
}

std::vector<std::uint8_t> clientPassBody(std::uint16_t chair) {
    BodyWriter body(kClientPassBytes);
    body.u16At(0, chair);
    body.u16At(2, 0xFFFF);
    body.u16At(4, chair);
    return body.bytes();
}

// Unknown subs give an empty string. Card counts are clamped to 20, so a bad count byte never
// reads past the card area.
std::string describe(bool fromClient, std::uint16_t subCmd, const std::vector<std::uint8_t>& b) {
    const std::size_t size = b.size();
    const std::uint8_t* at = b.data();
    auto u16 = [&b](std::size_t offset) { return u16Text(b, offset); };
    if (fromClient) {
        switch (subCmd) {
            case kCsSendCardOver:
                return "dealt, chair " + u16(0);
            case kCsCallScore:
                return size >= 4 ? "bid " + std::to_string(at[0]) + ", chair " + u16(2) : "bid";
            case kCsDao:
                return size >= 4 ? "double " + std::to_string(at[1]) + ", chair " + u16(2)
                                 : "double";
            case kCsOutCard:
                return size == kClientOutCardBytes
                           ? "play " +
                                 cardsText(at, std::min<std::size_t>(at[kOutCardCountAt], 20)) +
                                 ", chair " + u16(kOutCardChairAt)
                           : "play";
            case kCsPassCard:
                return "pass, chair " + u16(0);
            case kCsReport:
                return "cheating report";
            case kCsReportBox:
                return "report and box?";
            default:
                return {};
        }
    }
    switch (subCmd) {
        case kScSendCard:
            return size >= kSendCardBytes ? "deal " + cardsText(at + kSendCardHandAt, kDealtCards)
                                          : "deal";
        case kScCallScore:
            return "chair " + u16(kCallScoreChairAt) + " to bid";
        case kScCallScoreRet:
            return size >= 4 ? "chair " + u16(2) + " bids " + std::to_string(at[0]) : "bid";
        // The decided byte chooses between naming the banker and asking the banker to redouble.
        case kScBanker:
            return size >= kBankerBytes
                       ? std::string(at[kBankerDecidedAt] ? "banker " : "redouble? ") +
                             u16(kBankerChairAt) + ", base " + cardsText(at, 3)
                       : "banker";
        case kScDaoRet:
            return size >= 4 ? "chair " + u16(2) + " doubles " + std::to_string(at[1]) : "double";
        case kScCurUser:
            return "chair " + u16(0) + " to play";
        case kScOutCard:
            return size >= kOutCardBytes
                       ? "chair " + u16(kOutCardChairAt) + " plays " +
                             cardsText(at, std::min<std::size_t>(at[kOutCardCountAt], 20)) +
                             ", next " + u16(kOutCardNextAt)
                       : "play";
        case kScPassCard:
            return "chair " + u16(0) + " passes, next " + u16(2) + ", standing " + u16(4);
        case kScGameEnd: {
            if (size < kGameEndBytes) return "game end";
            std::string text = "game end, changes";
            for (int c = 0; c < kChairs; ++c)
                text += " " + std::to_string(static_cast<std::int64_t>(getLe64(at + 8 * c)));
            return text;
        }
        case kScReportBox:
            return size >= 2 ? "report " + std::to_string(at[0]) + ", box " + std::to_string(at[1])
                             : "report and box";
        default:
            return {};
    }
}

}  // namespace servers::classic
