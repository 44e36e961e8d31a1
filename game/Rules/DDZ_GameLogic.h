#pragma once
// The rule engine of the classic game: three chairs, one deck of 54 cards.
//
// It holds the card state of the one table the client sits at, which the classic table scene
// fills from server commands and the table layer reads back directly, and it answers the
// table's rule questions: what type of play a list of cards is, whether it beats the play to
// beat, whether the cards are in a hand, whether a hand must make the top bid, and which
// cards to propose as a hint. Its own operations change no state except SortCard.
//
// Main thread only. Card ids as in CardRecords.h; ids outside 0..53 (HIDDEN_CARD among them)
// are never a valid card here. Chairs are 0, 1, 2; an operation given another chair logs it
// and treats that chair's hand as absent.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/Rules/CardRecords.h"

class DDZ_GameLogic {
  public:
    static constexpr int CHAIR_COUNT = 3;

    // Cards per value on the value scale (CardRecords.h), the input of every analysis.
    using CardCounts = CardValueCounts;

    // The process-wide engine the tables use, created on first use.
    static DDZ_GameLogic& Instance();

    // A fresh engine in the reset state. The tables use Instance(); an engine of one's own
    // serves where the table's state must stay untouched.
    DDZ_GameLogic();
    virtual ~DDZ_GameLogic();
    DDZ_GameLogic(const DDZ_GameLogic&) = delete;
    DDZ_GameLogic& operator=(const DDZ_GameLogic&) = delete;

    // New-game reset, called by the tables when a deal arrives: hands, trick lists and history
    // emptied, no banker, no current or last player, bids cleared. m_TreasureBox, m_GameEndInfo
    // and elements 0 and 2 of m_StateBytes keep their values.
    void Reset();

    // ---- Analysis ----

    // The play type of the whole list; the default record when the list forms no valid play
    // or holds an id outside 0..53.
    static tagCardTypeInfo GetCardType(const std::vector<int>& cards);

    // The type detectors, tried by GetCardType in this order. Each starts from the default
    // record and fills it on acceptance; use the record only after a true result.
    static bool CheckBomb(const CardCounts& counts, tagCardTypeInfo& info);
    static bool CheckFourTakeTwoSingle(const CardCounts& counts, tagCardTypeInfo& info);
    static bool CheckFourTakeTwoDouble(const CardCounts& counts, tagCardTypeInfo& info);
    static bool CheckThreeTakeSingle(const CardCounts& counts, tagCardTypeInfo& info);
    static bool CheckThreeTakeDouble(const CardCounts& counts, tagCardTypeInfo& info);
    static bool CheckThree(const CardCounts& counts, tagCardTypeInfo& info);
    static bool CheckDouble(const CardCounts& counts, tagCardTypeInfo& info);
    static bool CheckSingle(const CardCounts& counts, tagCardTypeInfo& info);

    // ---- Comparison and hand checks ----

    // True when the list is a valid play that may follow `previous`: any bomb beats any other
    // play; otherwise type, length and width must match and the value must be strictly
    // higher. Against the default record only bombs pass, so a lead is checked with
    // IsValidCardType instead.
    static bool CompareCard(const std::vector<int>& cards, const tagCardTypeInfo& previous);

    // True when the list is a valid play at all.
    static bool IsValidCardType(const std::vector<int>& cards);

    // True when every id of the list is in the chair's hand (an empty list always is).
    bool HasCards(uint16_t chair, const std::vector<int>& cards) const;

    // True when the chair's hand holds both jokers or all four 2s; the bidding time-out then
    // bids 3. False (and logged) for a hand holding an id outside 0..53.
    bool MustCallScore(uint16_t chair) const;

    // Stable-sorts the chair's hand with MySortCard.
    void SortCard(uint16_t chair);

    // Hand order on card ids (their low byte): higher value first, then higher id.
    static bool MySortCard(unsigned char a, unsigned char b);

    // ---- Hint search (reads only the chair's hand) ----

    // The proposed lead: the whole hand when it is one play, else every card of the lowest
    // value held one to three times, else the lowest four of a kind. Empty for an empty hand.
    std::vector<int> SearchFirstOutCard(uint16_t chair) const;

    // The smallest play of the hand that beats `previous`: the whole hand when it does,
    // else the per-type search, else (unless `previous` is a bomb) the lowest bomb. Empty when
    // nothing beats it. Passing the type of the last proposal steps to the next one.
    std::vector<int> SearchOutCard(uint16_t chair, const tagCardTypeInfo& previous) const;

    // Per-type searches: 1 with the cards in `out`, which then form a play of the same shape
    // with a strictly higher value than `previous`; 0 with `out` empty when there is none.
    int SearchSingle(uint16_t chair, const tagCardTypeInfo& previous, std::vector<int>& out) const;
    int SearchDouble(uint16_t chair, const tagCardTypeInfo& previous, std::vector<int>& out) const;
    int SearchThree(uint16_t chair, const tagCardTypeInfo& previous, std::vector<int>& out) const;
    int SearchThreeTakeSingle(uint16_t chair, const tagCardTypeInfo& previous,
                              std::vector<int>& out) const;
    int SearchThreeTakeDouble(uint16_t chair, const tagCardTypeInfo& previous,
                              std::vector<int>& out) const;
    int SearchFourTakeTwoSingle(uint16_t chair, const tagCardTypeInfo& previous,
                                std::vector<int>& out) const;
    int SearchFourTakeTwoDouble(uint16_t chair, const tagCardTypeInfo& previous,
                                std::vector<int>& out) const;
    // A higher four of a kind, else the two jokers; given a non-bomb, the lowest bomb.
    int SearchBomb(uint16_t chair, const tagCardTypeInfo& previous, std::vector<int>& out) const;

    // For each value in order (repeat a value once per card wanted) the first card of that
    // value still unused in the chair's hand; values with no card left yield nothing.
    std::vector<int> GetCardsByValue(uint16_t chair, const std::vector<int>& values) const;

    // ---- Table state, written by the classic scene and read by the table layer ----

    // The first four bytes of the deal command, kept as received.
    struct tagDealHead {
        uint16_t word0;
        uint8_t byte2;
        uint8_t byte3;
    };

    uint8_t m_BaseCard[CHAIR_COUNT];  // HIDDEN_CARD until shown; 0xFF after Reset
    tagDealHead m_DealHead;
    uint16_t m_Banker;  // INVALID_CHAIR until decided
    // State bytes of the scene command; element 2 also from the deal command's last byte.
    uint8_t m_StateBytes[3];
    uint8_t m_TreasureBox[2];          // the report flag and the treasure-box switch
    int16_t m_LastOutPlayer;           // chair whose play is to be beaten; -1 when the player leads
    int16_t m_CurrentPlayer;           // chair whose turn it is; -1 for none
    int64_t m_OutCardExtra;            // carried by the play and scene commands, kept as received
    uint8_t m_CallFlag[CHAIR_COUNT];   // 1 once the chair has bid
    uint8_t m_CallScore[CHAIR_COUNT];  // the chair's bid; 0xFF for none
    uint8_t m_DaoChoice[CHAIR_COUNT];  // the chair's doubling answer; non-zero doubled
    // Per chair its hand; other chairs hold one HIDDEN_CARD per card, only the count counts.
    std::vector<int> m_HandCardList[CHAIR_COUNT];
    // Per chair its play in the current trick, empty after a pass; that of m_LastOutPlayer
    // is the play to beat.
    std::vector<int> m_LastOutCard[CHAIR_COUNT];
    std::vector<tagOutCardRecord> m_OutCardHistory;  // plays restored from the scene command
    uint8_t m_GameEndInfo[192];  // body of the last game-end command; its layout is the tables'

  private:
    // The chair's hand, or null (logged) for a chair outside 0..2.
    const std::vector<int>* HandOf(uint16_t chair) const;

    // Shared steps of the per-type searches: the counts of the chair's hand, or false after
    // logging `badCardLog` (when given) for a missing chair or an id outside 0..53.
    bool CountHand(uint16_t chair, const char* badCardLog, CardCounts& counts) const;

    // Cards of the given values into `out` when they come to exactly `expected` cards;
    // otherwise `out` is emptied. Returns 1 or 0 as the per-type searches do.
    int TakeCards(uint16_t chair, const std::vector<int>& values, std::size_t expected,
                  std::vector<int>& out) const;
};
