// How long the player waits after pressing the sign-in button: from the press (the button's
// handler) to the hall's main panel on the layer, against the local login server on the
// loopback interface. The hall is the program's own (IndexScene over the generated scene
// file) on the headless surface; after the press the director runs its frames back to back,
// without waiting for a display's refresh, so the time is the client's own work (connect,
// logon, the replies handled frame by frame, the main panel drawn) plus the loopback round
// trips.
//
// One benchmark iteration signs in twenty times, each with a new hall, and reports their
// median (the figure to hold under 50 ms in a release build) as the iteration's time, with
// the fastest and the slowest as counters, and where the time goes: the median time spent in
// the button's handler (connect and logon) and the median number of frames drawn before the
// main panel shows. The replies reach the hall at the first frame that starts after they
// arrive, so a sign-in costs at least one frame drawn while the server answers; with the
// software renderer of a machine without a GPU, those frames are most of the figure. The per-user
// directories are a fresh directory of its own, and the password is kept by the process-only
// credential store.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/HeadlessView.h"
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/scene/Scene.h"
#include "game/Login/CredentialStore.h"
#include "game/Login/IndexScene.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/ProcessCredentialStore.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Settings/SystemSettings.h"
#include "servers/AccountBook.h"
#include "servers/LoginServer.h"

namespace {

constexpr int kSignIns = 20;
constexpr int kSurfaceWidth = 960;
constexpr int kSurfaceHeight = 640;
constexpr const char* kAccount = "bench01";
constexpr const char* kPassword = "bench-pw";
// A sign-in that takes longer than this has failed.
constexpr std::chrono::seconds kGiveUp{5};

std::unique_ptr<engine::ES2Renderer>& surface() {
    static std::unique_ptr<engine::ES2Renderer> made;
    return made;
}

bool startEngine(const std::string& home) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // The directories exist, as on a user's machine: Mesa keeps its shader cache in the cache
    // directory and, without one, says so on every start and compiles every shader afresh.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const std::string directory = home + "/" + variable;
        std::error_code failed;
        std::filesystem::create_directories(directory, failed);
        if (failed) return false;
        setenv(variable, directory.c_str(), 1);
    }
    if (!surface()) {
        surface() = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                                engine::ES2Renderer::kColorRGBA8);
        if (!surface() || !surface()->resizeTo(kSurfaceWidth, kSurfaceHeight)) return false;
    }
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, surface()->defaultFrameBuffer());
    engine::Director* director = engine::Director::getInstance();
    auto* view = bench_support::HeadlessView::create(kSurfaceWidth, kSurfaceHeight);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(kSurfaceWidth, kSurfaceHeight,
                                  engine::ResolutionPolicy::EXACT_FIT);
    engine::FileUtils::getInstance()->setSearchPaths(
        {DDZ_BENCH_RESOURCES, std::string(DDZ_BENCH_RESOURCES) + "/ui"});
    director->runWithScene(engine::Scene::create());
    director->mainLoop();
    return true;
}

LoginLayer* runningHall() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running == nullptr) return nullptr;
    for (engine::Node* child : running->getChildren()) {
        if (dynamic_cast<IndexScene*>(child) == nullptr || child->getChildrenCount() == 0) continue;
        return dynamic_cast<LoginLayer*>(child->getChildren().at(0));
    }
    return nullptr;
}

struct SignInTimes {
    double total = -1.0;  // seconds from the press to the main panel; negative on failure
    double press = 0.0;   // seconds in the button's handler
    int frames = 0;       // frames drawn after the press
};

SignInTimes pressToMainPanel() {
    SignInTimes times;
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_strAccount.clear();
    user->m_strPassword.clear();
    engine::Director* director = engine::Director::getInstance();
    director->replaceScene(IndexScene::scene(false, false));
    director->mainLoop();
    LoginLayer* hall = runningHall();
    if (hall == nullptr) return times;
    hall->loginAccountBox()->setText(kAccount);
    hall->loginPasswordBox()->setText(kPassword);
    engine::Node* mainPanel = hall->boundNode("mainPanel");

    using Seconds = std::chrono::duration<double>;
    const auto start = std::chrono::steady_clock::now();
    hall->onLoginClicked(nullptr);
    times.press = Seconds(std::chrono::steady_clock::now() - start).count();
    while (mainPanel->getParent() != hall) {
        if (std::chrono::steady_clock::now() - start > kGiveUp) return times;
        director->mainLoop();
        ++times.frames;
    }
    times.total = Seconds(std::chrono::steady_clock::now() - start).count();
    return times;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void BM_PressSignInToMainPanel(benchmark::State& state) {
    std::string home = (std::filesystem::temp_directory_path() / "ddz-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const std::optional<PacketCipherSettings> cipher = makeRandomCipherSettings();
    servers::AccountBook accounts;
    servers::Account account;
    account.account = kAccount;
    account.nickname = "测速玩家";
    account.coins = 20000;
    if (!cipher || !installPacketCipherSettings(*cipher) ||
        accounts.add(account, kPassword) != servers::AccountBook::AddResult::Added) {
        state.SkipWithError("no scrambler settings or account");
        return;
    }
    servers::LoginServer server(*cipher, accounts);
    if (!server.start()) {
        state.SkipWithError("the login server cannot listen");
        return;
    }
    SystemSettings settings;
    settings.loginHosts = {"127.0.0.1", "127.0.0.1", "127.0.0.1"};
    settings.loginPort = server.port();
    installSystemSettings(settings);
    CredentialStore::setShared(std::make_unique<ProcessCredentialStore>());
    if (!startEngine(home)) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }

    for (auto _ : state) {
        std::vector<double> totals;
        std::vector<double> presses;
        std::vector<double> frames;
        for (int i = 0; i < kSignIns; ++i) {
            const SignInTimes times = pressToMainPanel();
            if (times.total < 0) {
                state.SkipWithError("a sign-in did not reach the main panel");
                break;
            }
            totals.push_back(times.total);
            presses.push_back(times.press);
            frames.push_back(times.frames);
        }
        if (totals.size() != kSignIns) break;
        state.SetIterationTime(median(totals));
        state.counters["fastest_ms"] = *std::min_element(totals.begin(), totals.end()) * 1000.0;
        state.counters["slowest_ms"] = *std::max_element(totals.begin(), totals.end()) * 1000.0;
        state.counters["press_ms"] = median(presses) * 1000.0;
        state.counters["frames"] = median(frames);
    }

    engine::Director::destroyInstance();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    server.stop();
    CredentialStore::setShared(nullptr);
    clearInstalledSystemSettings();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
BENCHMARK(BM_PressSignInToMainPanel)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
