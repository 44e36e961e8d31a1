/*
 * Plays one chair of a regional table for the room tests: onPacket takes each record the room
 * sends, keeps a game engine in step with it, and returns the answers this chair sends back. The
 * deal, calls, banker and base cards, the BaoDao report, each play and each hand end update the
 * engine's hands, call scores, bomb limits and play list; play() asks the engine for a move
 * whenever this chair is next. After a drop, restore rebuilds the engine from a scene record,
 * using the phase last seen in a (101, 100) record. playRegional feeds every received event
 * through onPacket once, sending each answer, until a condition holds or the server closes.
 */
#include "tests/servers/RegionalScriptedPlayer.h"

#include <algorithm>

#include "tests/support/LittleEndian.h"

namespace servers_test {

namespace {

using test_support::readLe16;
using test_support::readLe32;

constexpr int kChairs = 4;
// Records carry 0xFFFF where no chair is meant; -1 read back as 16 bits gives the same value.
constexpr int kNone = 0xFFFF;
constexpr std::uint8_t kNoLimit = 0xFF;

// Removes one copy per listed card; a card the hand does not hold is skipped.
void removeCards(std::vector<int>& hand, const std::vector<int>& cards) {
    for (int card : cards) {
        const auto found = std::find(hand.begin(), hand.end(), card);
        if (found != hand.end()) hand.erase(found);
    }
}

// A play as the record carries it.
tagOutCardInfo playOf(const Bytes& b) {
    // Layout: chair at 0, next chair at 2, type at 4, count at 8, length at 12, value at 16, then
    // one byte per card from 20, at most 33 cards whatever the count says.
    tagOutCardInfo info;
    info.chair = static_cast<std::int16_t>(readLe16(&b[0]));
    info.nextchair = static_cast<std::int16_t>(readLe16(&b[2]));
    info.cardtype = static_cast<KRAVO_CardType>(readLe32(&b[4]));
    info.cardcount = static_cast<std::int32_t>(readLe32(&b[8]));
    info.length = readLe32(&b[12]);
    info.value = readLe32(&b[16]);
    info.cards = cardsOf(b, 20, std::min<std::uint32_t>(readLe32(&b[8]), 33));
    return info;
}

}  // namespace

std::vector<RegionalScriptedPlayer::Answer> RegionalScriptedPlayer::onPacket(std::uint16_t mainCmd,
                                                                             std::uint16_t subCmd,
                                                                             const Bytes& b) {
    // The phase from the last (101, 100) record decides how restore reads a scene and whether it
    // is this chair's turn.
    if (mainCmd == 101 && subCmd == 100 && !b.empty()) _phase = b[0];
    if (mainCmd == 101 && subCmd == 101) {
        restore(b);
        // After a scene, this chair plays only in phase 8 and only if the scene names it as
        // current player.
        if (_phase == 8 && _engine.m_CurrentPlayer == _chair) return play();
        return {};
    }
    if (mainCmd != 100) return {};
    switch (subCmd) {
        case 2:
            _engine.Reset();
            for (int c = 0; c < kChairs; ++c) {
                // 0xFF marks a chair that has not called yet, and the highest-call search below
                // skips it.
                _engine.m_CallScore[c] = 0xFF;
                _engine.m_BombLimit[c] = kNoLimit;
            }
            return {};
        case 3:
            _engine.m_PlayerCard[_chair] = cardsOf(b, 2, 25);
            return {{100, 2, chairAckBody(_chair)}};
        case 4: {
            // Call record: the call in byte 0, the calling chair at 2, the next chair at 4.
            const int chair = readLe16(&b[2]);
            const int next = readLe16(&b[4]);
            if (chair != kNone) _engine.m_CallScore[chair] = b[0];
            if (next == kNone) {
                for (int c = 0; c < kChairs; ++c) {
                    const std::uint8_t call = _engine.m_CallScore[c];
                    // Once calling is over, each bomb limit follows its chair's call: 0 or 1 gives
                    // 1, 2 gives 2, anything else gives no limit. Example: calls {1, 2, 0xFF, 3}
                    // give limits {1, 2, none, none}.
                    _engine.m_BombLimit[c] = call <= 1 ? 1 : call == 2 ? 2 : kNoLimit;
                }
            }
            if (next != _chair) return {};
            std::uint8_t highest = 0;
            for (std::uint8_t call : _engine.m_CallScore)
                if (call != 0xFF) highest = std::max(highest, call);
            // firstCall is sent only while no chair has made a non-zero call; otherwise this chair
            // calls 0.
            return {{100, 3, u32Body(highest == 0 ? firstCall : 0)}};
        }
        case 5: {
            // Only the banker gets the 8 base cards, from offset 2, and its bomb limit is lifted.
            const int banker = readLe16(&b[10]);
            _engine.m_Banker = static_cast<std::int16_t>(banker);
            _engine.m_BombLimit[banker] = kNoLimit;
            if (banker == _chair) {
                const std::vector<int> base = cardsOf(b, 2, 8);
                std::vector<int>& hand = _engine.m_PlayerCard[_chair];
                hand.insert(hand.end(), base.begin(), base.end());
            }
            return {{100, 4, chairAckBody(_chair)}};
        }
        case 6:
            if (readLe16(&b[0]) != _chair) return {};
            return {{100, 5, u32Body(openHand)}};
        case 7:
            if (readLe16(&b[33]) != _chair) return {};
            return {{100, 6, {}}};
        case 8: {
            if (readLe16(&b[0]) != _chair) return {};
            std::vector<int> cards;
            std::uint32_t groups = 0;
            if (report) _engine.GetBaoDaoCard(_chair, cards);
            // Cards the rules reject as a report are dropped, so an empty report goes out; groups
            // stays 0 unless the check sets it.
            if (!cards.empty() && !KRAVO_GameLogic::IsBaoDaoCard(cards, groups)) cards.clear();
            return {{100, 7, baoDaoBody(static_cast<std::uint8_t>(groups), cards, _chair)}};
        }
        case 9:
            // The count in byte 0 is capped at 33 cards, and the flag in byte 1 counts only when
            // the count is non-zero.
            _engine.m_BaoDaoCard = cardsOf(b, 2, std::min<int>(b[0], 33));
            _engine.m_BaoDao = b[0] == 0 ? 0 : b[1];
            if (readLe16(&b[35]) != _chair) return {};
            return {{100, 8, u32Body(fight)}};
        case 10: {
            const int chair = readLe16(&b[0]);
            const int next = readLe16(&b[2]);
            // Read as 16 bits, so a last player of -1 becomes 0xFFFF and compares with next as a
            // record would carry it.
            const int lastOut = static_cast<std::uint16_t>(_engine.m_LastOutPlayer);
            // Three forms: no chair starts a new round; a zero count is a pass, which clears the
            // round once the turn returns to the last player who played; anything else is a play.
            if (chair == kNone) {
                _engine.m_LastOutPlayer = -1;
                _engine.m_OutCardList.clear();
            } else if (readLe32(&b[8]) == 0) {
                if (next == lastOut) {
                    _engine.m_LastOutPlayer = -1;
                    _engine.m_OutCardList.clear();
                }
            } else {
                const tagOutCardInfo info = playOf(b);
                ++_playsSeen;
                if (info.cardtype == KRAVO_CardType::CardTypeBomb) ++_engine.m_BombCount[chair];
                if (chair == _chair) removeCards(_engine.m_PlayerCard[_chair], info.cards);
                // A banker's play removes reported cards when it is all of one value and the
                // report holds exactly as many of that value, e.g. three 7s against three reported
                // 7s; four jokers against four reported jokers also count.
                if (chair == _engine.m_Banker && _engine.m_BaoDao) {
                    const CardValueCounts reported = CountCardValues(_engine.m_BaoDaoCard);
                    const CardValueCounts played = CountCardValues(info.cards);
                    for (int value = 0; value < CARD_VALUE_COUNT; ++value)
                        if (played[value] == static_cast<int>(info.cards.size()) &&
                            reported[value] == played[value])
                            removeCards(_engine.m_BaoDaoCard, info.cards);
                    if (info.cards.size() == 4 && JokerCount(played) == 4 &&
                        JokerCount(reported) == 4)
                        removeCards(_engine.m_BaoDaoCard, info.cards);
                }
                _engine.m_OutCardList.push_back(info);
                _engine.m_LastOutPlayer = static_cast<std::int16_t>(chair);
            }
            if (next == _chair) return play();
            return {};
        }
        case 11:
            ++_handsEnded;
            if (readyAfterEachHand) return {{101, 2, {}}};
            return {};
        default:
            return {};
    }
}

std::vector<RegionalScriptedPlayer::Answer> RegionalScriptedPlayer::play() {
    // Back after a drop, the game goes on before the scene brings the hand: wait for it.
    if (_engine.m_PlayerCard[_chair].empty()) return {};
    _engine.m_CurrentPlayer = static_cast<std::int16_t>(_chair);
    _engine.SortCard(_chair);
    std::vector<tagOutCardInfo> candidates;
    // When the search finds nothing and no one has played in this round, this chair leads with the
    // lowest value the rules accept against an empty play: first its whole group of that value,
    // then a single card.
    if (!_engine.SearchOutCard(_chair, candidates) &&
        static_cast<std::uint16_t>(_engine.m_LastOutPlayer) == kNone) {
        // Leading with nothing proposed: the first group, then the first card, the rules allow.
        const tagOutCardInfo lead;
        for (const bool whole : {true, false}) {
            // The candidates.empty() test stops both passes at the first card set accepted.
            for (int value = 0; value < CARD_VALUE_COUNT && candidates.empty(); ++value) {
                tagOutCardInfo tried;
                for (int card : _engine.m_PlayerCard[_chair])
                    if (CardValueOf(card) == value) tried.cards.push_back(card);
                if (tried.cards.empty()) continue;
                if (!whole) tried.cards.resize(1);
                if (KRAVO_GameLogic::GetCardType(tried) && _engine.CompareCard(tried, lead))
                    candidates.push_back(tried);
            }
        }
    }
    // No move found means a pass; otherwise the engine's first candidate is sent.
    if (candidates.empty()) return {{100, 9, regionalPassBody(_chair)}};
    const tagOutCardInfo& chosen = candidates.front();
    return {{100, 9,
             regionalPlayBody(_chair, static_cast<std::uint32_t>(chosen.cardtype), chosen.length,
                              chosen.value, chosen.cards)}};
}

void RegionalScriptedPlayer::restore(const Bytes& b) {
    // Scenes shorter than 46 bytes are ignored. Banker, current and last player sit at 33, 35 and
    // 37, and the BaoDao flag at 45; in phase 8 the reported cards follow as a count and one byte
    // per card.
    if (b.size() < 46) return;
    _engine.m_Banker = static_cast<std::int16_t>(readLe16(&b[33]));
    _engine.m_CurrentPlayer = static_cast<std::int16_t>(readLe16(&b[35]));
    _engine.m_LastOutPlayer = static_cast<std::int16_t>(readLe16(&b[37]));
    _engine.m_BaoDao = b[45];
    std::size_t at = 46;
    if (_phase == 8) {
        const std::uint32_t n = readLe32(&b[at]);
        _engine.m_BaoDaoCard = cardsOf(b, at + 4, n);
        at += 4 + n;
    }
    for (int c = 0; c < kChairs; ++c) {
        // Each chair takes a 17-byte header (call, bomb count and bomb limit at 0 to 2, card count
        // at 13) plus its cards, so a chair holding 5 cards takes 22 bytes.
        _engine.m_CallScore[c] = b[at];
        _engine.m_BombCount[c] = b[at + 1];
        _engine.m_BombLimit[c] = b[at + 2];
        const std::uint32_t k = readLe32(&b[at + 13]);
        _engine.m_PlayerCard[c] = cardsOf(b, at + 17, k);
        at += 17 + k;
    }
    const std::uint32_t m = readLe32(&b[at]);
    at += 4;
    _engine.m_OutCardList.clear();
    // Each play in the list takes 20 header bytes plus one byte per card.
    for (std::uint32_t i = 0; i < m; ++i) {
        tagOutCardInfo info;
        info.cardtype = static_cast<KRAVO_CardType>(readLe32(&b[at]));
        info.chair = static_cast<std::int16_t>(readLe16(&b[at + 4]));
        info.cardcount = static_cast<std::int32_t>(readLe32(&b[at + 6]));
        info.length = readLe32(&b[at + 10]);
        info.value = readLe32(&b[at + 14]);
        info.nextchair = static_cast<std::int16_t>(readLe16(&b[at + 18]));
        info.cards = cardsOf(b, at + 20, static_cast<std::size_t>(info.cardcount));
        at += 20 + info.cards.size();
        _engine.m_OutCardList.push_back(info);
    }
}

bool playRegional(RoomClient& client, RegionalScriptedPlayer& player, std::size_t* handled,
                  const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // The caller's handled index carries over between calls, so a record is never answered twice
    // when a test plays several stretches on one client. The result is true only if done() held
    // before the timeout and the server had not closed.
    return client.pumpUntil(
               [&] {
                   const std::vector<test_support::NetEvent> events = client.received();
                   while (*handled < events.size()) {
                       const test_support::NetEvent& event = events[(*handled)++];
                       for (const RegionalScriptedPlayer::Answer& answer :
                            player.onPacket(event.mainCmd, event.subCmd, event.body))
                           client.send(answer.mainCmd, answer.subCmd, answer.body);
                   }
                   return done() || client.closedByServer();
               },
               timeout) &&
           !client.closedByServer();
}

}  // namespace servers_test
