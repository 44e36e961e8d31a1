#include "tools/scroll_demo/ScrollDemo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/app/Director.h"
#include "engine/core/Color.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollViewBar.h"

namespace scrolldemo {
namespace {

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::ListView;
using engine::ui::PageView;
using engine::ui::ScrollView;

constexpr double kFrameRate = 60.0;  // the host's frames, each a sixtieth of a second
constexpr int kItemCount = 20;
constexpr int kPageCount = 3;
const Rect kListRect(80, 120, 300, 400);
const Size kItemSize(280, 70);
constexpr float kItemsMargin = 10;
const Rect kPagesRect(520, 170, 320, 300);
constexpr float kBarFadeSeconds = 2.0f;
// Long enough for any fling and snap of this list, short enough to notice a script that
// never settles.
constexpr int kSettleFrameLimit = 900;

const char* eventName(ScrollView::EventType event) {
    switch (event) {
        case ScrollView::EventType::SCROLL_TO_TOP:
            return "SCROLL_TO_TOP";
        case ScrollView::EventType::SCROLL_TO_BOTTOM:
            return "SCROLL_TO_BOTTOM";
        case ScrollView::EventType::SCROLL_TO_LEFT:
            return "SCROLL_TO_LEFT";
        case ScrollView::EventType::SCROLL_TO_RIGHT:
            return "SCROLL_TO_RIGHT";
        case ScrollView::EventType::SCROLLING:
            return "SCROLLING";
        case ScrollView::EventType::BOUNCE_TOP:
            return "BOUNCE_TOP";
        case ScrollView::EventType::BOUNCE_BOTTOM:
            return "BOUNCE_BOTTOM";
        case ScrollView::EventType::BOUNCE_LEFT:
            return "BOUNCE_LEFT";
        case ScrollView::EventType::BOUNCE_RIGHT:
            return "BOUNCE_RIGHT";
        case ScrollView::EventType::CONTAINER_MOVED:
            return "CONTAINER_MOVED";
        case ScrollView::EventType::AUTOSCROLL_ENDED:
            return "AUTOSCROLL_ENDED";
    }
    return "?";
}

// A light colour per index, so the dark bar stands out over every item.
Color3B itemColour(int index) {
    const float hue = static_cast<float>(index) / kItemCount * 6.2831853f;
    auto channel = [hue](float phase) {
        return static_cast<uint8_t>(190 + 60 * std::cos(hue + phase));
    };
    return Color3B(channel(0.0f), channel(2.0944f), channel(4.1888f));
}

engine::ui::Layout* colouredPanel(const Size& size, const Color3B& colour) {
    engine::ui::Layout* panel = engine::ui::Layout::create();
    panel->ignoreContentAdaptWithSize(false);
    panel->setContentSize(size);
    panel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(colour);
    return panel;
}

// Drives the script: the frames, the fingers and the event log.
class Script {
  public:
    Script(engine::Scene* scene, const Host& host) : _scene(scene), _host(host) {
        _director = engine::Director::getInstance();
        ScrollView::setClock([this] { return _nowMs; });
    }
    ~Script() {
        flushLog();
        ScrollView::setClock(nullptr);
    }

    ListView* makeList() {
        ListView* list = ListView::create();
        list->setContentSize(kListRect.size);
        list->setPosition(kListRect.origin);
        list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
        list->setItemsMargin(kItemsMargin);
        list->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
        list->setBackGroundColor(Color3B(215, 215, 220));
        for (int i = 0; i < kItemCount; ++i)
            list->addChild(colouredPanel(kItemSize, itemColour(i)));
        list->doLayout();
        list->jumpToTop();
        list->setMagneticType(ListView::MagneticType::CENTER);
        // The bar fades slowly after the content rests, so the picture taken just after the
        // snap shows it.
        list->setScrollBarAutoHideTime(kBarFadeSeconds);
        list->addEventListener(logger("list"));
        _scene->addChild(list);
        return list;
    }

    PageView* makePages() {
        PageView* pages = PageView::create();
        pages->setContentSize(kPagesRect.size);
        pages->setPosition(kPagesRect.origin);
        for (int i = 0; i < kPageCount; ++i)
            pages->addChild(colouredPanel(kPagesRect.size, itemColour(i * 7)));
        pages->doLayout();
        pages->setIndicatorEnabled(true);
        pages->addEventListener(logger("pages"));
        _scene->addChild(pages);
        return pages;
    }

    // One 60 Hz frame of the director: the scroll views' clock moves on with it, then the
    // frame runs the scheduler (timers, actions, widget updates) and draws.
    void tick() {
        ++_frames;
        _nowMs = 1000 + static_cast<int64_t>(std::llround(_frames * 1000.0 / kFrameRate));
        _host.drawFrame();
    }

    // Frames until view has stopped scrolling for a few frames in a row.
    void settle(ScrollView* view) {
        int still = 0;
        for (int i = 0; i < kSettleFrameLimit && still < 3; ++i) {
            tick();
            still = view->isAutoScrolling() ? 0 : still + 1;
        }
    }

    // A finger down at from, one move of step per frame, then up.
    void fling(Vec2 from, Vec2 step, int moves) {
        finger(0, from);
        Vec2 at = from;
        for (int i = 0; i < moves; ++i) {
            tick();
            at = at + step;
            finger(1, at);
        }
        finger(2, at);
    }

    void note(const std::string& line) {
        flushLog();
        _log.push_back(line);
    }

    std::vector<std::string> takeLog() {
        flushLog();
        return std::move(_log);
    }

  private:
    // Runs of SCROLLING and CONTAINER_MOVED from one view become one line with their counts,
    // stamped with the frame the run ended in.
    ScrollView::ccScrollViewCallback logger(std::string who) {
        return [this, who](engine::Ref*, ScrollView::EventType event) {
            const bool moving = event == ScrollView::EventType::SCROLLING ||
                                event == ScrollView::EventType::CONTAINER_MOVED;
            if (!moving || who != _movingWho) flushLog();
            if (!moving) {
                _log.push_back("frame " + std::to_string(_frames) + ": " + who + " " +
                               eventName(event));
                return;
            }
            _movingWho = who;
            _movingEnd = _frames;
            ++(event == ScrollView::EventType::SCROLLING ? _scrolling : _moved);
        };
    }

    void flushLog() {
        if (_scrolling + _moved == 0) return;
        std::string line = "frame " + std::to_string(_movingEnd) + ": " + _movingWho;
        if (_scrolling > 0) line += " SCROLLING x" + std::to_string(_scrolling);
        if (_moved > 0) line += " CONTAINER_MOVED x" + std::to_string(_moved);
        _log.push_back(line);
        _scrolling = _moved = 0;
    }

    // phase 0 began, 1 moved, 2 ended; at is in window points (y up).
    void finger(int phase, Vec2 at) {
        engine::GLView* view = _director->getOpenGLView();
        intptr_t id = 1;
        const Rect& port = view->getViewPortRect();
        float x = at.x * view->getScaleX() + port.origin.x;
        float y = view->getFrameSize().height - (at.y * view->getScaleY() + port.origin.y);
        if (phase == 0) view->handleTouchesBegin(1, &id, &x, &y);
        if (phase == 1) view->handleTouchesMove(1, &id, &x, &y);
        if (phase == 2) view->handleTouchesEnd(1, &id, &x, &y);
    }

    engine::Scene* _scene;
    const Host& _host;
    engine::Director* _director = nullptr;
    int64_t _frames = 0;
    int64_t _nowMs = 1000;
    std::vector<std::string> _log;
    std::string _movingWho;
    int64_t _movingEnd = 0;
    int _scrolling = 0;
    int _moved = 0;
};

// The bar's body in window points.
Rect barRectInWindow(ListView* list) {
    engine::ui::ScrollViewBar* bar = list->getVerticalScrollBar();
    if (bar == nullptr || bar->getBody() == nullptr) return Rect::ZERO;
    engine::Sprite* body = bar->getBody();
    const Size& size = body->getContentSize();
    const Vec2 low = body->convertToWorldSpace(Vec2::ZERO);
    const Vec2 high = body->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
                std::fabs(high.y - low.y));
}

}  // namespace

Result run(engine::Scene* scene, const Host& host, const std::string& pngPath) {
    Result result;
    Script script(scene, host);
    auto* background = engine::LayerColor::create(engine::Color4B(30, 30, 40, 255));
    scene->addChild(background, -1);
    ListView* list = script.makeList();
    PageView* pages = script.makePages();
    script.tick();
    script.tick();

    // The list: a quick upward fling from the middle, then the snap to the centre.
    script.note("fling the list");
    const Vec2 listMiddle(kListRect.getMidX(), kListRect.getMidY());
    script.fling(listMiddle - Vec2(0, 60), Vec2(0, 15), 6);
    script.settle(list);
    if (engine::ui::Widget* item = list->getCenterItemInCurrentView()) {
        result.centredItem = list->getIndex(item);
        const float centreY = item->getBottomBoundary() + item->getContentSize().height / 2 +
                              list->getInnerContainerPosition().y;
        result.centreOffset = centreY - kListRect.size.height / 2;
    }
    char offset[32];
    std::snprintf(offset, sizeof offset, "%.3f", std::fabs(result.centreOffset));
    script.note("centred item " + std::to_string(result.centredItem) + ", its middle " + offset +
                " points from the view's");

    // The picture, the bar showing beside the centred item.
    script.tick();
    result.picture = host.readFrame();
    result.barRect = barRectInWindow(list);
    result.pictureWritten = engine::writeFramePng(result.picture, pngPath, result.writeFailure);
    if (result.pictureWritten) script.note("wrote " + pngPath);

    // The pages: a slow nudge shows page 0, then a swipe at about 900 points/s turns one.
    const Vec2 pagesMiddle(kPagesRect.getMidX(), kPagesRect.getMidY());
    script.fling(pagesMiddle, Vec2(-2, 0), 1);
    script.settle(pages);
    result.pageBefore = pages->getCurrentPageIndex();
    script.note("swipe the pages from page " + std::to_string(result.pageBefore));
    script.fling(pagesMiddle + Vec2(80, 0), Vec2(-15, 0), 5);
    script.settle(pages);
    result.pageAfter = pages->getCurrentPageIndex();
    if (result.pageAfter != result.pageBefore) {
        script.note("page turned: " + std::to_string(result.pageBefore) + " -> " +
                    std::to_string(result.pageAfter));
    }
    result.log = script.takeLog();
    return result;
}

}  // namespace scrolldemo
