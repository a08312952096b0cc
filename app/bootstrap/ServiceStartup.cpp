#include "app/bootstrap/ServiceStartup.h"

#include "platform/core/BuildId.h"
#include "platform/core/CrashHandler.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/AppConfigManager.h"
#include "services/CrashReporter.h"
#include "services/CrashlyticsHelper.h"
#include "services/NetSettings.h"
#include "services/ResultReportOutbox.h"
#include "services/TimeCorrectionManager.h"
#include "services/UDIDManager.h"

namespace Quorlin::App {

namespace {
bool done = false;
} // namespace

bool ServiceStartup::Done() {
    return done;
}

void ServiceStartup::Reset() {
    done = false;
}

void ServiceStartup::StartCrashReporting(const std::filesystem::path& dataDir) {
    const std::string& build = Platform::BuildId::Current();
    Platform::CrashHandler::Install(dataDir, build);
    Korvo::Game::CrashReporter::Instance().Open(dataDir, build);
    // The game's own reporter is the crash service here: it is available once its file is.
    Korvo::Game::CrashlyticsHelper::isAvailable = true;
    Korvo::Game::CrashlyticsHelper::Init();
}

Platform::Task<void> ServiceStartup::RunAsync() {
    // A named value: a default argument's temporary handed to a coroutine is destroyed twice by
    // some compilers.
    const ServiceStartupOptions defaults;
    return RunAsync(defaults);
}

Platform::Task<void> ServiceStartup::RunAsync(ServiceStartupOptions options) {
    using namespace Korvo::Game;
    if (done) co_return;
    std::filesystem::path dataDir = options.dataDir;
    if (dataDir.empty()) dataDir = Platform::SettingsStore::Instance().FilePath().parent_path();
    StartCrashReporting(dataDir);
    // Results of plays are kept from now on, whether or not the server can be reached.
    ResultReportOutbox::Instance().Open(dataDir);

    if (Korvo::Utility::NetSettings::ApiHost().empty()) {
        Platform::Log::Tagged("ServiceStartup", "no API host; the server's services are skipped");
        co_return;
    }
    auto& ids = UDIDManager::Instance();
    const bool hadIds = ids.IsReady();
    if (!hadIds) co_await ids.FetchRequiredAsync();
    CrashReporter::Instance().SetUserId(UDIDManager::UDID());
    CrashlyticsHelper::Log("start-up: device " + UDIDManager::UDID());

    TimeCorrectionManager::Instance().Fetch();
    // A device that had no ids yet is on its first run (or its data was wiped, which is the
    // same for the player); asking the data directory instead would choose one in tests.
    const bool firstRun = options.firstRun.value_or(!hadIds);
    if (firstRun) {
        co_await AppConfigManager::Instance().DidFinishLaunchAsync(1);
    } else {
        AppConfigManager::Instance().DidFinishLaunch();
    }
    Platform::Spawn(CrashReporter::Instance().UploadPendingAsync());
    // Results an earlier run could not deliver: every one is tried again at each launch.
    ResultReportOutbox::Instance().SendAllInBackground();
    done = true;
}

} // namespace Quorlin::App
