#pragma once
// The rule engine of the regional game: four chairs, two decks (four jokers), bombs of four to
// eight cards, runs in which the 2 and the A may sit below the 3, and the banker's bomb limits
// and reported cards.
//
// The engine holds the card state of the one table the client sits at. The regional scene
// writes that state from server commands and the table layer reads it; the engine's own
// operations only classify plays, compare them, search hints and sort hands. It calls nothing
// outside itself but the log (for chairs out of range). Main thread only; no locks.

#include <cstdint>
#include <vector>

#include "game/Rules/CardRecords.h"

class KRAVO_GameLogic {
  public:
    static constexpr int GAME_PLAYER = 4;
    static constexpr int BASE_CARD_COUNT = 8;
    // The table bookkeeping after the face-up card: the base cards, then bytes nobody reads.
    static constexpr int TABLE_BLOCK_SIZE = 116;
    static constexpr int UNREAD_BLOCK_SIZE = TABLE_BLOCK_SIZE - BASE_CARD_COUNT;

    // The process-wide engine, made on first use and kept until program exit.
    static KRAVO_GameLogic& Instance();

    // A fresh engine, already Reset. The tables use Instance(); a separate engine is for tests
    // and tools.
    KRAVO_GameLogic();
    virtual ~KRAVO_GameLogic();
    KRAVO_GameLogic(const KRAVO_GameLogic&) = delete;
    KRAVO_GameLogic& operator=(const KRAVO_GameLogic&) = delete;

    // Start of a hand: no banker, no current or last player, no face-up card, no calls and
    // no chair done, no bombs played and no bomb limits, nothing reported, the base cards, the
    // unread bookkeeping, the per-chair numbers and the tl and open-hand flags cleared; hands,
    // reported cards and recorded plays emptied. m_FirstPlayer, m_HhFlag, the report and box
    // switches, m_ChairByte and the hint list stay.
    void Reset();

    // The chair whose turn follows `chair`.
    static uint16_t GetNextPlayer(uint16_t chair);

    // ---- Analysis ----

    // Classifies info.cards: fills cardtype, cardcount, length and value and returns true for a
    // valid play. For no play: type nothing, count and length 0, value 0xFFFFFFFE, false.
    // chair and nextchair are left alone. Ids are not validated.
    static bool GetCardType(tagOutCardInfo& info);

    // The detectors GetCardType tries, in its order. Each one, when `cards` form its type,
    // stores them in info with count, length, value and type and returns true; otherwise it
    // leaves info untouched and returns false.
    static bool CheckBomb(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckThreeLineTakeDouble(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckThreeLine(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckDoubleLine(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckThreeTakeDouble(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckSingleLine(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckThree(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckDouble(const std::vector<int>& cards, tagOutCardInfo& info);
    static bool CheckSingle(const std::vector<int>& cards, tagOutCardInfo& info);

    static bool IsSameValue(const tagCardInfo& a, const tagCardInfo& b);

    // Hand order: true when card a sorts before card b (higher value, then higher id).
    static bool MySortCard(unsigned char a, unsigned char b);

    // ---- Comparison, bomb limits and reported cards ----

    // Whether m_CurrentPlayer may make `play` (already analysed and valid) after `previous`.
    // A reset record as `previous` asks whether the play may lead. The current chair's bomb
    // limit and, for the banker after a report, the reported-card rule apply in every case.
    bool CompareCard(const tagOutCardInfo& play, const tagOutCardInfo& previous) const;

    // True when `cards` are reportable groups only: the four jokers, and all seven or eight
    // cards of a value. `groups` receives the reports they stand for (four jokers 1, seven of
    // a kind 1, eight of a kind 2). An empty list or an id outside 0..53 gives false.
    static bool IsBaoDaoCard(const std::vector<int>& cards, uint32_t& groups);

    // Fills `cards` with the reportable cards of the banker's hand (m_Banker; the callers pass
    // the banker's chair): the jokers when all four are held, then every value held seven or
    // more times, each in hand order. Empty when there are none or an id is outside 0..53.
    void GetBaoDaoCard(uint16_t chair, std::vector<int>& cards) const;

    // Stable-sorts the chair's hand into hand order (MySortCard).
    void SortCard(uint16_t chair);

    // ---- Hint search ----

    // Empties `out` and fills it with every play the chair's hand may make now: when leading
    // (m_LastOutPlayer -1) the whole hand if it is one play, else the singles, else the bombs;
    // when following the last recorded play, the plays of its type and then the bombs
    // (shortest first, lowest first, the four jokers last). True when `out` is not empty.
    bool SearchOutCard(uint16_t chair, std::vector<tagOutCardInfo>& out) const;

    // The searches per type of the play to beat. Each empties `out`, lists the plays of the
    // chair's hand that beat `previous` (analysed, and accepted by CompareCard) and returns
    // true when it found any. Each but SearchSingle and SearchBomb finds nothing unless
    // `previous` has its type.
    bool SearchSingle(uint16_t chair, std::vector<tagOutCardInfo>& out,
                      const tagOutCardInfo& previous) const;
    bool SearchDouble(uint16_t chair, std::vector<tagOutCardInfo>& out,
                      const tagOutCardInfo& previous) const;
    bool SearchThree(uint16_t chair, std::vector<tagOutCardInfo>& out,
                     const tagOutCardInfo& previous) const;
    bool SearchSingleLine(uint16_t chair, std::vector<tagOutCardInfo>& out,
                          const tagOutCardInfo& previous) const;
    bool SearchThreeTakeDouble(uint16_t chair, std::vector<tagOutCardInfo>& out,
                               const tagOutCardInfo& previous) const;
    bool SearchDoubleLine(uint16_t chair, std::vector<tagOutCardInfo>& out,
                          const tagOutCardInfo& previous) const;
    bool SearchThreeLine(uint16_t chair, std::vector<tagOutCardInfo>& out,
                         const tagOutCardInfo& previous) const;
    bool SearchThreeLineTakeDouble(uint16_t chair, std::vector<tagOutCardInfo>& out,
                                   const tagOutCardInfo& previous) const;
    bool SearchBomb(uint16_t chair, std::vector<tagOutCardInfo>& out,
                    const tagOutCardInfo& previous) const;

    // ---- Table state, written by the regional scene and read by the table layer ----

    int16_t m_Banker = -1;
    int16_t m_CurrentPlayer = -1;              // whose bomb limit and report rule apply
    int16_t m_LastOutPlayer = -1;              // chair of the play to beat; -1 when leading
    uint16_t m_FirstPlayer = 0xFFFF;           // the chair shown the face-up card; it calls first
    uint8_t m_MingCard = 0xFF;                 // the card dealt face up
    uint8_t m_BaseCard[BASE_CARD_COUNT] = {};  // the banker's base cards
    // Bookkeeping that the scene restore carries and nobody reads; kept with the table state.
    uint8_t m_UnreadBlock[UNREAD_BLOCK_SIZE] = {};
    uint8_t m_CallScore[GAME_PLAYER] = {};    // per chair: the call, 0..3; 255 has not called
    uint8_t m_BombCount[GAME_PLAYER] = {};    // bombs played this hand
    uint8_t m_BombLimit[GAME_PLAYER] = {};    // most bombs allowed; 255 no practical limit
    int64_t m_ChairValueA[GAME_PLAYER] = {};  // per-chair numbers the restore carries, unread
    int64_t m_ChairValueB[GAME_PLAYER] = {};
    uint8_t m_ChairByte[GAME_PLAYER] = {};  // per-chair bytes the restore carries, unread
    uint8_t m_TlFlag = 0;                   // the hand's "tl" flag (shown by the table's mark)
    uint8_t m_TanDa = 0;                    // 1 once the banker opened his hand
    uint8_t m_HhFlag = 0;                   // the hand's "hh" flag (shown by the table's mark)
    uint8_t m_JuBaoEnable = 0;              // a cheating report may follow the hand
    uint8_t m_BaoXiangEnable = 0;           // the daily play-count box is on
    uint8_t m_BaoDao = 0;                   // nonzero once the banker reported cards
    uint8_t m_ChairDone[GAME_PLAYER] = {};  // 1 once the chair has acted in this phase
    std::vector<int> m_PlayerCard[GAME_PLAYER];
    std::vector<int> m_BaoDaoCard;              // reported cards not yet played
    std::vector<tagOutCardInfo> m_OutCardList;  // recorded plays; the last one is to be beaten
    int32_t m_HintIndex = 0;                    // the table's position in m_HintList
    std::vector<tagOutCardInfo> m_HintList;     // the hint candidates of the current turn
};
