// Placing N widget children: a horizontal row (one pass) and a relative chain in which every
// widget sits to the right of the one added after it, the relative manager's worst case (one
// widget placed per pass, N passes over N widgets). Argument: the number of children.
//
// Figures: items per second, one item a child placed.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/RefPtr.h"
#include "engine/ui/Layout.h"

namespace {

using engine::ui::Layout;
using engine::ui::RelativeLayoutParameter;
using engine::ui::Widget;

engine::RefPtr<Layout> makeLayout(Layout::Type type, int children) {
    engine::RefPtr<Layout> layout = Layout::create();
    layout->setLayoutType(type);
    layout->setContentSize(engine::Size(960, 640));
    for (int i = 0; i < children; ++i) {
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(engine::Size(20, 20));
        layout->addChild(widget);
        if (type != Layout::Type::RELATIVE) continue;
        auto* parameter = static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
        parameter->setRelativeName("w" + std::to_string(i));
        if (i + 1 < children) {
            parameter->setAlign(RelativeLayoutParameter::RelativeAlign::LOCATION_RIGHT_OF_CENTER);
            parameter->setRelativeToWidgetName("w" + std::to_string(i + 1));
        }
    }
    return layout;
}

void run(benchmark::State& state, Layout::Type type) {
    const int children = static_cast<int>(state.range(0));
    engine::Director::getInstance();  // nodes take their services from it
    {
        engine::AutoreleasePool pool("ui layout bench");
        engine::RefPtr<Layout> layout = makeLayout(type, children);
        pool.clear();
        for (auto _ : state) layout->forceDoLayout();
        state.SetItemsProcessed(state.iterations() * children);
        layout = nullptr;
        pool.clear();
    }
    engine::Director::destroyInstance();
}

void HorizontalRow(benchmark::State& state) { run(state, Layout::Type::HORIZONTAL); }
void RelativeChain(benchmark::State& state) { run(state, Layout::Type::RELATIVE); }

BENCHMARK(HorizontalRow)->Arg(10)->Arg(100);
BENCHMARK(RelativeChain)->Arg(10)->Arg(100);

}  // namespace
