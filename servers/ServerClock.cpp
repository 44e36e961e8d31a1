/*
 * Backs steady() with the machine's steady clock, which moves on its own and so registers no
 * wakers.
 */
#include "servers/ServerClock.h"

namespace servers {

namespace {

class SteadyServerClock final : public ServerClock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    bool movesByItself() const override { return true; }
    WakerId addWaker(std::function<void()>) override { return kNoWaker; }
    void removeWaker(WakerId) override {}
};

}  // namespace

ServerClock& ServerClock::steady() {
    // Built on the first call; every caller shares it.
    static SteadyServerClock clock;
    return clock;
}

}  // namespace servers
