#pragma once
// SelfPlayJournal: the game log and the picture requests the self-play tables share
// (SelfPlayTable, SelfPlayRegionalTable). Each line of the log goes to standard output as
// "game: <line>" at once and is kept; a picture is asked for by its step name through the
// request the program sets: as a rule of the frame drawn next, which shows the step; for a step
// whose moment the table has already passed (the deal, when the banker is known before the
// hand has slid in), of the frame on the screen, drawn before the event that passed it.
//
// Main thread only.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/ActionManager.h"
#include "game/Table/CardLayer.h"

class SelfPlayJournal {
  public:
    // The step names of the pictures are the table's ("deal", "midplay", "end", ...).
    using CaptureRequest = std::function<void(const std::string& step)>;

    // The picture of the frame drawn next.
    void setCaptureRequest(CaptureRequest request) { m_Capture = std::move(request); }
    // The picture of the frame on the screen now; without it such a step goes to the first
    // request.
    void setShownFrameCaptureRequest(CaptureRequest request) {
        m_CaptureShown = std::move(request);
    }
    // The game log's lines so far (also printed).
    const std::vector<std::string>& getLog() const { return m_Log; }
    // Whether a hand has been dealt to the player.
    bool hasDealt() const { return m_bDealt; }

    // Card ids as the log shows them ("3 10 K joker JOKER"; "?" for no card, "-" for none).
    static std::string cardsText(const std::vector<int>& cards) {
        static const char* const kValues[] = {"3",  "4", "5", "6", "7", "8", "9",
                                              "10", "J", "Q", "K", "A", "2"};
        std::string text;
        for (int card : cards) {
            if (!text.empty()) text += ' ';
            if (card == 52)
                text += "joker";
            else if (card == 53)
                text += "JOKER";
            else if (card >= 0 && card < 52)
                text += kValues[card % 13];
            else
                text += '?';
        }
        return text.empty() ? "-" : text;
    }
    static std::string chairText(std::uint32_t chair) { return "chair " + std::to_string(chair); }

  protected:
    SelfPlayJournal() = default;
    ~SelfPlayJournal() = default;

    void log(const std::string& line) {
        m_Log.push_back(line);
        std::printf("game: %s\n", line.c_str());
        std::fflush(stdout);
    }
    void capture(const std::string& step) {
        if (m_Capture) m_Capture(step);
    }
    void captureShownFrame(const std::string& step) {
        if (m_CaptureShown)
            m_CaptureShown(step);
        else
            capture(step);
    }
    void noteDeal() { m_bDealt = true; }

    // Whether every card of the hand has slid into its place.
    static bool handInPlace(const CardLayer* hand) {
        if (!hand) return true;
        for (const CardSprite* card : hand->getCards()) {
            const engine::ActionManager* actions = card->getActionManager();
            if (actions && actions->getNumberOfRunningActionsInTarget(card) > 0) return false;
        }
        return true;
    }

  private:
    CaptureRequest m_Capture;
    CaptureRequest m_CaptureShown;
    std::vector<std::string> m_Log;
    bool m_bDealt = false;
};
