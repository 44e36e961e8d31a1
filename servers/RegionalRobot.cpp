/*
 * Chooses a computer player's call, report and play by copying the table's state into a private
 * KRAVO_GameLogic and querying it. take must run before any engine query. It resets the private
 * engine and copies only this chair's hand plus the public table state, so the robot never holds
 * the other hands. report and play both call take first. call needs no engine and works from the
 * given hand alone.
 */
#include "servers/RegionalRobot.h"

#include <algorithm>

namespace servers {

namespace {

constexpr std::uint32_t kTopCall = 3;
constexpr std::uint32_t kLowCall = 1;
constexpr int kFullGroup = 8;
constexpr int kReportGroup = 7;
constexpr int kJokers = 4;

}  // namespace

std::uint32_t RegionalRobot::call(const std::vector<int>& hand, std::uint8_t highest) const {
    const CardValueCounts counts = CountCardValues(hand);
    int most = 0;
    // Only values up to CARD_VALUE_TWO count towards most, so jokers are judged separately through
    // JokerCount.
    for (int value = 0; value <= CARD_VALUE_TWO; ++value) most = std::max(most, counts[value]);
    if (JokerCount(counts) == kJokers || most >= kFullGroup) return kTopCall;
    // Seven of a kind calls 1 only while nobody has called. With highest 0 it returns 1; with
    // highest 1 it returns 0, since 1 would not beat it.
    if (most == kReportGroup && highest < kLowCall) return kLowCall;
    return 0;
}

void RegionalRobot::take(const KRAVO_GameLogic& table) {
    _engine.Reset();
    _engine.m_PlayerCard[_chair] = table.m_PlayerCard[_chair];
    _engine.SortCard(_chair);
    _engine.m_Banker = table.m_Banker;
    // The private engine is told that it is this chair's turn, so its searches are made for this
    // chair.
    _engine.m_CurrentPlayer = static_cast<std::int16_t>(_chair);
    _engine.m_LastOutPlayer = table.m_LastOutPlayer;
    _engine.m_OutCardList = table.m_OutCardList;
    _engine.m_BaoDao = table.m_BaoDao;
    _engine.m_BaoDaoCard = table.m_BaoDaoCard;
    std::copy(std::begin(table.m_BombCount), std::end(table.m_BombCount),
              std::begin(_engine.m_BombCount));
    std::copy(std::begin(table.m_BombLimit), std::end(table.m_BombLimit),
              std::begin(_engine.m_BombLimit));
}

std::vector<int> RegionalRobot::report(const KRAVO_GameLogic& table, std::uint32_t* groups) {
    take(table);
    std::vector<int> cards;
    _engine.GetBaoDaoCard(_chair, cards);
    *groups = 0;
    // If the engine's reportable cards do not form valid report groups, the cards are cleared and
    // the chair reports nothing.
    if (!cards.empty() && !KRAVO_GameLogic::IsBaoDaoCard(cards, *groups)) cards.clear();
    return cards;
}

std::optional<tagOutCardInfo> RegionalRobot::play(const KRAVO_GameLogic& table) {
    take(table);
    std::vector<tagOutCardInfo> candidates;
    if (_engine.SearchOutCard(_chair, candidates)) return candidates.front();
    // With no candidate and nothing on the table, the chair must lead, so anyLead looks for any
    // allowed lead. Otherwise the empty result means a pass.
    if (static_cast<std::uint16_t>(_engine.m_LastOutPlayer) == INVALID_CHAIR) return anyLead();
    return std::nullopt;
}

std::optional<tagOutCardInfo> RegionalRobot::anyLead() const {
    // Whole groups first (a reported group may only go whole), then single cards.
    const std::vector<int>& hand = _engine.m_PlayerCard[_chair];
    // A default tagOutCardInfo stands for an empty table, so each try is compared as if nothing
    // had been played.
    const tagOutCardInfo lead;
    tagOutCardInfo jokers;
    for (int card : hand)
        if (CardValueOf(card) >= CARD_VALUE_SMALL_JOKER) jokers.cards.push_back(card);
    if (KRAVO_GameLogic::GetCardType(jokers) && _engine.CompareCard(jokers, lead)) return jokers;
    for (const bool whole : {true, false}) {
        for (int value = 0; value < CARD_VALUE_COUNT; ++value) {
            std::vector<int> cards;
            for (int card : hand)
                if (CardValueOf(card) == value) cards.push_back(card);
            if (cards.empty()) continue;
            if (!whole) cards.resize(1);
            tagOutCardInfo play;
            play.cards = cards;
            if (KRAVO_GameLogic::GetCardType(play) && _engine.CompareCard(play, lead)) return play;
        }
    }
    return std::nullopt;
}

}  // namespace servers
