/*
 * Tests ObjectFactory's name registry: building a TypeInfo from a name and a creation function
 * registers it with the singleton factory. createObject calls that function, and returns null for
 * an unknown name or a null function. The tests also check that the first record under a name wins
 * and that a name stays usable after its record is destroyed. Created objects come back
 * autoreleased, so each test clears the current pool to release them.
 */
#include "engine/core/ObjectFactory.h"

#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Ref.h"

namespace {

using engine::ObjectFactory;
using engine::Ref;

// createInstance returns a new object already autoreleased, so the caller does not own it.
struct Widget : Ref {
    static Ref* createInstance() { return (new Widget())->autorelease(); }
};

struct Gadget : Ref {
    static Ref* createInstance() { return (new Gadget())->autorelease(); }
};

// The way a module enters its classes: records held by one registration function that the
// program calls at start-up, so static linking cannot leave them out.
void registerTestTypes() {
    // These function-local statics are built only on the first call, so calling registerTestTypes
    // from every test registers each name once.
    static const ObjectFactory::TypeInfo widget("Widget", &Widget::createInstance);
    static const ObjectFactory::TypeInfo gadget("Gadget", &Gadget::createInstance);
    // Empty is registered without a function: the name is known, but createObject gives null.
    static const ObjectFactory::TypeInfo empty("Empty", nullptr);
}

TEST(ObjectFactory, RegisteredNamesArePresentAndCreateTheirClass) {
    registerTestTypes();
    ObjectFactory* factory = ObjectFactory::getInstance();
    for (const char* name : {"Widget", "Gadget", "Empty"})
        EXPECT_TRUE(factory->isTypeRegistered(name)) << name;
    EXPECT_FALSE(factory->isTypeRegistered("Missing"));

    Ref* widget = factory->createObject("Widget");
    EXPECT_NE(dynamic_cast<Widget*>(widget), nullptr);
    EXPECT_EQ(factory->createObject("Empty"), nullptr);
    EXPECT_EQ(factory->createObject("Missing"), nullptr);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(ObjectFactory, TheFirstRecordUnderANameStays) {
    registerTestTypes();
    // Both later records under "Widget" point at Gadget, yet the object made is still a Widget.
    ObjectFactory::TypeInfo second("Widget", &Gadget::createInstance);
    ObjectFactory::TypeInfo again("Widget", &Gadget::createInstance);
    Ref* made = ObjectFactory::getInstance()->createObject("Widget");
    EXPECT_NE(dynamic_cast<Widget*>(made), nullptr);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(ObjectFactory, RecordsOutlivedByTheRegistryKeepWorking) {
    { ObjectFactory::TypeInfo temporary("Temporary", &Gadget::createInstance); }
    Ref* made = ObjectFactory::getInstance()->createObject("Temporary");
    EXPECT_NE(dynamic_cast<Gadget*>(made), nullptr);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
