/*
 * Takes the game from process-wide service set-up to the handover to the main list. Start spawns a
 * task that awaits the start-up sequence and gives back either a load held before activation or an
 * exception. Update polls that load each frame until it may activate; an exception from the
 * sequence or the load opens the retry panel, whose confirm spawns the task again. The shared
 * `_alive` flag stands between the presenter and the callbacks that may outlive it.
 */
#include "app/flow/SplashPresenter.h"

#include "app/bootstrap/ServiceStartup.h"
#include "app/flow/AppStatusPresenter.h"
#include "app/flow/LaunchHousekeeping.h"
#include "app/flow/LaunchManager.h"
#include "app/flow/StartupSequence.h"
#include "app/flow/VibrationDefault.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/FrameRate.h"
#include "platform/engine/Layout.h"
#include "screens/BaseDialog.h"
#include "screens/DialogTool.h"
#include "screens/I18N.h"
#include "services/ABManager.h"
#include "services/CrashlyticsHelper.h"
#include "services/ExceptionHelper.h"
#include "services/PushManager.h"

namespace Quorlin::App {

using Korvo::Game::ExceptionHelper;

namespace {
bool servicesInitialised = false;

Platform::Task<void> RunStartup(std::shared_ptr<bool> alive, SplashPresenter* splash,
                                std::function<void(std::shared_ptr<Platform::AsyncOperation>)> done,
                                std::function<void(std::exception_ptr)> failed) {
    std::exception_ptr error;
    std::shared_ptr<Platform::AsyncOperation> load;
    try {
        load = co_await StartupSequence::TryShowMainListAsync();
    } catch (...) {
        error = std::current_exception();
    }
    (void)splash;
    // Checked after the await and for both outcomes: a load or a failure that arrives after
    // OnDestroy is dropped, because both callbacks use the presenter.
    if (!*alive) co_return;
    if (error) {
        failed(error);
    } else {
        done(std::move(load));
    }
}
} // namespace

void SplashPresenter::Register() {
    if (!Platform::ComponentRegistry::IsRegistered("SplashPresenter"))
        Platform::ComponentRegistry::Register<SplashPresenter>("SplashPresenter");
}

void SplashPresenter::Awake() {
    // Ahead of the guard, so the target is set again each time the scene opens.
    Platform::FrameRate::SetTarget(60);
    // The scene may open again (Restart); the services it brings up live for the process.
    if (servicesInitialised) return;
    servicesInitialised = true;
    Korvo::Game::PushManager::Init();
    ServiceStartup::StartCrashReporting(Platform::SettingsStore::Instance().FilePath().parent_path());
    if (!Korvo::Game::ABManager::IsInitStarted()) Korvo::Game::ABManager::Init();
    AppStatusPresenter::Ensure();
    LaunchManager::Ensure();
    LaunchHousekeeping::StartOnce();
}

void SplashPresenter::Start() {
    if (!Platform::SettingsStore::Instance().HasKey(VibrationDefault::kShakeKey)) VibrationDefault::Start();
    Korvo::Game::SceneHelper::WatchSceneShownCount();
    StartGame();
}

void SplashPresenter::StartGame() {
    Platform::Spawn(RunStartup(
        _alive, this,
        [this](std::shared_ptr<Platform::AsyncOperation> load) {
            _load = std::move(load);
            // The minimum time counts from here, when the sequence hands over its load, so the
            // time the sequence took comes on top of it.
            _loadStart = Platform::Time::FrameTime();
        },
        [this](std::exception_ptr e) { ShowRetryPanel(e); }));
}

void SplashPresenter::Update() {
    // Null while the sequence runs, after activation and after a failure.
    if (!_load) return;
    try {
        if (!_load->Error().empty()) throw std::runtime_error("cannot load the main list: " + _load->Error());
        // Both conditions must hold: a load at 0.9 after 0.3 s waits until 0.75 s, one that gets
        // there after 2 s activates in that frame.
        if (_load->Progress() >= kHeldBackProgress && Platform::Time::FrameTime() - _loadStart >= kMinimumSeconds) {
            _load->SetAllowSceneActivation(true);
            _load.reset();
        }
    } catch (...) {
        // Dropped before the panel opens, or the next frame would report the same error again.
        _load.reset();
        ShowRetryPanel(std::current_exception());
    }
}

void SplashPresenter::ShowRetryPanel(std::exception_ptr e) {
    ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    Platform::Log::Tagged("SplashPresenter", "start-up failed: " + Korvo::Game::DialogTool::MessageFor(e));
    auto alive = _alive;
    // Both callbacks hold their own copy of the flag's pointer, so they can test it before
    // touching `this`.
    _retryPanel = Korvo::Game::DialogTool::Instance()->CreateErrorDialog(
        Korvo::Game::DialogTool::MessageFor(e), Korvo::Game::I18N::Text("tips"), Korvo::Game::I18N::Text("retry"),
        [this, alive](Korvo::Game::BaseDialog* d) {
            if (!*alive) return;
            d->GetNode()->SetActive(false);
            StartGame();
            d->Dismiss();
            _retryPanel = nullptr;
        },
        std::nullopt, {},
        [this, alive](Korvo::Game::BaseDialog*) {
            if (*alive) _retryPanel = nullptr;
        });
    if (_retryPanel != nullptr) _retryPanel->Show();
}

// Changes the shared value, not the pointer, so the copies held by the task and the panel's
// callbacks see it.
void SplashPresenter::OnDestroy() {
    *_alive = false;
}

} // namespace Quorlin::App
