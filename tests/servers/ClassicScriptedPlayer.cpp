/*
 * Drives one chair of a classic hand from the records a RoomClient receives. playUntil pumps the
 * client and feeds each new event, once and in order, to handle. handle keeps the chair's hand,
 * the highest bid seen, the last chair that played and the cards to beat, and sends an answer when
 * a record names this chair. play turns that state into a lead, a follow or a pass through the
 * player's own rule engine. A whole scene record refills the same state after a reconnect.
 */
#include "tests/servers/ClassicScriptedPlayer.h"

#include <algorithm>

#include "tests/support/LittleEndian.h"

namespace servers_test {

namespace {

using test_support::readLe16;

constexpr int kNone = 0xFFFF;

// Takes one matching copy out of the hand for each card listed; a listed card that is not held is
// skipped.
void removeCards(std::vector<int>& hand, const std::vector<int>& cards) {
    for (int card : cards) {
        const auto found = std::find(hand.begin(), hand.end(), card);
        if (found != hand.end()) hand.erase(found);
    }
}

}  // namespace

bool ClassicScriptedPlayer::playUntil(const std::function<bool()>& done,
                                      std::chrono::milliseconds timeout) {
    return _client.pumpUntil(
               [&] {
                   // _handled counts the events already answered, so each pump handles only those
                   // received since the last one, even though the list is fetched whole each time.
                   const std::vector<test_support::NetEvent> events = _client.received();
                   while (_handled < events.size()) handle(events[_handled++]);
                   // Stopping on a close ends the wait early instead of running to the timeout,
                   // and the check after the pump still makes the result false.
                   return done() || _client.closedByServer();
               },
               timeout) &&
           !_client.closedByServer();
}

void ClassicScriptedPlayer::handle(const test_support::NetEvent& event) {
    const Bytes& b = event.body;
    if (event.mainCmd == 101 && event.subCmd == 101) {
        const ClassicScene scene = readClassicScene(b);
        // A scene that is not whole, or that shows no hand for this chair, leaves the state alone;
        // play's empty-hand check then keeps the player waiting.
        if (!scene.whole || scene.chairs[_chair].hand.empty()) return;
        _hand = scene.chairs[_chair].hand;
        _lastOut = scene.lastOut == kNone ? -1 : scene.lastOut;
        // A lastOut of 0xFFFF means nobody has played in this trick, so the player leads and there
        // is nothing to beat.
        _toBeat = _lastOut < 0 ? std::vector<int>() : scene.chairs[_lastOut].lastPlay;
        if (scene.current == _chair) play();
        return;
    }
    if (event.mainCmd != 100) return;
    switch (event.subCmd) {
        case 4:
            _hand = cardsOf(b, 4, 17);
            _highest = 0;
            _lastOut = -1;
            _toBeat.clear();
            _client.send(100, 4, chairAckBody(_chair));
            return;
        case 5:
            // Only the chair named at offset 6 is asked to bid; the engine needs the current hand
            // before it can judge MustCallScore.
            if (readLe16(&b[6]) != _chair) return;
            _engine.m_HandCardList[_chair] = _hand;
            if (_engine.MustCallScore(_chair) && _highest < 3)
                _client.send(100, 5, bidBody(3, _chair));
            else
                _client.send(100, 5, bidBody(_highest == 0 ? 1 : 0, _chair));
            return;
        case 6:
            // The highest bid is kept so that the player bids 1 only while nobody has bid yet.
            _highest = std::max(_highest, b[0]);
            return;
        case 7: {
            const int banker = readLe16(&b[6]);
            // A nonzero byte 4 means the banker was just chosen: the banker adds the three base
            // cards from offsets 0 to 2, and each farmer declines to double. A zero byte 4 asks
            // the banker to double again.
            if (b[4] != 0) {
                if (banker == _chair) {
                    const std::vector<int> base = cardsOf(b, 0, 3);
                    _hand.insert(_hand.end(), base.begin(), base.end());
                } else {
                    _client.send(100, 7, daoBody(0, _chair));
                }
            } else if (banker == _chair) {
                _client.send(100, 7, daoBody(0, _chair));
            }
            return;
        }
        case 9:
            _lastOut = -1;
            if (readLe16(&b[0]) == _chair) play();
            return;
        case 10: {
            // The count at byte 20 is capped at 20, so a larger count never reads past twenty
            // cards.
            const std::vector<int> cards = cardsOf(b, 0, std::min<int>(b[20], 20));
            const int chair = readLe16(&b[22]);
            ++_playsSeen;
            if (chair == _chair) removeCards(_hand, cards);
            _lastOut = chair;
            _toBeat = cards;
            if (readLe16(&b[32]) == _chair) play();
            return;
        }
        case 11:
            // A next leader of 0xFFFF at offset 4 means the trick is over, so the chair named at
            // offset 2 leads fresh.
            if (readLe16(&b[4]) == kNone) {
                _lastOut = -1;
                _toBeat.clear();
            }
            if (readLe16(&b[2]) == _chair) play();
            return;
        case 12: {
            ++_handsEnded;
            std::uint64_t change = 0;
            // Each chair's change is 8 little-endian bytes at 8*chair; it is read from the top
            // byte down, so bytes 2C 01 00… give 300, and a loss comes out negative once cast to
            // int64.
            for (int i = 7; i >= 0; --i) change = change << 8 | b[8 * _chair + i];
            _winnings += static_cast<std::int64_t>(change);
            if (readyAfterEachHand) _client.send(101, 2);
            return;
        }
        default:
            return;
    }
}

void ClassicScriptedPlayer::play() {
    // Back after a drop, the game goes on before the scene brings the hand: wait for it.
    if (_hand.empty()) return;
    _engine.m_HandCardList[_chair] = _hand;
    _engine.SortCard(_chair);
    std::vector<int> cards;
    if (_lastOut < 0) {
        cards = _engine.SearchFirstOutCard(_chair);
    } else {
        const tagCardTypeInfo previous = DDZ_GameLogic::GetCardType(_toBeat);
        cards = _engine.SearchOutCard(_chair, previous);
        // A hint that does not beat the play before is dropped, so the player passes instead of
        // sending a play the server would refuse.
        if (!cards.empty() && !DDZ_GameLogic::CompareCard(cards, previous)) cards.clear();
    }
    if (cards.empty())
        _client.send(100, 11, passBody(_chair));
    else
        _client.send(100, 10, playBody(cards, _chair));
}

}  // namespace servers_test
