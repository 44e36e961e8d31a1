#pragma once
// TableChecker: follows the hands of one table through a room server's transcript
// (servers::RoomServer::transcript()) and reports everything that breaks the game. It reads
// the records itself from their byte layouts and judges plays with small rules of its own,
// apart from both the client and the server, so a fault on either side shows.
//
// Classic (three chairs, one deck): every seat sees the same sequence of game commands; 54
// cards dealt once (17 to each chair and 3 base cards), no card twice; bids in turn, each 0
// or above the highest, the banker the first to bid the highest; doubling answers from the
// right chairs; plays in turn, from the player's hand, each one following a play beating it
// (single, pair, triple, straight, bomb and joker bomb by the checker's own classifier; other
// shapes at least of the same size); passes never when leading, the trick over after two;
// the end's remaining cards and counts those of the hands, and zero-sum changes with the
// winner's side gaining; a restored scene's hand that of the chair. A hand that every chair
// bid 0 for and that no new deal follows was given up: a scene after it shows no hand.
//
// Regional (four chairs, two decks): the same sequence for every seat; 108 cards dealt (25 to
// each chair and 8 base cards), each id twice; the face-up card in the first chair's hand;
// calls in turn from the first chair, the banker the first chair (in chair order) with the
// highest call; the open hand the banker's; reported cards whole groups of the banker's
// hand; plays in turn from the hand, bombs within each chair's limit from the calls, the
// banker's plays keeping the reported-card rule; the end and a given-up hand as above (the
// banker against three).
//
// Plain functions of the transcript; any thread.

#include <string>
#include <vector>

#include "servers/RoomTranscript.h"

namespace test_support {

class TableChecker {
  public:
    struct Report {
        std::vector<std::string> problems;
        int deals = 0;     // hands dealt (a new deal after nobody bid counts too)
        int finished = 0;  // hands that reached their end
        int plays = 0;
        int passes = 0;
        int restores = 0;  // scene records checked against the hands
        int unjudged = 0;  // follows whose shapes the checker's classifier does not know

        bool clean() const { return problems.empty(); }
        // The problems, one a line (empty when clean).
        std::string text() const;
    };

    static Report classic(const std::vector<servers::TranscriptEntry>& transcript, int table);
    static Report regional(const std::vector<servers::TranscriptEntry>& transcript, int table);
};

}  // namespace test_support
