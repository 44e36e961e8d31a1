// LoginLayer: the main panel's games and room classes, and the way into a game (see
// LoginLayer.h).

#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/ui/Button.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/MaskTouchLayer.h"
#include "game/Net/GlobalUserData.h"

namespace {

// Shown as an input tip by onGameClicked when the game button tagged kClosedGameTag is pressed.
constexpr const char* kGameNotOpen = "暂未开放，敬请期待！";
// Logged when the chosen class has no room, by rule set and class.
constexpr const char* kNoRoomOfClass[] = {"没有该类型的游戏房间！00", "没有该类型的游戏房间！11",
                                          "没有该类型的游戏房间！22"};
// Rule-set indices into _roomLists, kRoomThresholds and kKindOfRuleSet; the classic set goes with
// the DDZ buttons and panel, the regional set with the KRAVO ones.
constexpr int kClassicRuleSet = 0;
constexpr int kRegionalRuleSet = 1;
// The game kind of each rule set.
constexpr int kKindOfRuleSet[kRuleSetCount] = {GameSceneFactory::kClassicKind,
                                               GameSceneFactory::kRegionalKind};
// The room class of a room button's tag, or -1.
int roomClassOfTag(int tag) {
    // Room buttons carry consecutive tags from kFirstRoomTag: kFirstRoomTag + 1 gives class 1,
    // while a tag below kFirstRoomTag, or at kFirstRoomTag + kRoomClassCount or above, gives -1,
    // which callers ignore.
    const int roomClass = tag - LoginLayer::kFirstRoomTag;
    return roomClass >= 0 && roomClass < kRoomClassCount ? roomClass : -1;
}

int tagOf(engine::Ref* sender) {
    // A null sender, or one that is not a Node, gives -1.
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

}  // namespace

// Leaves the register and login panels for the main panel, then sets both rule sets' room buttons
// from the current room lists and coins.
void LoginLayer::updateRoomButtons() {
    hidePanel(_regPanel.get());
    hidePanel(_loginPanel.get());
    showPanel(_mainPanel.get());
    updateDDZRoomButtons();
    updateKRAVORoomButtons();
}

void LoginLayer::updateDDZRoomButtons() {
    engine::MenuItem* const buttons[kRoomClassCount] = {
        _btnDDZMainSelect0.get(), _btnDDZMainSelect1.get(), _btnDDZMainSelect2.get()};
    updateRuleSetButtons(kClassicRuleSet, buttons);
}

void LoginLayer::updateKRAVORoomButtons() {
    engine::MenuItem* const buttons[kRoomClassCount] = {
        _btnKRAVOMainSelect0.get(), _btnKRAVOMainSelect1.get(), _btnKRAVOMainSelect2.get()};
    updateRuleSetButtons(kRegionalRuleSet, buttons);
}

void LoginLayer::updateRuleSetButtons(int ruleSet,
                                      engine::MenuItem* const buttons[kRoomClassCount]) {
    const std::int64_t coins = GlobalUserData::Instance()->m_lScore;
    // Null buttons are skipped. A class is enabled only when it has at least one room and enough
    // coins: with a threshold of 1000, 999 coins leave it disabled even when rooms exist.
    for (int k = 0; k < kRoomClassCount; ++k) {
        if (buttons[k] == nullptr) continue;
        buttons[k]->setEnabled(!_roomLists[ruleSet][k].empty() &&
                               coins >= kRoomThresholds[ruleSet][k]);
    }
}

void LoginLayer::onGameClicked(engine::Ref* sender) {
    switch (tagOf(sender)) {
        case kClassicGameTag:
        case kRegionalGameTag: {
            // The classic tag shows the DDZ panel and the regional tag the KRAVO panel. The panel
            // is added only while it has no parent, so a second press does not add it twice, and
            // the game list leaves the main panel with cleanup off.
            engine::Layer* games =
                tagOf(sender) == kClassicGameTag ? _ddzPanel.get() : _kravoPanel.get();
            if (_mainPanel && games && games->getParent() == nullptr) _mainPanel->addChild(games);
            if (_mainPanel && _gameListPanel && _gameListPanel->getParent() == _mainPanel.get())
                _mainPanel->removeChild(_gameListPanel.get(), false);
            break;
        }
        case kClosedGameTag:
            showInputTip(kGameNotOpen);
            break;
        default:
            break;
    }
}

void LoginLayer::onDDZGameClicked(engine::Ref* sender) {
    const int roomClass = roomClassOfTag(tagOf(sender));
    if (roomClass >= 0) chooseRoomClass(kClassicRuleSet, roomClass);
}

void LoginLayer::onKRAVOGameClicked(engine::Ref* sender) {
    const int roomClass = roomClassOfTag(tagOf(sender));
    if (roomClass >= 0) chooseRoomClass(kRegionalRuleSet, roomClass);
}

void LoginLayer::onQuickStartClicked(engine::Ref* /*sender*/) {
    // The first regional class with rooms, whatever the coins.
    for (int k = 0; k < kRoomClassCount; ++k) {
        // When every regional class is empty, nothing happens and nothing is logged.
        if (_roomLists[kRegionalRuleSet][k].empty()) continue;
        chooseRoomClass(kRegionalRuleSet, k);
        return;
    }
}

void LoginLayer::chooseRoomClass(int ruleSet, int roomClass) {
    const std::vector<tagGameServer>& rooms = _roomLists[ruleSet][roomClass];
    // An empty class only logs, so no mask is added and the scene stays.
    if (rooms.empty()) {
        engine::log("%s", kNoRoomOfClass[roomClass]);
        return;
    }
    // The mask darkens the hall and swallows every further touch; the scene changes at the
    // next frame, after the touch that chose the room has been handled.
    if (MaskTouchLayer* mask = MaskTouchLayer::create()) addChild(mask);
    // The lambda captures a copy by value, so the rooms it enters are those of this press even if
    // _roomLists changes before the next frame.
    std::vector<tagGameServer> copy = rooms;
    runAction(engine::Sequence::create(engine::DelayTime::create(0.0f),
                                       engine::CallFunc::create([this, ruleSet, copy] {
                                           if (ruleSet == kClassicRuleSet) {
                                               enterDDZGame(copy);
                                           } else {
                                               enterKRAVOGame(copy);
                                           }
                                       })));
}

// Both entry points take the rooms by value and differ only in the rule set they pass on.
void LoginLayer::enterDDZGame(std::vector<tagGameServer> rooms) {
    leaveHallFor(kClassicRuleSet, rooms);
}

void LoginLayer::enterKRAVOGame(std::vector<tagGameServer> rooms) {
    leaveHallFor(kRegionalRuleSet, rooms);
}

void LoginLayer::leaveHallFor(int ruleSet, const std::vector<tagGameServer>& rooms) {
    // The rule set picks the game kind through kKindOfRuleSet, so the regional set gives
    // GameSceneFactory::kRegionalKind; a null scene is logged and the hall stays.
    engine::Scene* scene =
        GameSceneFactory::makeScene(kKindOfRuleSet[ruleSet], kRoomFlag, "", "", kScoreLimit, rooms);
    if (scene == nullptr) {
        engine::log("LoginLayer: the game's scene could not be made");
        return;
    }
    engine::Director::getInstance()->replaceScene(scene);
}
