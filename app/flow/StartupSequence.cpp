#include "app/flow/StartupSequence.h"

#include "app/flow/AdStartup.h"
#include "app/flow/LaunchTime.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Log.h"
#include "screens/LocalizationManager.h"
#include "services/AppConfigManager.h"
#include "services/CrashReporter.h"
#include "services/ExceptionHelper.h"
#include "services/NetSettings.h"
#include "services/ResultReportOutbox.h"
#include "services/TimeCorrectionManager.h"
#include "services/Tracker.h"
#include "services/UDIDManager.h"

namespace Quorlin::App {

namespace {
bool textsLoaded = false;
bool loggerSetUp = false;
StartupSequence::StepObserver observer;

// Results an earlier run could not deliver are tried again at each launch, once the clock is the
// server's: a report's signature carries the time, and a clock still off is refused.
Platform::Task<void> SyncTimeThenSendReports() {
    try {
        co_await Korvo::Game::TimeCorrectionManager::Instance().FetchServerTimeDeltaAsync();
    } catch (const std::exception& e) {
        Korvo::Game::ExceptionHelper::Handle(e, Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
    Korvo::Game::ResultReportOutbox::Instance().SendAllInBackground();
}

void Step(const char* name) {
    Platform::Log::Tagged("StartupSequence", std::string("step ") + name);
    if (observer) observer(name);
}
} // namespace

void StartupSequence::LoadTextsOnce() {
    if (textsLoaded) return;
    textsLoaded = true;
    Korvo::Game::LocalizationManager::Instance()->LoadLocalizedText();
}

void StartupSequence::SetupLoggerOnce() {
    if (loggerSetUp) return;
    loggerSetUp = true;
    Korvo::Game::Tracker::SetupLogger();
}

void StartupSequence::SetStepObserver(StepObserver o) {
    observer = std::move(o);
}

void StartupSequence::Reset() {
    textsLoaded = false;
    loggerSetUp = false;
}

Platform::Task<std::shared_ptr<Platform::AsyncOperation>> StartupSequence::TryShowMainListAsync() {
    using namespace Korvo::Game;
    Step(kTexts);
    LoadTextsOnce();
    Step(kLogger);
    SetupLoggerOnce();
    Step(kLaunchTime);
    LaunchTime::CheckDayOne();

    // Results of plays are kept from now on, whether or not the server can be reached.
    ResultReportOutbox::Instance().Open(Platform::AppPaths::DataDir());

    // Without an API host (a build pointed nowhere) the server's steps have nothing to ask.
    if (!Korvo::Utility::NetSettings::ApiHost().empty()) {
        Step(kDeviceId);
        auto& ids = UDIDManager::Instance();
        if (!ids.IsReady()) co_await ids.FetchRequiredAsync();
        Step(kAttributionId);
        Tracker::SetAFCustomerUserId(UDIDManager::UDID());
        CrashReporter::Instance().SetUserId(UDIDManager::UDID());
        Step(kTimeSync);
        try {
            Platform::Spawn(SyncTimeThenSendReports());
        } catch (...) {
            ExceptionHelper::Handle(std::current_exception(), ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        }
        Step(kAppConfig);
        auto& config = AppConfigManager::Instance();
        if (Platform::AppPaths::IsFirstRun()) {
            co_await config.DidFinishLaunchAsync(1);
            // The first run has no stored configuration to fall back on.
            if (config.configs.empty()) throw AppConfigUnavailable("the app configuration could not be fetched");
        } else {
            config.DidFinishLaunch();
        }
        Platform::Spawn(CrashReporter::Instance().UploadPendingAsync());
    }
    Step(kAds);
    AdStartup::RunOnce();
    Step(kMainList);
    auto load = SceneHelper::ShowMainListAsync();
    load->SetAllowSceneActivation(false);
    co_return load;
}

} // namespace Quorlin::App
