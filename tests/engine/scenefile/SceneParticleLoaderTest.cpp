// The particle loader: each property of the file reaches its field, a texture that could not
// be found leaves the blend function alone, and a mode that does not exist is refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/ParticleSystemQuad.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"

namespace scenefile {
namespace {

using engine::ParticleSystem;
using scenetool::Item;
using scenetool::PropertyType;

// Checks the particle loader by reading a ParticleSystemQuad root and inspecting its getters, then
// checks the failure paths: a texture that cannot be found, an emitter mode that does not exist,
// and a property name nobody claims. floatVar builds a two-item value-then-variance property. Each
// case pairs one property with a predicate on the built system, so one document carries all of
// them and a failing check is traced back to its property name.
scenetool::Property floatVar(const std::string& name, double value, double variance) {
    return scenetool::property(PropertyType::FloatVar, name,
                               {Item::real(value), Item::real(variance)});
}

// Builds a Color4FVar of eight reals: the colour (r, 0, 0, 1) followed by a variance whose only
// nonzero channel is red, so a predicate can check either half through the red channel alone.
scenetool::Property colorVar(const std::string& name, float r, float variance) {
    return scenetool::property(PropertyType::Color4FVar, name,
                               {Item::real(r), Item::real(0), Item::real(0), Item::real(1),
                                Item::real(variance), Item::real(0), Item::real(0), Item::real(0)});
}

class SceneParticleLoaderTest : public testing_support::SceneFileTest {};

TEST_F(SceneParticleLoaderTest, EveryPropertyReachesItsField) {
    // Pairs a file property with a check on the built system, so one read can cover every
    // property.
    struct Case {
        scenetool::Property property;
        std::function<bool(ParticleSystem*)> holds;
    };
    // The particle count comes first: resizing the pool sets the emission rate again.
    const std::vector<Case> cases = {
        {scenetool::integerProperty("totalParticles", 40),
         [](ParticleSystem* p) { return p->getTotalParticles() == 40; }},
        {scenetool::property(PropertyType::IntegerLabeled, "emitterMode", {Item::integer(1)}),
         [](ParticleSystem* p) { return p->getEmitterMode() == ParticleSystem::Mode::RADIUS; }},
        {scenetool::pointProperty("posVar", 3, 4),
         [](ParticleSystem* p) { return p->getPosVar() == engine::Vec2(3, 4); }},
        {scenetool::pointProperty("gravity", 0, -9),
         [](ParticleSystem* p) { return p->getGravity() == engine::Vec2(0, -9); }},
        {scenetool::floatProperty("emissionRate", 25),
         [](ParticleSystem* p) { return p->getEmissionRate() == 25.0f; }},
        {scenetool::floatProperty("duration", -1),
         [](ParticleSystem* p) { return p->getDuration() == -1.0f; }},
        {floatVar("life", 2, 0.5),
         [](ParticleSystem* p) { return p->getLife() == 2.0f && p->getLifeVar() == 0.5f; }},
        {floatVar("speed", 60, 10),
         [](ParticleSystem* p) { return p->getSpeed() == 60.0f && p->getSpeedVar() == 10.0f; }},
        {floatVar("startRadius", 5, 1),
         [](ParticleSystem* p) { return p->getStartRadiusVar() == 1.0f; }},
        {floatVar("endSpin", 90, 0), [](ParticleSystem* p) { return p->getEndSpin() == 90.0f; }},
        {colorVar("startColor", 0.5f, 0.25f),
         [](ParticleSystem* p) { return p->getStartColor().r == 0.5f; }},
        {colorVar("endColor", 1.0f, 0.75f),
         [](ParticleSystem* p) { return p->getEndColorVar().r == 0.75f; }},
        {scenetool::property(PropertyType::BlendFunc, "blendFunc",
                             {Item::count(1), Item::count(0x303)}),
         [](ParticleSystem* p) { return p->getBlendFunc().dst == 0x303u; }},
    };
    // The root class name selects the particle loader, so every property below goes to the
    // ParticleSystemQuad it builds.
    scenetool::Document document = documentWithRoot("ParticleSystemQuad");
    // Properties are appended in the cases' order, which keeps totalParticles ahead of
    // emissionRate as the comment above requires.
    for (const Case& c : cases) document.root.properties.push_back(c.property);
    auto* system = dynamic_cast<ParticleSystem*>(read(document));
    ASSERT_NE(system, nullptr) << log;
    // An empty log shows that every name was claimed and no value was refused.
    EXPECT_EQ(log, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property.name);
        // Some checks cover only one half of a pair, for example the variance of 1 for startRadius
        // or the red of 0.75 in endColor's variance.
        EXPECT_TRUE(c.holds(system));
    }
}

TEST_F(SceneParticleLoaderTest, AMissingTextureKeepsTheBlendAndAnUnknownModeIsRefused) {
    scenetool::Document document = documentWithRoot("ParticleSystemQuad");
    // A texture that cannot be found, an emitter mode of 7 that matches no mode, and "wobble",
    // which is no particle property.
    document.root.properties = {
        scenetool::property(PropertyType::Texture, "texture", {Item::string("")}),
        scenetool::property(PropertyType::IntegerLabeled, "emitterMode", {Item::integer(7)}),
        floatVar("wobble", 1, 2)};
    auto* system = dynamic_cast<ParticleSystem*>(read(document));
    ASSERT_NE(system, nullptr);
    // A freshly created quad supplies the blend to compare against, so the test does not hard-code
    // blend values.
    auto plain = engine::RefPtr<engine::ParticleSystemQuad>(engine::ParticleSystemQuad::create());
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_EQ(system->getBlendFunc().src, plain->getBlendFunc().src);
    EXPECT_EQ(system->getBlendFunc().dst, plain->getBlendFunc().dst);
    // The refused mode is not applied, so the system stays in GRAVITY mode.
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    // The refused mode logs one line ending in a single newline, the unclaimed name logs a message
    // followed by a blank line, and the texture that cannot be found logs nothing.
    EXPECT_EQ(log, "SceneReader: Unknown emitter mode 7\nUnexpected property: 'wobble'!\n\n");
}

}  // namespace
}  // namespace scenefile
