#pragma once
// AutoplayJournal: the game log and the picture requests the autoplay tables share
// (AutoplayTable, AutoplayRegionalTable). Each line of the log goes to standard output as
// "game: <line>" at once and is kept; a picture is asked for by its step name through the
// request the program sets.
//
// Main thread only.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class AutoplayJournal {
  public:
    // The step names of the pictures are the table's ("deal", "midplay", "end", ...).
    using CaptureRequest = std::function<void(const std::string& step)>;

    void setCaptureRequest(CaptureRequest request) { m_Capture = std::move(request); }
    // The game log's lines so far (also printed).
    const std::vector<std::string>& getLog() const { return m_Log; }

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
    AutoplayJournal() = default;
    ~AutoplayJournal() = default;

    void log(const std::string& line) {
        m_Log.push_back(line);
        std::printf("game: %s\n", line.c_str());
        std::fflush(stdout);
    }
    void capture(const std::string& step) {
        if (m_Capture) m_Capture(step);
    }

  private:
    CaptureRequest m_Capture;
    std::vector<std::string> m_Log;
};
