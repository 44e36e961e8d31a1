/*
 * Tests Ref counting and object ids, autorelease pools, and script-engine notification when a Ref
 * is destroyed. Probe records its tag on destruction and can run a callback from its destructor,
 * which lets tests autorelease new objects while a pool is releasing. Pool tests use the
 * PoolManager's current pool: a constructed AutoreleasePool becomes current until it is destroyed,
 * and destroyInstance replaces the manager. Clearing a pool releases each entry once per
 * autorelease call, in the order the calls were made.
 */
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Ref.h"
#include "engine/core/ScriptEngineManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Records its own destruction and can run a step from its destructor.
class Probe : public engine::Ref {
  public:
    explicit Probe(std::vector<int>* deaths = nullptr, int tag = 0) : _deaths(deaths), _tag(tag) {}
    ~Probe() override {
        if (_deaths) _deaths->push_back(_tag);
        if (_onDestroy) _onDestroy();
    }
    std::function<void()> _onDestroy;

  private:
    std::vector<int>* _deaths;
    int _tag;
};

engine::AutoreleasePool* currentPool() {
    return engine::PoolManager::getInstance()->getCurrentPool();
}

TEST(Ref, StartsWithOneReferenceAndCountsRetainsAndReleases) {
    std::vector<int> deaths;
    auto* probe = new Probe(&deaths, 1);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->retain();
    probe->retain();
    EXPECT_EQ(probe->getReferenceCount(), 3u);
    probe->release();
    probe->release();
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_TRUE(deaths.empty());
    probe->release();
    EXPECT_EQ(deaths, std::vector<int>{1});
}

// Ids go up by one per Ref constructed, so this holds only if nothing else makes a Ref between the
// three constructions.
TEST(Ref, ObjectIdsOfObjectsMadeInARowAreConsecutive) {
    Probe a, b, c;
    EXPECT_EQ(b.getObjectId(), a.getObjectId() + 1);
    EXPECT_EQ(c.getObjectId(), b.getObjectId() + 1);
}

// Copy construction makes a new object with count 1 and its own id. Assignment leaves the target's
// count and id alone.
TEST(Ref, CopyIsANewObjectAndAssignmentKeepsCountAndId) {
    Probe a;
    a.retain();
    Probe copy(a);
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    EXPECT_NE(copy.getObjectId(), a.getObjectId());

    Probe target;
    unsigned int id = target.getObjectId();
    target = a;
    EXPECT_EQ(target.getReferenceCount(), 1u);
    EXPECT_EQ(target.getObjectId(), id);
    // Balances the retain so the stack object ends with count 1.
    a.release();
}

TEST(AutoreleasePool, FirstPoolIsNamedAndCurrent) {
    auto* manager = engine::PoolManager::getInstance();
    ASSERT_NE(manager->getCurrentPool(), nullptr);
    EXPECT_EQ(manager->getCurrentPool()->getName(), "engine autorelease pool");
}

TEST(AutoreleasePool, UnretainedObjectDiesAtTheClear) {
    std::vector<int> deaths;
    auto* probe = new Probe(&deaths, 7);
    // autorelease returns the object without adding a reference; the pool holds a pending release.
    EXPECT_EQ(probe->autorelease(), probe);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_TRUE(engine::PoolManager::getInstance()->isObjectInPools(probe));
    currentPool()->clear();
    EXPECT_EQ(deaths, std::vector<int>{7});
}

TEST(AutoreleasePool, RetainedObjectSurvivesTheClearWithOneReference) {
    std::vector<int> deaths;
    auto* probe = new Probe(&deaths);
    probe->autorelease();
    probe->retain();
    currentPool()->clear();
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    // The clear drops the extra retain, leaving 1, and removes the entry from the pool.
    EXPECT_FALSE(currentPool()->contains(probe));
    probe->release();
    EXPECT_EQ(deaths.size(), 1u);
}

// Count 3 minus two pending releases leaves 1; a third autorelease brings it to 0 at the next
// clear.
TEST(AutoreleasePool, ObjectAutoreleasedNTimesIsReleasedNTimes) {
    std::vector<int> deaths;
    auto* probe = new Probe(&deaths);
    probe->retain();
    probe->retain();
    probe->autorelease();
    probe->autorelease();
    currentPool()->clear();
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->autorelease();
    currentPool()->clear();
    EXPECT_EQ(deaths.size(), 1u);
}

TEST(AutoreleasePool, ReleasesInTheOrderAdded) {
    std::vector<int> deaths;
    for (int tag = 1; tag <= 4; ++tag) (new Probe(&deaths, tag))->autorelease();
    currentPool()->clear();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3, 4}));
}

TEST(AutoreleasePool, ObjectAutoreleasedDuringAClearDiesAtTheNextClear) {
    std::vector<int> deaths;
    auto* first = new Probe(&deaths, 1);
    // This object is autoreleased while the clear is running, and the same clear does not release
    // it.
    first->_onDestroy = [&deaths] { (new Probe(&deaths, 2))->autorelease(); };
    first->autorelease();

    currentPool()->clear();
    EXPECT_EQ(deaths, std::vector<int>{1});
    currentPool()->clear();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST(AutoreleasePool, NestedPoolTakesObjectsUntilItIsDestroyed) {
    std::vector<int> deaths;
    engine::AutoreleasePool* outer = currentPool();
    {
        // Constructing the pool makes it current; destroying it releases its contents and makes
        // outer current again.
        engine::AutoreleasePool inner("inner");
        EXPECT_EQ(currentPool(), &inner);
        auto* probe = new Probe(&deaths, 1);
        probe->autorelease();
        EXPECT_TRUE(inner.contains(probe));
        EXPECT_FALSE(outer->contains(probe));
    }
    EXPECT_EQ(deaths, std::vector<int>{1});
    EXPECT_EQ(currentPool(), outer);
}

TEST(AutoreleasePool, DestroyedPoolAlsoReleasesWhatItsReleasesAutorelease) {
    std::vector<int> deaths;
    {
        engine::AutoreleasePool pool("scoped");
        auto* first = new Probe(&deaths, 1);
        first->_onDestroy = [&deaths] { (new Probe(&deaths, 2))->autorelease(); };
        first->autorelease();
    }
    // Unlike clear, destroying a pool also releases objects that were autoreleased while it was
    // releasing.
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST(PoolManager, DestroyInstanceReleasesPendingObjectsAndStartsAfresh) {
    std::vector<int> deaths;
    (new Probe(&deaths, 3))->autorelease();
    // Pending objects are released here. The next getInstance builds a new manager with a fresh
    // first pool.
    engine::PoolManager::destroyInstance();
    EXPECT_EQ(deaths, std::vector<int>{3});
    // The next use makes a new manager with a new first pool.
    EXPECT_EQ(currentPool()->getName(), "engine autorelease pool");
}

// A stub engine that records which objects it is told to forget.
class RecordingScriptEngine : public engine::ScriptEngineProtocol {
  public:
    explicit RecordingScriptEngine(std::vector<engine::Ref*>* removed) : _removed(removed) {}
    void removeScriptObjectByObject(engine::Ref* object) override { _removed->push_back(object); }
    void handleActionEvent(engine::Ref*, int) override {}
    void handleNodeEvent(engine::Ref*, int) override {}

  private:
    std::vector<engine::Ref*>* _removed;
};

TEST(ScriptEngineManager, DestroyedObjectIsReportedOnlyToAnInstalledEngine) {
    std::vector<engine::Ref*> removed;
    auto* unseen = new Probe();
    unseen->release();
    // No engine is installed yet, so this destruction is not reported anywhere.
    EXPECT_EQ(engine::ScriptEngineManager::getInstalledEngine(), nullptr);

    engine::ScriptEngineManager::getInstance()->setScriptEngine(
        new RecordingScriptEngine(&removed));
    auto* seen = new Probe();
    seen->release();
    // destroyInstance uninstalls the engine, so only seen was reported and no engine remains
    // installed.
    engine::ScriptEngineManager::destroyInstance();

    EXPECT_EQ(removed, std::vector<engine::Ref*>{seen});
    EXPECT_EQ(engine::ScriptEngineManager::getInstalledEngine(), nullptr);
}

}  // namespace
