#pragma once
// The regional game scene end to end against a scripted room: the scene is made as the hall
// makes it and connects to a room on a loopback port, which the demo plays itself on the main
// thread, packet by packet (RegionalRoom in RegionalDemo.cpp): logon and seat with three other
// players, the start of a hand, the deal with a joker face up, four calls that make the player
// the banker, the base cards, the open hand, the report of the four jokers and the eight sevens,
// the start of play and the first plays. Each packet of the room is handled before the next is
// sent, and the transcript prints the play phase (playStatus) after each.
//
// It writes into the output directory, from what the engine holds: "deal.png" (the hand of 25
// cards, the four player panels, the face-up card), "base-cards.png" (the hand of 33, every
// panel's call badge), "open-hand.png" (the banker's open hand as a row of small cards, the
// reported ones marked, and the reported cards raised in the hand) and "play.png" (the plays
// in their seats' areas and the open hand shrunk by the banker's play).
//
// Returns the exit status: 0 when the script ran to its end with the table as described and
// the pictures written; otherwise 1, with what went wrong on standard error.

#include <string>

namespace tabledemo {

// The packet scrambler's settings must be installed; the settings a logon writes go wherever
// the caller pointed the user's directories.
int runRegional(bool window, const std::string& outDir);

}  // namespace tabledemo
