/*
 * Implements the game's engine application. It sets the GL context attributes. On launch it
 * configures the director and view, the search path, audio, the crash reporter, the texture and
 * sprite caches and HTTP cookies, and then runs the first scene. Background and foreground stop
 * and restart the director's animation and pause or resume all sound. The reporter id and the
 * first-scene maker live in function-local statics filled by the static setters, so they must be
 * set before applicationDidFinishLaunching reads them.
 */
#include "app/AppDelegate.h"

#include <utility>

#include "engine/app/Director.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/Login/IndexScene.h"
#include "game/Login/linux/CrashReporter.h"
#include "game/Table/DDZ_GameScene.h"
#include "game/Table/KRAVO_GameScene.h"

namespace {

// 1/60 s as the float the director stores.
constexpr float kFrameInterval = 1.0f / 60.0f;
constexpr const char* kSearchPath = "ui";
constexpr const char* kMusicVolumeKey = "bgSoundVolume";
constexpr const char* kEffectsVolumeKey = "effectSoundVolume";
constexpr const char* kSoundOnKey = "soundon";
constexpr float kDefaultVolume = 1.0f;
// Loaded at start because both tables draw from them at once.
constexpr const char* kPreloadedTextures[] = {"ui/card.png", "ui/clock.png", "ui/loading.pvr.ecz",
                                              "ui/light.png"};
constexpr const char* kPreloadedSheets[] = {"ui/card.plist", "ui/clock.plist", "ui/loading.plist",
                                            "ui/light.plist"};

// Function-local statics exist as soon as a setter first touches them, whatever order static
// objects are constructed in.
std::string& reporterId() {
    static std::string id;
    return id;
}

AppDelegate::SceneMaker& firstSceneMaker() {
    static AppDelegate::SceneMaker maker;
    return maker;
}

// Reads a stored volume (default 1), writes it back, flushes, and returns it.
float storedVolume(const char* key) {
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    // Writing the value back stores the default of 1 for a key that was missing, so the key exists
    // after the first launch.
    const float volume = defaults->getFloatForKey(key, kDefaultVolume);
    defaults->setFloatForKey(key, volume);
    defaults->flush();
    return volume;
}

}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::setReporterId(std::string id) { reporterId() = std::move(id); }

void AppDelegate::setFirstSceneMaker(SceneMaker maker) { firstSceneMaker() = std::move(maker); }

void AppDelegate::initGLContextAttrs() { engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view already installed on the director is kept; only a run without one makes its own, and
    // if that fails the start-up returns false.
    if (view == nullptr) {
        view = engine::GLViewImpl::create(kViewName);
        if (view == nullptr) return false;
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    // EXACT_FIT stretches the 960 × 640 design surface to the whole view, so x and y may scale by
    // different factors.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::EXACT_FIT);
    engine::FileUtils::getInstance()->addSearchPath(kSearchPath, false);

    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    // These stored volumes are applied first and then replaced below by the soundon setting.
    audio->setBackgroundMusicVolume(storedVolume(kMusicVolumeKey));
    audio->setEffectsVolume(storedVolume(kEffectsVolumeKey));

    CrashReporter::start(reporterId(), false);

    engine::TextureCache* textures = director->getTextureCache();
    for (const char* file : kPreloadedTextures) textures->addImage(file);
    engine::SpriteFrameCache* sheets = engine::SpriteFrameCache::getInstance();
    for (const char* file : kPreloadedSheets) sheets->addSpriteFramesWithFile(file);

    engine::network::HttpClient::getInstance()->enableCookies(nullptr);

    // Example: with soundon false both engine volumes become 0 for this run, while bgSoundVolume
    // and effectSoundVolume keep their stored values.
    const bool soundOn = engine::UserDefault::getInstance()->getBoolForKey(kSoundOnKey, true);
    const float volume = soundOn ? 1.0f : 0.0f;
    audio->setEffectsVolume(volume);
    audio->setBackgroundMusicVolume(volume);

    // The hall enters each game through its door.
    DDZ_GameScene::installInHall();
    KRAVO_GameScene::installInHall();
    // The maker is used only when it is set and returns a scene. Otherwise IndexScene::scene(true,
    // false) is made, so the hall's scene is built only when no maker supplies one.
    engine::Scene* first = firstSceneMaker() ? firstSceneMaker()() : nullptr;
    director->runWithScene(first ? first : IndexScene::scene(true, false));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // Music and effects are paused rather than stopped, so applicationWillEnterForeground resumes
    // them; the director's animation is stopped and restarted the same way.
    engine::Director::getInstance()->stopAnimation();
    sound::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    sound::SimpleAudioEngine::getInstance()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    sound::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    sound::SimpleAudioEngine::getInstance()->resumeAllEffects();
}
