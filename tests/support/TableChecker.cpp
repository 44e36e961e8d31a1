/*
 * Replays one table's transcript of commands and checks that the server ran each hand of a
 * three-chair game (classic) or a four-chair game with double decks (regional) by its rules. Each
 * problem is recorded as text, and deals, plays, passes, finished hands, restores and unjudged
 * plays are counted. TableChecker filters the transcript to the table, then a follower's follow()
 * first compares the shared commands each seat received. After that it dispatches every entry by
 * main and sub command. Shared commands are taken once, from chair 0's copy. Both followers keep
 * hand state (hands, banker, turn, standing play) in the Follower base, which each new hand
 * resets.
 */
#include "tests/support/TableChecker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>

namespace test_support {

namespace {

using servers::TranscriptEntry;
using Bytes = std::vector<std::uint8_t>;

// The u16 value that stands for no chair, as in a call or play opening, or a banker not yet
// chosen.
constexpr int kNone = 0xFFFF;
// The frame's scene and option records share main command 101 with the game's 100.
constexpr int kGameMain = 100;
constexpr int kFrameMain = 101;
constexpr int kSceneSub = 101;
constexpr int kOptionSub = 100;
// Jokers are card codes; kAce and kTwo are ranks as rankOf gives them.
constexpr int kSmallJoker = 52;
constexpr int kBigJoker = 53;
constexpr int kAce = 11;
constexpr int kTwo = 12;
// A bomb limit with no effect: no chair plays 255 bombs.
constexpr int kNoLimit = 255;

// Little-endian 16 bits. It returns -1 beyond the body, so a truncated body never equals a chair
// or kNone. For example, bytes 02 00 give 2.
int u16(const Bytes& b, std::size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : -1; }

// The top byte is widened before the shift, so a byte of 0x80 or more does not shift into an int's
// sign bit. Out of range, it gives 0.
std::uint32_t u32(const Bytes& b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Low word first; a missing half reads as 0.
std::int64_t i64(const Bytes& b, std::size_t at) {
    return static_cast<std::int64_t>(u32(b, at) | static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}

// Stops at the body's end, so it may give fewer than `count` cards.
std::vector<int> cardsAt(const Bytes& b, std::size_t at, std::size_t count) {
    std::vector<int> cards;
    for (std::size_t i = 0; i < count && at + i < b.size(); ++i) cards.push_back(b[at + i]);
    return cards;
}

// The rank of a card: 0 the 3 up to 12 the 2, 13 the small joker, 14 the big one.
int rankOf(int card) {
    if (card == kSmallJoker) return 13;
    if (card == kBigJoker) return 14;
    // For example, card 14 is rank 1 and card 25 is rank 12, the 2.
    return card % 13;
}

std::array<int, 15> ranks(const std::vector<int>& cards) {
    std::array<int, 15> counts{};
    for (int card : cards)
        if (card >= 0 && card <= kBigJoker) ++counts[rankOf(card)];
    return counts;
}

std::vector<int> sorted(std::vector<int> cards) {
    std::sort(cards.begin(), cards.end());
    return cards;
}

// Whether every card of `part` is in `whole`, as many times as `part` holds it.
bool containsAll(const std::vector<int>& whole, const std::vector<int>& part) {
    // Counts as a multiset. A card absent from `whole` is created at 0 and drops to -1 at once.
    std::map<int, int> left;
    for (int card : whole) ++left[card];
    for (int card : part)
        if (--left[card] < 0) return false;
    return true;
}

void removeAll(std::vector<int>& hand, const std::vector<int>& cards) {
    // Takes out one copy per listed card; a card not in the hand is ignored.
    for (int card : cards) {
        const auto found = std::find(hand.begin(), hand.end(), card);
        if (found != hand.end()) hand.erase(found);
    }
}

std::string cardsText(const std::vector<int>& cards) {
    std::ostringstream text;
    for (std::size_t i = 0; i < cards.size(); ++i) text << (i ? " " : "") << cards[i];
    return "[" + text.str() + "]";
}

// ---- The classic shapes the checker judges itself ----

enum class Shape { Single, Pair, Triple, Straight, Bomb, JokerBomb, Other };

// `value` is the rank that orders plays of a shape; `length` is a straight's card count, 1
// otherwise.
struct Play {
    Shape shape = Shape::Other;
    int value = -1;
    int length = 0;
};

// For example, cards 3 to 7 have five distinct ranks, 3 to 7, with the highest 7 ≤ kAce and 7 − 3
// + 1 = 5, so they classify as a Straight of value 7 and length 5.
Play classify(const std::vector<int>& cards) {
    const std::array<int, 15> counts = ranks(cards);
    const int n = static_cast<int>(cards.size());
    if (n == 2 && counts[13] == 1 && counts[14] == 1) return {Shape::JokerBomb, 13, 1};
    int distinct = 0;
    int low = -1;
    int high = -1;
    for (int value = 0; value < 15; ++value) {
        if (counts[value] == 0) continue;
        ++distinct;
        if (low < 0) low = value;
        high = value;
    }
    if (distinct == 1) {
        static const Shape kByCount[] = {Shape::Other, Shape::Single, Shape::Pair, Shape::Triple,
                                         Shape::Bomb};
        // More than four cards of one rank fall through to Other.
        if (n <= 4) return {kByCount[n], high, 1};
    }
    // A straight may not reach the 2 or a joker, since the highest rank must be at most the ace.
    if (n >= 5 && distinct == n && high <= kAce && high - low + 1 == n)
        return {Shape::Straight, high, n};
    // Every other combination, such as pairs in a row or triples with cards attached, is Other.
    return {};
}

// Whether `next` beats `before`; false in *judged when the shapes are beyond the classifier.
bool beats(const Play& next, const Play& before, bool* judged) {
    *judged = true;
    // Order of strength: the joker bomb beats anything, a bomb beats any non-bomb, and bombs
    // compare by rank.
    if (next.shape == Shape::JokerBomb) return before.shape != Shape::JokerBomb;
    if (before.shape == Shape::JokerBomb) return false;
    if (next.shape == Shape::Bomb) return before.shape != Shape::Bomb || next.value > before.value;
    if (before.shape == Shape::Bomb) return false;
    // Unjudged plays are let through; the caller counts them and checks only their size.
    if (next.shape == Shape::Other || before.shape == Shape::Other) {
        *judged = false;
        return true;
    }
    // For example, a pair of rank 5 beats a pair of rank 4, but not a triple or a straight.
    return next.shape == before.shape && next.length == before.length && next.value > before.value;
}

// The highest of the bids or calls (0 when nobody bid), and the first chair that made it.
template <typename Values>
int highestOf(const Values& values) {
    // Starting at 0 makes chairs that have not bid (-1) no higher than a 0.
    int top = 0;
    for (int value : values) top = std::max(top, value);
    return top;
}

template <typename Values>
int firstChairWith(const Values& values, int value) {
    // The lowest chair wins a tie; -1 when no chair holds the value.
    for (std::size_t c = 0; c < values.size(); ++c)
        if (values[c] == value) return static_cast<int>(c);
    return -1;
}

// ---- Shared steps ----

// Where a game end holds its numbers: each chair's change (8 bytes), card count (a byte) and
// remaining cards, from the chair's offset on.
struct EndLayout {
    std::size_t changesAt;
    std::size_t changeStride;
    std::size_t countsAt;
    std::size_t cardsAt;
    std::size_t cardsStride;
    int mostCards;
};

// The state and checks both games share. `report` is public so TableChecker can return it after
// follow().
class Follower {
  public:
    TableChecker::Report report;

  protected:
    explicit Follower(int chairs) : _dealt(chairs, false), _hands(chairs) {}

    // Whether each chair of the table has had its deal in the current round.
    bool allDealt() const {
        return std::all_of(_dealt.begin(), _dealt.end(), [](bool d) { return d; });
    }

    // Prefixes the entry's own line, so a problem can be found in the transcript.
    void problem(const TranscriptEntry& at, const std::string& what) {
        report.problems.push_back(at.line() + ": " + what);
    }

    // Every seat's game commands sent to all must be the same sequence; `ownSubs` are the
    // commands each seat gets its own of.
    void compareSeats(const std::vector<TranscriptEntry>& entries, int chairs,
                      const std::vector<int>& ownSubs) {
        // One stream per receiving chair, of server-to-client game commands only, leaving out the
        // commands each seat gets its own of.
        std::vector<std::vector<const TranscriptEntry*>> streams(chairs);
        for (const TranscriptEntry& entry : entries) {
            if (entry.fromClient() || entry.mainCmd != kGameMain) continue;
            if (std::find(ownSubs.begin(), ownSubs.end(), entry.subCmd) != ownSubs.end()) continue;
            if (entry.chair >= 0 && entry.chair < chairs) streams[entry.chair].push_back(&entry);
        }
        // Each chair is compared with chair 0 entry by entry, and only the first mismatch is
        // reported. A length difference is reported on its own, with no entry line.
        for (int chair = 1; chair < chairs; ++chair) {
            const auto& mine = streams[chair];
            const auto& first = streams[0];
            for (std::size_t i = 0; i < std::min(mine.size(), first.size()); ++i) {
                if (mine[i]->subCmd != first[i]->subCmd || mine[i]->body != first[i]->body) {
                    problem(*mine[i],
                            "chair " + std::to_string(chair) +
                                " was sent another command than chair 0: " + first[i]->line());
                    break;
                }
            }
            if (mine.size() != first.size())
                report.problems.push_back(
                    "chair " + std::to_string(chair) + " was sent " + std::to_string(mine.size()) +
                    " shared commands, chair 0 " + std::to_string(first.size()));
        }
    }

    // The end of a hand: some chair played out, the remaining cards and counts those of the
    // hands, the changes zero-sum with the winner's side gaining.
    void checkEnd(const TranscriptEntry& e, const EndLayout& at) {
        const int chairs = static_cast<int>(_hands.size());
        if (!_playing) problem(e, "a game end before play");
        int winner = -1;
        // The last chair with an empty hand is taken as the winner.
        for (int c = 0; c < chairs; ++c)
            if (_hands[c].empty()) winner = c;
        if (winner < 0) problem(e, "a game end while every chair holds cards");
        std::int64_t sum = 0;
        std::vector<std::int64_t> changes(_hands.size());
        for (int c = 0; c < chairs; ++c) {
            changes[c] = i64(e.body, at.changesAt + at.changeStride * c);
            sum += changes[c];
            const std::size_t countAt = at.countsAt + c;
            // A body too short for the count gives -1, which never matches a hand's size.
            const int count = e.body.size() > countAt ? e.body[countAt] : -1;
            if (count != static_cast<int>(_hands[c].size()))
                problem(e, "chair " + std::to_string(c) + " holds " +
                               std::to_string(_hands[c].size()) + " cards, not " +
                               std::to_string(count));
            const std::vector<int> left =
                cardsAt(e.body, at.cardsAt + at.cardsStride * c, std::min(count, at.mostCards));
            if (sorted(left) != sorted(_hands[c]))
                problem(e, "chair " + std::to_string(c) + "'s remaining cards are not its hand");
        }
        if (sum != 0) problem(e, "the changes add up to " + std::to_string(sum));
        // The banker plays alone against the other chairs. When the banker wins, only the banker
        // may gain; when a farmer wins, every farmer gains and the banker does not. A change of 0
        // counts as no gain.
        if (winner >= 0 && _banker >= 0) {
            const bool bankerWon = winner == _banker;
            for (int c = 0; c < chairs; ++c)
                if ((changes[c] > 0) != ((c == _banker) == bankerWon))
                    problem(e, "chair " + std::to_string(c) + "'s change " +
                                   std::to_string(changes[c]));
        }
        ++report.finished;
        // Ends the hand, so a following deal or start is not reported as early.
        _inHand = false;
        _playing = false;
    }

    // Every chair bid or called 0 and no new deal followed at once: the hand was given up
    // (no player was here to play it). The table holds no hand any more, and a scene of it
    // must show none.
    void givenUp() {
        // Afterwards a scene must show every hand empty and no banker (kNone).
        for (auto& hand : _hands) hand.clear();
        _banker = -1;
        _inHand = false;
        _redealDue = false;
    }

    // Whether the scene record is one to check (a hand is on, for a chair of the table); if
    // so, its banker (at `bankerAt`) must be the hand's.
    bool restoreToCheck(const TranscriptEntry& e, std::size_t bankerAt) {
        // Scenes outside a hand, or for no chair of the table, are skipped and not counted. A
        // redeal still due at this point means the hand was dropped, so its state is cleared
        // before the comparison.
        if (!_inHand || e.chair < 0 || e.chair >= static_cast<int>(_hands.size())) return false;
        if (_redealDue) givenUp();
        if (u16(e.body, bankerAt) != (_banker < 0 ? kNone : _banker))
            problem(e, "the restored banker");
        return true;
    }

    // A chair's block of a scene record: `count` cards, and the asking chair's own hand.
    void checkRestoredHand(const TranscriptEntry& e, int chair, std::size_t count,
                           const std::vector<int>& hand) {
        // Every chair's card count is checked, but only the asking chair's cards, since it alone
        // sees its own.
        if (count != _hands[chair].size())
            problem(e, "chair " + std::to_string(chair) + " restored with " +
                           std::to_string(count) + " cards");
        if (chair == e.chair && sorted(hand) != sorted(_hands[chair]))
            problem(e,
                    "the restored hand " + cardsText(hand) + " is not " + cardsText(_hands[chair]));
    }

    // Shared hand state. _redealDue is set when every bid or call was 0, and _banker is -1 until a
    // banker is chosen. _current is the chair expected to act. _lastOut is the chair whose play
    // stands, or -1 while the turn is a lead.
    bool _inHand = false;
    bool _redealDue = false;
    std::vector<bool> _dealt;
    std::vector<std::vector<int>> _hands;
    int _banker = -1;
    bool _playing = false;
    int _current = -1;
    int _lastOut = -1;
};

// ---- Classic ----

class ClassicFollower : public Follower {
  public:
    static constexpr int kChairs = 3;

    ClassicFollower() : Follower(kChairs) {}

    // Client play requests (sub 10, 24 bytes) record the cards a chair asked to play, so the
    // server's play for it can be compared. Deals (sub 4) are taken from every chair, since each
    // seat gets its own hand.
    void follow(const std::vector<TranscriptEntry>& entries) {
        compareSeats(entries, kChairs, {4, 19});
        for (const TranscriptEntry& entry : entries) {
            if (entry.fromClient()) {
                // The count is at byte 20, capped at 20 cards, and the cards are kept sorted for
                // comparison.
                if (entry.mainCmd == kGameMain && entry.subCmd == 10 && entry.body.size() == 24)
                    _answered[clampChair(entry.chair)] =
                        sorted(cardsAt(entry.body, 0, std::min<int>(entry.body[20], 20)));
                continue;
            }
            if (entry.mainCmd == kFrameMain && entry.subCmd == kSceneSub) {
                scene(entry);
                continue;
            }
            if (entry.mainCmd != kGameMain) continue;
            if (entry.subCmd == 4) {
                deal(entry);
                continue;
            }
            // The commands sent to all are followed once, as chair 0 got them.
            if (entry.chair != 0) continue;
            switch (entry.subCmd) {
                case 5:
                    askBid(entry);
                    break;
                case 6:
                    bid(entry);
                    break;
                case 7:
                    banker(entry);
                    break;
                case 8:
                    doubled(entry);
                    break;
                case 9:
                    startPlay(entry);
                    break;
                case 10:
                    play(entry);
                    break;
                case 11:
                    pass(entry);
                    break;
                case 12:
                    end(entry);
                    break;
                default:
                    break;
            }
        }
    }

  private:
    // Maps an unknown chair to 0, so _answered is never indexed outside its range.
    static int clampChair(int chair) { return chair >= 0 && chair < kChairs ? chair : 0; }

    void deal(const TranscriptEntry& e) {
        const int chair = e.chair;
        if (chair < 0 || chair >= kChairs) return problem(e, "a deal to no chair");
        // A chair dealt twice, or no chair dealt yet, marks the start of a new hand.
        if (_dealt[chair] || std::none_of(_dealt.begin(), _dealt.end(), [](bool d) { return d; }))
            startDeal(e);
        if (e.body.size() != 22)
            problem(e, "a deal of " + std::to_string(e.body.size()) + " bytes");
        // 17 cards from byte 4; each card code may appear once in the whole deal.
        _hands[chair] = cardsAt(e.body, 4, 17);
        for (int card : _hands[chair]) {
            if (card > kBigJoker) problem(e, "card " + std::to_string(card) + " is no card");
            if (!_seen.insert(card).second)
                problem(e, "card " + std::to_string(card) + " dealt twice");
        }
        _dealt[chair] = true;
        if (allDealt()) ++report.deals;
    }

    // Resets every piece of hand state. A deal while a hand is still on is a problem unless every
    // bid was 0, which makes the redeal expected.
    void startDeal(const TranscriptEntry& e) {
        if (_inHand && !_redealDue) problem(e, "a new deal before the hand ended");
        _inHand = true;
        _redealDue = false;
        std::fill(_dealt.begin(), _dealt.end(), false);
        _seen.clear();
        for (auto& hand : _hands) hand.clear();
        _bids.fill(-1);
        _bidsMade = 0;
        _nextBidder = -1;
        _biddingOver = false;
        _banker = -1;
        _doubleAnswered.fill(false);
        _doubles = 0;
        _bankerStage = false;
        _playing = false;
        _current = -1;
        _lastOut = -1;
        _toBeat.clear();
        _answered = {};
    }

    int highest() const { return highestOf(_bids); }

    void askBid(const TranscriptEntry& e) {
        // The chair asked to bid is at byte 6. After the first ask it must be the chair the last
        // bid passed the turn to.
        const int chair = u16(e.body, 6);
        if (!allDealt()) problem(e, "bidding before every chair was dealt");
        if (_biddingOver) problem(e, "a bid asked after the bidding ended");
        if (_nextBidder >= 0 && chair != _nextBidder)
            problem(e, "chair " + std::to_string(chair) + " asked to bid, not " +
                           std::to_string(_nextBidder));
        _nextBidder = chair;
    }

    void bid(const TranscriptEntry& e) {
        const int value = e.body.empty() ? -1 : e.body[0];
        const int chair = u16(e.body, 2);
        if (chair != _nextBidder)
            return problem(e, "a bid of chair " + std::to_string(chair) + " out of turn");
        // 0 passes at any time; any other bid must exceed the highest so far. For example, after a
        // bid of 1, another 1 is a problem and a 2 is not.
        if (value < 0 || value > 3 || (value != 0 && value <= highest()))
            problem(e, "the bid " + std::to_string(value) + " does not beat " +
                           std::to_string(highest()));
        _bids[chair] = value;
        ++_bidsMade;
        _nextBidder = (chair + 1) % kChairs;
        // A 3 ends the bidding at once; otherwise the bidding ends after three bids. An all-zero
        // round leaves the hand to be dealt again.
        if (value == 3 || _bidsMade == kChairs) {
            _biddingOver = true;
            _redealDue = highest() == 0;
        }
    }

    // A zero at byte 4 asks the banker to double again. That is valid only after both farmers
    // answered, at least one of them doubled, and the question goes to the banker. Otherwise byte
    // 4 announces the banker with 3 base cards from byte 0. For example, bids {1, 0, 1} make chair
    // 0 the banker.
    void banker(const TranscriptEntry& e) {
        const int chair = u16(e.body, 6);
        const bool decided = e.body.size() > 4 && e.body[4] != 0;
        if (!decided) {
            int farmers = 0;
            for (int c = 0; c < kChairs; ++c) farmers += c != _banker && _doubleAnswered[c];
            if (farmers != 2 || _doubles == 0 || chair != _banker)
                problem(e, "the banker asked to double again without a farmer's double");
            _bankerStage = true;
            return;
        }
        if (!_biddingOver || highest() == 0) return problem(e, "a banker before the bidding ended");
        const int expected = firstChairWith(_bids, highest());
        if (chair != expected)
            problem(e, "banker " + std::to_string(chair) + ", not the first highest bidder " +
                           std::to_string(expected));
        // Falls back to chair 0 after reporting, so _hands is never indexed out of range.
        _banker = chair >= 0 && chair < kChairs ? chair : 0;
        const std::vector<int> base = cardsAt(e.body, 0, 3);
        for (int card : base)
            if (card > kBigJoker || !_seen.insert(card).second)
                problem(e, "base card " + std::to_string(card) + " is no card or dealt twice");
        // With the base cards, every one of the 54 codes must now have been seen exactly once.
        if (_seen.size() != 54) problem(e, std::to_string(_seen.size()) + " cards dealt, not 54");
        _hands[_banker].insert(_hands[_banker].end(), base.begin(), base.end());
    }

    void doubled(const TranscriptEntry& e) {
        const int choice = e.body.size() > 1 ? e.body[1] : -1;
        const int chair = u16(e.body, 2);
        // Each chair answers once: the farmers first, then, once the banker has been asked, the
        // banker alone.
        const bool expected = _banker >= 0 && chair >= 0 && chair < kChairs &&
                              !_doubleAnswered[chair] &&
                              (_bankerStage ? chair == _banker : chair != _banker);
        if (!expected)
            problem(e, "a doubling answer of chair " + std::to_string(chair) + " out of turn");
        if (choice != 0 && choice != 1) problem(e, "the doubling answer " + std::to_string(choice));
        if (chair >= 0 && chair < kChairs) _doubleAnswered[chair] = true;
        // Only a 1 counts as a double; the banker's later question requires at least one.
        _doubles += choice == 1;
    }

    void startPlay(const TranscriptEntry& e) {
        // The first turn must be the banker's, and it comes only after each required doubling
        // answer.
        const int chair = u16(e.body, 0);
        if (_banker < 0 || chair != _banker)
            return problem(e, "the first turn is not the banker's");
        for (int c = 0; c < kChairs; ++c)
            if (c != _banker && !_doubleAnswered[c])
                problem(e, "play before every farmer answered");
        if (_bankerStage && !_doubleAnswered[_banker])
            problem(e, "play before the banker answered");
        _playing = true;
        _current = _banker;
        _lastOut = -1;
    }

    void play(const TranscriptEntry& e) {
        // The count is at byte 20, the chair at 22 and the next chair at 32. The cards come from
        // byte 0, capped at 20.
        const int count = e.body.size() > 20 ? e.body[20] : 0;
        const int chair = u16(e.body, 22);
        const int next = u16(e.body, 32);
        const std::vector<int> cards = cardsAt(e.body, 0, std::min(count, 20));
        if (!_playing || chair < 0 || chair >= kChairs || chair != _current)
            return problem(e, "a play of chair " + std::to_string(chair) + " out of turn");
        if (count < 1 || count > 20) problem(e, "a play of " + std::to_string(count) + " cards");
        const std::vector<int> ordered = sorted(cards);
        // A repeated card in one play is a problem, since the classic deck holds each card once.
        if (!containsAll(_hands[chair], cards) ||
            std::adjacent_find(ordered.begin(), ordered.end()) != ordered.end())
            problem(e, cardsText(cards) + " is not from the hand " + cardsText(_hands[chair]));
        if (!_answered[chair].empty() && _answered[chair] != ordered)
            problem(e, "the play is not what chair " + std::to_string(chair) + " sent");
        // Cleared so a later play with no client request is not compared with a stale one.
        _answered[chair].clear();
        const Play made = classify(cards);
        // With no standing play (_lastOut -1) the chair leads, and any shape goes.
        if (_lastOut >= 0) {
            bool judged = true;
            const bool beat = beats(made, classify(_toBeat), &judged);
            if (!judged) {
                ++report.unjudged;
                // An unjudged play must still be the same size as the play it follows.
                if (cards.size() != _toBeat.size())
                    problem(e, cardsText(cards) + " is not the size of " + cardsText(_toBeat));
            } else if (!beat) {
                problem(e, cardsText(cards) + " does not beat " + cardsText(_toBeat));
            }
        }
        removeAll(_hands[chair], cards);
        _lastOut = chair;
        _toBeat = cards;
        ++report.plays;
        // The turn always passes to the next chair in order.
        const int expected = (chair + 1) % kChairs;
        if (next != expected)
            problem(e, "next chair " + std::to_string(next) + ", not " + std::to_string(expected));
        _current = expected;
    }

    // The body holds the passing chair, the next chair and the chair whose play stands. For
    // example, chair 0 plays, chair 1 passes (next 2, standing 0), then chair 2 passes (next 0 is
    // _lastOut, so standing is kNone). Chair 0 then leads afresh.
    void pass(const TranscriptEntry& e) {
        const int chair = u16(e.body, 0);
        const int next = u16(e.body, 2);
        const int standing = u16(e.body, 4);
        if (!_playing || chair < 0 || chair >= kChairs || chair != _current)
            return problem(e, "a pass of chair " + std::to_string(chair) + " out of turn");
        if (_lastOut < 0) problem(e, "a pass while leading");
        const int expectedNext = (chair + 1) % kChairs;
        if (next != expectedNext) problem(e, "next chair " + std::to_string(next));
        const bool over = expectedNext == _lastOut;
        if (standing != (over ? kNone : _lastOut))
            problem(e, "the standing play's chair " + std::to_string(standing));
        if (over) _lastOut = -1;
        _current = expectedNext;
        ++report.passes;
    }

    // 192 bytes: each change at 8·chair, the counts from byte 183 and each chair's cards at 63 +
    // 20·chair. The chairs are marked undealt so the next deal starts a new hand.
    void end(const TranscriptEntry& e) {
        if (e.body.size() != 192)
            problem(e, "a game end of " + std::to_string(e.body.size()) + " bytes");
        checkEnd(e, {0, 8, 183, 63, 20, 20});
        std::fill(_dealt.begin(), _dealt.end(), false);
    }

    // The banker is at byte 20 and the chair blocks start at byte 37. Each block has a 4-byte head
    // with the card count in its last byte, then the cards, then a part with a one-byte length
    // that is skipped. Another chair's block counts as shown cards if any code in it is not 54.
    void scene(const TranscriptEntry& e) {
        if (!restoreToCheck(e, 20)) return;
        const Bytes& b = e.body;
        std::size_t at = 37;
        for (int c = 0; c < kChairs; ++c) {
            if (at + 4 > b.size())
                return problem(e, "the scene ends in chair " + std::to_string(c));
            const std::size_t n = b[at + 3];
            const std::vector<int> hand = cardsAt(b, at + 4, n);
            at += 4 + n;
            if (at >= b.size()) return problem(e, "the scene ends in chair " + std::to_string(c));
            at += 1 + b[at];
            checkRestoredHand(e, c, n, hand);
            if (c != e.chair &&
                std::any_of(hand.begin(), hand.end(), [](int card) { return card != 54; }))
                problem(e, "chair " + std::to_string(c) + "'s cards shown in a restore");
        }
        ++report.restores;
    }

    // _seen holds the card codes of the current deal. A bid of -1 means the chair has not bid.
    // _answered holds each chair's last requested play, sorted, and is empty when there is none.
    std::set<int> _seen;
    std::array<int, kChairs> _bids{-1, -1, -1};
    int _bidsMade = 0;
    int _nextBidder = -1;
    bool _biddingOver = false;
    std::array<bool, kChairs> _doubleAnswered{};
    int _doubles = 0;
    bool _bankerStage = false;
    std::vector<int> _toBeat;
    std::array<std::vector<int>, kChairs> _answered;
};

// ---- Regional ----

class RegionalFollower : public Follower {
  public:
    // Two decks: each card code is dealt twice, so a rank may be held up to 8 times.
    static constexpr int kChairs = 4;

    RegionalFollower() : Follower(kChairs) {}

    void follow(const std::vector<TranscriptEntry>& entries) {
        compareSeats(entries, kChairs, {3, 19});
        for (const TranscriptEntry& entry : entries) {
            if (entry.fromClient()) continue;
            // An option record's first byte is stored per chair, and a later scene reads it to
            // know whether reported cards precede the hands.
            if (entry.mainCmd == kFrameMain && entry.subCmd == kOptionSub && entry.chair >= 0 &&
                entry.chair < kChairs && !entry.body.empty())
                _optionPhase[entry.chair] = entry.body[0];
            if (entry.mainCmd == kFrameMain && entry.subCmd == kSceneSub) {
                scene(entry);
                continue;
            }
            if (entry.mainCmd != kGameMain) continue;
            if (entry.subCmd == 3) {
                deal(entry);
                continue;
            }
            if (entry.chair != 0) continue;
            switch (entry.subCmd) {
                // Sub 2 opens a hand; sub 3 deals are taken from each chair, like classic deals.
                case 2:
                    start(entry);
                    break;
                case 4:
                    call(entry);
                    break;
                case 5:
                    baseCards(entry);
                    break;
                case 6:
                case 8:
                    bankerAsked(entry);
                    break;
                case 7:
                    openHand(entry);
                    break;
                case 9:
                    reported(entry);
                    break;
                case 10:
                    play(entry);
                    break;
                case 11:
                    end(entry);
                    break;
                default:
                    break;
            }
        }
    }

  private:
    // Resets the hand. The bomb limits stay unlimited until the banker is known.
    void start(const TranscriptEntry& e) {
        if (_inHand && !_redealDue) problem(e, "a new hand before the last one ended");
        _inHand = true;
        _redealDue = false;
        std::fill(_dealt.begin(), _dealt.end(), false);
        for (auto& hand : _hands) hand.clear();
        _calls.fill(-1);
        _callsMade = 0;
        _nextCaller = -1;
        _first = -1;
        _ming = -1;
        _banker = -1;
        _limits.fill(kNoLimit);
        _bombs.fill(0);
        _reported.clear();
        _playing = false;
        _current = -1;
        _lastOut = -1;
    }

    void deal(const TranscriptEntry& e) {
        const int chair = e.chair;
        if (!_inHand) problem(e, "a deal without the start of a hand");
        if (chair < 0 || chair >= kChairs) return problem(e, "a deal to no chair");
        // 31 bytes: byte 1 is the face-up card, 25 cards from byte 2, the first chair at 27 and
        // the receiving chair at 29.
        if (e.body.size() != 31)
            problem(e, "a deal of " + std::to_string(e.body.size()) + " bytes");
        if (u16(e.body, 29) != chair)
            problem(e, "a deal for chair " + std::to_string(u16(e.body, 29)));
        const int first = u16(e.body, 27);
        if (_first >= 0 && first != _first) problem(e, "another first chair");
        _first = first;
        _ming = e.body.size() > 1 ? e.body[1] : -1;
        if (_dealt[chair]) problem(e, "chair " + std::to_string(chair) + " dealt twice");
        _dealt[chair] = true;
        _hands[chair] = cardsAt(e.body, 2, 25);
        // Once all four chairs are dealt, the face-up card must be in the first chair's hand.
        if (allDealt()) {
            ++report.deals;
            if (_first < 0 || _first >= kChairs)
                return problem(e, "the first chair " + std::to_string(_first));
            if (std::find(_hands[_first].begin(), _hands[_first].end(), _ming) ==
                _hands[_first].end())
                problem(e,
                        "the face-up card " + std::to_string(_ming) + " is not the first chair's");
        }
    }

    int highest() const { return highestOf(_calls); }

    void call(const TranscriptEntry& e) {
        const int value = e.body.empty() ? -1 : e.body[0];
        const int chair = u16(e.body, 2);
        const int next = u16(e.body, 4);
        if (!allDealt()) problem(e, "calls before every chair was dealt");
        // A call with chair kNone only opens the calls, naming the first caller.
        if (chair == kNone) {
            if (next != _first) problem(e, "the calls open at chair " + std::to_string(next));
            _nextCaller = next;
            return;
        }
        if (chair != _nextCaller)
            return problem(e, "a call of chair " + std::to_string(chair) + " out of turn");
        // 0 and 3 are always allowed; 1 or 2 must exceed the highest so far. For example, after
        // calls 2 and 3, another 3 passes and a 2 does not.
        if (value < 0 || value > 3 || (value != 0 && value != 3 && value <= highest()))
            problem(e, "the call " + std::to_string(value) + " after " + std::to_string(highest()));
        _calls[chair] = value;
        ++_callsMade;
        // After the fourth call the next caller must be kNone; if every call was 0, the hand is
        // dealt again.
        const int expected = _callsMade == kChairs ? kNone : (chair + 1) % kChairs;
        if (next != expected) problem(e, "next caller " + std::to_string(next));
        _nextCaller = expected;
        if (_callsMade == kChairs && highest() == 0) _redealDue = true;
    }

    // The banker is at byte 10 and must be the first chair with the highest call. 8 base cards
    // come from byte 2. For example, calls {1, 3, 0, 2} make chair 1 the banker, with bomb limits
    // {1, 255, 1, 2}.
    void baseCards(const TranscriptEntry& e) {
        if (_callsMade != kChairs || highest() == 0)
            return problem(e, "base cards before the calls ended");
        const int chair = u16(e.body, 10);
        const int expected = firstChairWith(_calls, highest());
        if (chair != expected)
            problem(e, "banker " + std::to_string(chair) + ", not " + std::to_string(expected));
        _banker = chair >= 0 && chair < kChairs ? chair : 0;
        const std::vector<int> base = cardsAt(e.body, 2, 8);
        std::map<int, int> counts;
        for (const auto& hand : _hands)
            for (int card : hand) ++counts[card];
        for (int card : base) ++counts[card];
        // The hands plus the base must hold each code from 0 to 53 exactly twice. Any other code
        // adds a map entry, so the size then exceeds 54.
        for (int card = 0; card <= kBigJoker; ++card)
            if (counts[card] != 2)
                problem(e, "card " + std::to_string(card) + " dealt " +
                               std::to_string(counts[card]) + " times");
        if (counts.size() != 54) problem(e, "cards that are no cards were dealt");
        _hands[_banker].insert(_hands[_banker].end(), base.begin(), base.end());
        for (int c = 0; c < kChairs; ++c) {
            const int value = _calls[c];
            // A call of 0 or 1 allows one bomb, a 2 allows two and a 3 has no limit; the banker is
            // never limited.
            _limits[c] = value == 0 || value == 1 ? 1 : value == 2 ? 2 : kNoLimit;
        }
        _limits[_banker] = kNoLimit;
    }

    void bankerAsked(const TranscriptEntry& e) {
        if (_banker < 0) return problem(e, "a question for the banker before there is one");
        if (u16(e.body, 0) != _banker)
            problem(e, "a question for chair " + std::to_string(u16(e.body, 0)));
        // Sub 8 asks the banker for a report, which needs at least one reportable group in the
        // hand.
        if (e.subCmd == 8 && reportable(_hands[_banker]).empty())
            problem(e, "a report asked of a banker with nothing to report");
    }

    void openHand(const TranscriptEntry& e) {
        if (_banker < 0) return problem(e, "an open hand before there is a banker");
        if (u16(e.body, 33) != _banker) problem(e, "an open hand of another chair");
        // 33 cards from byte 0 (the 25 dealt plus 8 base), with the chair at byte 33.
        if (sorted(cardsAt(e.body, 0, 33)) != sorted(_hands[_banker]))
            problem(e, "the open hand is not the banker's");
    }

    // The reportable groups of a hand: the values held seven or eight times, and 13 for the
    // four jokers.
    static std::vector<int> reportable(const std::vector<int>& hand) {
        // For example, a hand holding seven cards of rank 4 and all four jokers gives [4, 13].
        const std::array<int, 15> counts = ranks(hand);
        std::vector<int> values;
        for (int value = 0; value <= kTwo; ++value)
            if (counts[value] >= 7) values.push_back(value);
        if (counts[13] + counts[14] == 4) values.push_back(13);
        return values;
    }

    void reported(const TranscriptEntry& e) {
        // 37 bytes: the card count at byte 0 (capped at 33), the group count at byte 1, the cards
        // from byte 2 and the chair at 35.
        if (e.body.size() != 37)
            return problem(e, "a report of " + std::to_string(e.body.size()) + " bytes");
        if (_banker < 0) return problem(e, "a report before there is a banker");
        if (u16(e.body, 35) != _banker) problem(e, "a report of another chair");
        const std::vector<int> cards = cardsAt(e.body, 2, std::min<int>(e.body[0], 33));
        if (!containsAll(_hands[_banker], cards))
            problem(e, "reported cards not in the banker's hand");
        const std::array<int, 15> mine = ranks(cards);
        const std::array<int, 15> held = ranks(_hands[_banker]);
        int groups = 0;
        for (int value = 0; value <= kTwo; ++value) {
            if (mine[value] == 0) continue;
            if (mine[value] > held[value] || mine[value] < 7)
                problem(e, "value " + std::to_string(value) + " reported without a whole group");
            // Eight of a rank count as two groups. For example, eight 5s and four jokers make 3.
            groups += mine[value] == 8 ? 2 : 1;
        }
        if (mine[13] + mine[14] > 0) {
            if (mine[13] + mine[14] != 4) problem(e, "jokers reported without all four");
            ++groups;
        }
        if (groups != e.body[1])
            problem(e, "the report counts " + std::to_string(e.body[1]) + " groups, not " +
                           std::to_string(groups));
        _reported = cards;
    }

    // The banker's play must take a reported group whole (or, of seven reported, one card when
    // he holds one or eight of them).
    bool keepsReport(const std::vector<int>& cards) const {
        // For example, with seven 5s reported: playing exactly those seven cards passes and three
        // of them fails. Playing one passes only while the banker holds one or eight 5s. A
        // reported rank must make up the whole play, and reported jokers may only be played as all
        // four together.
        const std::array<int, 15> r = ranks(_reported);
        const std::array<int, 15> n = ranks(cards);
        const std::array<int, 15> h = ranks(_hands[_banker]);
        if (r[13] + r[14] == 4 && n[13] + n[14] > 0)
            if (n[13] + n[14] != 4 || cards.size() != 4) return false;
        for (int value = 0; value <= kTwo; ++value) {
            if (r[value] == 0 || n[value] == 0) continue;
            if (n[value] > r[value]) return false;
            if (n[value] < r[value]) {
                if (!(r[value] == 7 && n[value] == 1 && (h[value] == 8 || h[value] == 1)))
                    return false;
            } else if (static_cast<int>(cards.size()) != r[value]) {
                return false;
            }
        }
        return true;
    }

    // A group leaves the report only when it was played whole, alone; a single card from seven
    // leaves the group reported.
    void dropReported(const std::vector<int>& cards) {
        const std::array<int, 15> r = ranks(_reported);
        const std::array<int, 15> n = ranks(cards);
        if (n[13] + n[14] == 4 && cards.size() == 4 && r[13] + r[14] == 4) {
            removeAll(_reported, cards);
            return;
        }
        for (int value = 0; value <= kTwo; ++value)
            if (n[value] == static_cast<int>(cards.size()) && r[value] == n[value])
                removeAll(_reported, cards);
    }

    // Four jokers, or four or more cards of one rank.
    static bool isBomb(const std::vector<int>& cards) {
        const std::array<int, 15> counts = ranks(cards);
        if (cards.size() == 4 && counts[13] + counts[14] == 4) return true;
        for (int value = 0; value <= kTwo; ++value)
            if (counts[value] == static_cast<int>(cards.size()) && cards.size() >= 4) return true;
        return false;
    }

    void play(const TranscriptEntry& e) {
        // 53 bytes: the chair at 0, the next chair at 2, the type at 4, the count at 8 and the
        // cards from byte 20.
        if (e.body.size() != 53)
            return problem(e, "a play of " + std::to_string(e.body.size()) + " bytes");
        const int chair = u16(e.body, 0);
        const int next = u16(e.body, 2);
        const std::uint32_t type = u32(e.body, 4);
        const std::uint32_t count = u32(e.body, 8);
        // A play with chair kNone opens play at the banker's lead.
        if (chair == kNone) {
            if (_banker < 0 || next != _banker)
                problem(e, "play opens at chair " + std::to_string(next));
            _playing = true;
            _current = _banker;
            _lastOut = -1;
            return;
        }
        if (!_playing || chair < 0 || chair >= kChairs || chair != _current)
            return problem(e, "chair " + std::to_string(chair) + " out of turn");
        if (count > 33) return problem(e, "a play of " + std::to_string(count) + " cards");
        const int expectedNext = (chair + 1) % kChairs;
        // A count of 0 is a pass. The round ends when the turn comes back to the chair whose play
        // stands.
        if (count == 0) {
            if (_lastOut < 0) problem(e, "a pass while leading");
            if (next != expectedNext) problem(e, "next chair " + std::to_string(next));
            if (expectedNext == _lastOut) _lastOut = -1;
            _current = expectedNext;
            ++report.passes;
            return;
        }
        const std::vector<int> cards = cardsAt(e.body, 20, count);
        if (!containsAll(_hands[chair], cards))
            problem(e, cardsText(cards) + " is not from the hand " + cardsText(_hands[chair]));
        const bool bomb = isBomb(cards);
        // Type 9 must mark a bomb, and every bomb must carry it.
        if (bomb != (type == 9))
            problem(e, "type " + std::to_string(type) + " for " + cardsText(cards));
        // The bomb counter is raised even when it goes over the limit, so each further bomb is
        // reported too.
        if (bomb && ++_bombs[chair] > _limits[chair])
            problem(e, "chair " + std::to_string(chair) + "'s bomb beyond its limit " +
                           std::to_string(_limits[chair]));
        if (chair == _banker && !_reported.empty()) {
            if (!keepsReport(cards))
                problem(e, cardsText(cards) + " breaks a reported group " + cardsText(_reported));
            dropReported(cards);
        }
        removeAll(_hands[chair], cards);
        _lastOut = chair;
        // A chair that played out its hand leaves no next chair, so the server must send kNone.
        _current = _hands[chair].empty() ? kNone : expectedNext;
        if (next != _current)
            problem(e, "next chair " + std::to_string(next) + ", not " + std::to_string(_current));
        ++report.plays;
    }

    void end(const TranscriptEntry& e) {
        if (e.body.size() != 265)
            return problem(e, "a game end of " + std::to_string(e.body.size()) + " bytes");
        // 265 bytes: each change at 201 + 16·chair, the counts from byte 132 and each chair's
        // cards at 33·chair.
        checkEnd(e, {201, 16, 132, 0, 33, 33});
    }

    // The banker is at byte 33. When the asking chair's option phase is 8, a block of reported
    // cards (a u32 count, then the cards) comes first. Each chair block is a 17-byte head with the
    // u32 count at 13, followed by the cards.
    void scene(const TranscriptEntry& e) {
        if (!restoreToCheck(e, 33)) return;
        const Bytes& b = e.body;
        std::size_t at = 46;
        if (_optionPhase[e.chair] == 8) {
            const std::uint32_t n = u32(b, at);
            if (sorted(cardsAt(b, at + 4, n)) != sorted(_reported))
                problem(e, "the restored reported cards");
            at += 4 + n;
        }
        for (int c = 0; c < kChairs; ++c) {
            if (at + 17 > b.size())
                return problem(e, "the scene ends in chair " + std::to_string(c));
            const std::uint32_t k = u32(b, at + 13);
            const std::vector<int> hand = cardsAt(b, at + 17, k);
            at += 17 + k;
            checkRestoredHand(e, c, k, hand);
        }
        ++report.restores;
    }

    // _calls holds -1 until a chair calls. _first and _ming come from the deal. _limits and _bombs
    // are each chair's allowed and played bombs. _reported is what remains of the banker's report.
    std::array<int, kChairs> _calls{-1, -1, -1, -1};
    int _callsMade = 0;
    int _nextCaller = -1;
    int _first = -1;
    int _ming = -1;
    std::array<int, kChairs> _limits{};
    std::array<int, kChairs> _bombs{};
    std::vector<int> _reported;
    std::array<int, kChairs> _optionPhase{};
};

}  // namespace

std::string TableChecker::Report::text() const {
    std::string text;
    // One problem per line; empty when the table held no problem.
    for (const std::string& problem : problems) text += problem + "\n";
    return text;
}

TableChecker::Report TableChecker::classic(const std::vector<TranscriptEntry>& transcript,
                                           int table) {
    // A fresh follower per call, so no state carries over from one transcript or table to another.
    ClassicFollower follower;
    follower.follow(servers::entriesOfTable(transcript, table));
    return follower.report;
}

TableChecker::Report TableChecker::regional(const std::vector<TranscriptEntry>& transcript,
                                            int table) {
    RegionalFollower follower;
    follower.follow(servers::entriesOfTable(transcript, table));
    return follower.report;
}

}  // namespace test_support
