#pragma once
// RecordingRoomTable: what the scene tests' recording table layers of both rule sets share.
// It writes every call of the room's part of the view (RoomTableView) the scene makes as text
// ("setOwnChair 1"), and the timed answers with the virtual time they ran at
// ("onUserReady @10.00"); the rule set's recorder (RecordingClassicTable,
// RecordingRegionalTable) derives from it with its view and adds the game steps.
//
// The hand is an empty CardLayer, a child of the table.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "game/Table/CardLayer.h"

namespace test_support {

template <class View>
class RecordingRoomTable : public View {
  public:
    std::vector<std::string> calls;
    bool ownTurnOpen = false;
    std::uint32_t ownChair = 0;
    std::uint32_t ownTable = 0, seatTable = 0, ownUserId = 0;

    // The calls whose text starts with `prefix`.
    std::vector<std::string> callsOf(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
        return found;
    }

    void setOwnTable(std::uint32_t value) override {
        ownTable = value;
        record("setOwnTable " + std::to_string(value));
    }
    void setOwnChair(std::uint32_t value) override {
        ownChair = value;
        record("setOwnChair " + std::to_string(value));
    }
    void setSeatTable(std::uint32_t value) override {
        seatTable = value;
        record("setSeatTable " + std::to_string(value));
    }
    void setOwnUserId(std::uint32_t value) override {
        ownUserId = value;
        record("setOwnUserId " + std::to_string(value));
    }
    void hideReadyButton() override { record("hideReadyButton"); }
    void showReadyButtons() override { record("showReadyButtons"); }
    void setChangeTableButtonVisible(bool visible) override {
        record("setChangeTableButtonVisible " + std::to_string(visible));
    }
    void setBaseScore(std::int64_t baseScore) override {
        record("setBaseScore " + std::to_string(baseScore));
    }
    void onUserReady(float) override { recordTimed("onUserReady"); }
    bool isOwnTurnOpen() const override { return ownTurnOpen; }
    CardLayer* getCardLayer() const override { return _hand; }

  protected:
    // The rule set's recorder, autoreleased, reading the virtual time from `clock`; null when
    // it cannot be made.
    template <class Table>
    static Table* make(std::function<double()> clock) {
        auto* table = new (std::nothrow) Table();
        if (table && table->init()) {
            table->_clock = std::move(clock);
            table->_hand = CardLayer::create();
            table->addChild(table->_hand);
            table->autorelease();
            return table;
        }
        delete table;
        return nullptr;
    }

    void record(const std::string& call) { calls.push_back(call); }
    void recordTimed(const std::string& call) {
        char text[64];
        std::snprintf(text, sizeof text, "%s @%.2f", call.c_str(), _clock ? _clock() : 0.0);
        calls.push_back(text);
    }

  private:
    std::function<double()> _clock;
    CardLayer* _hand = nullptr;  // a child
};

}  // namespace test_support
