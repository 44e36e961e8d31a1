/*
 * Builds the fixed-size little-endian bodies that the regional room server sends for main command
 * 100, reads and checks the client's answers, and turns any main-100 body into a one-line summary.
 * Each builder fills a BodyWriter of the record's size at the byte offsets named in the anonymous
 * namespace. putCards lays the card ids into a run of slots, one byte each. Each reader first
 * demands the exact record size and then range-checks the counts; it reports a fault as a message
 * in `problem`, not by throwing. sceneBody alone produces a record of variable length: a fixed
 * head followed by blocks that each carry their own length.
 */
#include "servers/RegionalCommands.h"

#include <algorithm>

#include "servers/CommandBytes.h"

namespace servers::regional {

namespace {

// These are byte offsets into each record. For example, the out-card cards start at 20 and take 33
// slots, which ends them at 53, the size of the out-card record.
constexpr std::size_t kSendCardHandAt = 2;
constexpr std::size_t kSendCardFirstAt = 27;
constexpr std::size_t kSendCardReceiverAt = 29;
constexpr std::size_t kBaseCardsAt = 2;
constexpr std::size_t kBaseBankerAt = 10;
constexpr std::size_t kTandaBankerAt = 33;
constexpr std::size_t kBaoDaoCardsAt = 2;
constexpr std::size_t kBaoDaoChairAt = 35;
constexpr std::size_t kOutTypeAt = 4;
constexpr std::size_t kOutCountAt = 8;
constexpr std::size_t kOutLengthAt = 12;
constexpr std::size_t kOutValueAt = 16;
constexpr std::size_t kOutCardsAt = 20;
// The end record puts each chair's 33 card slots at 33c, so the four runs fill bytes 0 to 131 and
// the counts start right after, at 132. The change of chair 2 lands at 201 + 32 = 233.
constexpr std::size_t kEndCountsAt = 132;
constexpr std::size_t kEndChangesAt = 201;
constexpr std::size_t kEndChangeStride = 16;
// The scene record.
constexpr std::size_t kSceneHeadBytes = 46;
// The scene head holds the u64 base score at 0 and the chair and flag fields from 33 to 45, so
// kSceneHeadBytes ends just after the report flag.
constexpr std::size_t kSceneBankerAt = 33;
constexpr std::size_t kSceneCurrentAt = 35;
constexpr std::size_t kSceneLastOutAt = 37;
constexpr std::size_t kSceneFirstAt = 39;
constexpr std::size_t kSceneMingAt = 41;
constexpr std::size_t kSceneTlAt = 42;
constexpr std::size_t kSceneTandaAt = 43;
constexpr std::size_t kSceneHhAt = 44;
constexpr std::size_t kSceneBaoDaoAt = 45;
// Each chair block is 17 bytes: call, bomb count and bomb limit at 0 to 2, done at 12, and the u32
// hand size at 13 to 16. The block is followed directly by that many card bytes.
constexpr std::size_t kChairBlockBytes = 17;
constexpr std::size_t kChairDoneAt = 12;
constexpr std::size_t kChairCountAt = 13;
// A play record in the scene is 20 bytes: type at 0, chair at 4, card count at 6, length at 10,
// value at 14 and next at 18. Each record is followed by its cards.
constexpr std::size_t kPlayRecordBytes = 20;

}  // namespace

std::vector<std::uint8_t> sendCardBody(std::uint8_t hh, int mingCard, const std::vector<int>& hand,
                                       std::uint16_t first, std::uint16_t receiver) {
    BodyWriter body(kSendCardBytes);
    body.u8At(0, hh);
    // The hand fills the 25 slots from 2, which end at 27, where the first chair begins.
    body.u8At(1, cardByte(mingCard));
    putCards(body, kSendCardHandAt, hand, kDealtCards);
    body.u16At(kSendCardFirstAt, first);
    body.u16At(kSendCardReceiverAt, receiver);
    return body.bytes();
}

std::vector<std::uint8_t> jiaoZhuangBody(std::uint8_t value, std::uint16_t chair,
                                         std::uint16_t next) {
    BodyWriter body(kJiaoZhuangBytes);
    body.u8At(0, value);
    body.u16At(2, chair);
    body.u16At(4, next);
    return body.bytes();
}

std::vector<std::uint8_t> sendBaseCardBody(std::uint8_t tl, const std::vector<int>& base,
                                           std::uint16_t banker) {
    BodyWriter body(kSendBaseCardBytes);
    body.u8At(0, tl);
    putCards(body, kBaseCardsAt, base, kBaseCards);
    body.u16At(kBaseBankerAt, banker);
    return body.bytes();
}

std::vector<std::uint8_t> chairBody(std::uint16_t chair) {
    BodyWriter body(kChairBytes);
    body.u16At(0, chair);
    return body.bytes();
}

std::vector<std::uint8_t> tandaRetBody(const std::vector<int>& hand, std::uint16_t banker) {
    BodyWriter body(kTandaRetBytes);
    // The banker's hand fills all 33 slots from 0, ending at 33, where the banker's chair is
    // written.
    putCards(body, 0, hand, kCardSlots);
    body.u16At(kTandaBankerAt, banker);
    return body.bytes();
}

std::vector<std::uint8_t> baoDaoBody(const BaoDao& report) {
    BodyWriter body(kBaoDaoBytes);
    // The count byte at 0 is the count that putCards returns, not a separate field, so it agrees
    // with the card bytes laid from 2.
    const std::size_t count = putCards(body, kBaoDaoCardsAt, report.cards, kCardSlots);
    body.u8At(0, static_cast<std::uint8_t>(count));
    body.u8At(1, report.groups);
    body.u16At(kBaoDaoChairAt, report.chair);
    return body.bytes();
}

std::vector<std::uint8_t> outCardBody(const OutCard& play) {
    BodyWriter body(kOutCardBytes);
    body.u16At(0, play.chair);
    body.u16At(2, play.next);
    body.u32At(kOutTypeAt, play.type);
    // The count field is play.count as given and is written apart from the card slots. A pass
    // built by passOf therefore carries count 0 and no cards.
    body.u32At(kOutCountAt, play.count);
    body.u32At(kOutLengthAt, play.length);
    body.u32At(kOutValueAt, play.value);
    putCards(body, kOutCardsAt, play.cards, kCardSlots);
    return body.bytes();
}

std::vector<std::uint8_t> gameEndBody(const std::array<std::vector<int>, kChairs>& remaining,
                                      const std::vector<std::int64_t>& changes) {
    BodyWriter body(kGameEndBytes);
    // For each chair this writes the remaining cards, their count and the change that changeOf
    // gives for chair c. The i64 change is stored through its unsigned bit pattern.
    for (int c = 0; c < kChairs; ++c) {
        const std::size_t count = putCards(body, kCardSlots * c, remaining[c], kCardSlots);
        body.u8At(kEndCountsAt + c, static_cast<std::uint8_t>(count));
        body.u64At(kEndChangesAt + kEndChangeStride * c,
                   static_cast<std::uint64_t>(changeOf(changes, c)));
    }
    return body.bytes();
}

std::vector<std::uint8_t> sceneBody(const Scene& scene) {
    // The head is written at fixed offsets and everything after it is appended, so the record's
    // length depends on the reported cards, the hand sizes and the plays.
    BodyWriter body(kSceneHeadBytes);
    body.u64At(0, static_cast<std::uint64_t>(scene.baseScore));
    body.u16At(kSceneBankerAt, scene.banker);
    body.u16At(kSceneCurrentAt, scene.current);
    body.u16At(kSceneLastOutAt, scene.lastOut);
    body.u16At(kSceneFirstAt, scene.first);
    body.u8At(kSceneMingAt, scene.mingCard);
    body.u8At(kSceneTlAt, scene.tl);
    body.u8At(kSceneTandaAt, scene.tanda);
    body.u8At(kSceneHhAt, scene.hh);
    body.u8At(kSceneBaoDaoAt, scene.baoDao);
    // The reported cards are added only when withReported is set, as a u32 count followed by the
    // card bytes. A reader must know the phase to know whether this part is present.
    if (scene.withReported) {
        appendU32(body, static_cast<std::uint32_t>(scene.reported.size()));
        appendCards(body, scene.reported);
    }
    // Four chair blocks follow in chair order. Each takes its hand size from the vector, so hidden
    // cards count the same as shown ones.
    for (const SceneChair& chair : scene.chairs) {
        BodyWriter block(kChairBlockBytes);
        block.u8At(0, chair.call);
        block.u8At(1, chair.bombCount);
        block.u8At(2, chair.bombLimit);
        block.u8At(kChairDoneAt, chair.done);
        block.u32At(kChairCountAt, static_cast<std::uint32_t>(chair.hand.size()));
        body.append(block.bytes());
        appendCards(body, chair.hand);
    }
    // The plays of the round follow as a u32 count and then one record per play. A record's count
    // comes from cards.size(), not from play.count, and its layout differs from the 53-byte
    // out-card record.
    appendU32(body, static_cast<std::uint32_t>(scene.plays.size()));
    for (const OutCard& play : scene.plays) {
        BodyWriter record(kPlayRecordBytes);
        record.u32At(0, play.type);
        record.u16At(4, play.chair);
        record.u32At(6, static_cast<std::uint32_t>(play.cards.size()));
        record.u32At(10, play.length);
        record.u32At(14, play.value);
        record.u16At(18, play.next);
        body.append(record.bytes());
        appendCards(body, play.cards);
    }
    return body.bytes();
}

ClientChair readChairAck(const std::vector<std::uint8_t>& body) {
    ClientChair answer;
    // The acknowledgement must be exactly 2 bytes. On any other size, chair stays 0 and only
    // problem is set.
    if (body.size() != kChairBytes)
        answer.problem = sizeProblem("the acknowledgement", kChairBytes, body.size());
    else
        answer.chair = getLe16(body.data());
    return answer;
}

ClientChoice readChoice(const std::vector<std::uint8_t>& body, std::uint32_t maximum) {
    ClientChoice choice;
    if (body.size() != kChoiceBytes) {
        choice.problem = sizeProblem("the answer", kChoiceBytes, body.size());
        return choice;
    }
    choice.value = getLe32(body.data());
    // The range check comes after the size check. With maximum 3, a value of 4 sets a problem,
    // while value still holds 4.
    if (choice.value > maximum)
        choice.problem =
            "the answer " + std::to_string(choice.value) + " is above " + std::to_string(maximum);
    return choice;
}

ClientBaoDao readBaoDao(const std::vector<std::uint8_t>& body) {
    ClientBaoDao read;
    if (body.size() != kBaoDaoBytes) {
        read.problem = sizeProblem("the report", kBaoDaoBytes, body.size());
        return read;
    }
    // The count byte is checked against the 33 slots, which run from 2 to 34, just before the
    // chair at 35. A count of 33 reads every slot, and 34 is refused.
    const std::size_t count = body[0];
    read.report.groups = body[1];
    read.report.chair = getLe16(body.data() + kBaoDaoChairAt);
    if (count > kCardSlots) {
        read.problem = "the report's count " + std::to_string(count) + " is above 33";
        return read;
    }
    for (std::size_t i = 0; i < count; ++i) read.report.cards.push_back(body[kBaoDaoCardsAt + i]);
    return read;
}

ClientOutCard readOutCard(const std::vector<std::uint8_t>& body) {
    ClientOutCard read;
    if (body.size() != kOutCardBytes) {
        read.problem = sizeProblem("the play", kOutCardBytes, body.size());
        return read;
    }
    const std::uint8_t* at = body.data();
    OutCard& play = read.play;
    play.chair = getLe16(at);
    play.next = getLe16(at + 2);
    play.type = getLe32(at + kOutTypeAt);
    play.count = getLe32(at + kOutCountAt);
    play.length = getLe32(at + kOutLengthAt);
    play.value = getLe32(at + kOutValueAt);
    // A count over 33 would read past the 20 + 33 = 53 bytes of the record, so it is refused
    // before any card is copied.
    if (play.count > kCardSlots) {
        read.problem = "the play's count " + std::to_string(play.count) + " is above 33";
        return read;
    }
    // Only the first count slots become cards; the bytes after them are not read.
    for (std::size_t i = 0; i < play.count; ++i) play.cards.push_back(at[kOutCardsAt + i]);
    return read;
}

std::vector<std::uint8_t> clientChoiceBody(std::uint32_t value) {
    BodyWriter body(kChoiceBytes);
    body.u32At(0, value);
    return body.bytes();
}

// A pass is an OutCard with every default except the chair: count 0, type 0, no cards and next
// 0xFFFF.
OutCard passOf(std::uint16_t chair) {
    OutCard pass;
    pass.chair = chair;
    return pass;
}

// The summaries read straight from the raw bytes and guard each field. u32 yields "?" when its
// four bytes are not all present. Record-specific text is used only when the body has the expected
// size; otherwise a bare word is returned. A sub with no case here gives an empty string.
std::string describe(bool fromClient, std::uint16_t subCmd, const std::vector<std::uint8_t>& b) {
    const std::size_t size = b.size();
    const std::uint8_t* at = b.data();
    auto u16 = [&b](std::size_t offset) { return u16Text(b, offset); };
    auto u32 = [&](std::size_t offset) {
        return offset + 4 <= size ? std::to_string(getLe32(at + offset)) : std::string("?");
    };
    auto play = [&](const char* verb) {
        if (size != kOutCardBytes) return std::string(verb);
        // The card count is clamped to 33, so a bad count never reads past the slots. A count of 0
        // is shown as a pass.
        const std::size_t count = std::min<std::size_t>(getLe32(at + kOutCountAt), kCardSlots);
        if (count == 0) return "chair " + u16(0) + " passes, next " + u16(2);
        return "chair " + u16(0) + " " + verb + " " + cardsText(at + kOutCardsAt, count) +
               " type " + u32(kOutTypeAt) + ", next " + u16(2);
    };
    if (fromClient) {
        switch (subCmd) {
            case kCsSendCardOver:
                return "dealt, chair " + u16(0);
            case kCsJiaoZhuang:
                return "call " + u32(0);
            case kCsSendBaseCardOver:
                return "base cards seen, chair " + u16(0);
            case kCsTanda:
                return "open hand " + u32(0);
            case kCsTandaOver:
                return "open hand seen";
            case kCsBaoDao:
                // A client report also clamps its count byte to 33 before its cards are listed.
                return size == kBaoDaoBytes
                           ? "report " +
                                 cardsText(at + kBaoDaoCardsAt,
                                           std::min<std::size_t>(at[0], kCardSlots)) +
                                 ", groups " + std::to_string(at[1])
                           : "report";
            case kCsDa:
                return "da " + u32(0);
            case kCsOutCard:
                return play("plays");
            case kCsReport:
                return "cheating report";
            case kCsReportBox:
                return "report and box?";
            default:
                return {};
        }
    }
    switch (subCmd) {
        case kScGameStart:
            return "hand starts";
        case kScSendCard:
            // The deal shows the receiver, the 25 dealt cards and the face-up byte. It shows only
            // "deal" when the body is shorter than 31 bytes.
            return size >= kSendCardBytes
                       ? "deal to chair " + u16(kSendCardReceiverAt) + " " +
                             cardsText(at + kSendCardHandAt, kDealtCards) + ", face up " +
                             std::to_string(at[1]) + " at chair " + u16(kSendCardFirstAt)
                       : "deal";
        case kScJiaoZhuang:
            return size >= kJiaoZhuangBytes
                       ? "chair " + u16(2) + " calls " + std::to_string(at[0]) + ", next " + u16(4)
                       : "call";
        case kScSendBaseCard:
            return size >= kSendBaseCardBytes ? "banker " + u16(kBaseBankerAt) + ", base " +
                                                    cardsText(at + kBaseCardsAt, kBaseCards)
                                              : "base cards";
        case kScTanda:
            return "open hand? chair " + u16(0);
        case kScTandaRet:
            return "open hand of chair " + u16(kTandaBankerAt);
        case kScBaoDao:
            return "report? chair " + u16(0);
        case kScBaoDaoRet:
            return size == kBaoDaoBytes ? "chair " + u16(kBaoDaoChairAt) + " reports " +
                                              cardsText(at + kBaoDaoCardsAt,
                                                        std::min<std::size_t>(at[0], kCardSlots))
                                        : "report";
        case kScOutCard:
            // A chair of 0xFFFF marks the opening record that startPlay broadcasts with only next
            // set. That record is shown as the play opening rather than as a play.
            if (size == kOutCardBytes && getLe16(at) == 0xFFFF)
                return "play opens, chair " + u16(2);
            return play("plays");
        case kScGameEnd: {
            if (size < kGameEndBytes) return "game end";
            std::string text = "game end, changes";
            // Each change is read back from its u64 slot and reinterpreted as signed, so losses
            // print as negative numbers.
            for (int c = 0; c < kChairs; ++c)
                text += " " + std::to_string(static_cast<std::int64_t>(
                                  getLe64(at + kEndChangesAt + kEndChangeStride * c)));
            return text;
        }
        case kScReportBox:
            return size >= 2 ? "report " + std::to_string(at[0]) + ", box " + std::to_string(at[1])
                             : "report and box";
        default:
            return {};
    }
}

}  // namespace servers::regional
