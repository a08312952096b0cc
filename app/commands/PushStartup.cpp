#include "app/commands/PushStartup.h"

#include <memory>

#include "app/commands/DeepLinkInbox.h"
#include "app/play/GameShutdown.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/AppLinks.h"
#include "platform/core/DesktopNotifier.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/engine/SceneManager.h"
#include "platform/notify/LibnotifyNotifier.h"
#include "screens/push/OpenUrlManager.h"
#include "screens/push/PushHandler.h"
#include "screens/push/PushSceneFront.h"
#include "screens/push/PushSongChoice.h"
#include "screens/push/PushView.h"
#include "services/DesktopPushManager.h"
#include "services/PushManager.h"
#include "services/PushOpenUrlListener.h"
#include "services/ServerPushClient.h"

namespace Quorlin::App {

namespace P = Quorlin::Platform;
using namespace Korvo::Game;

namespace {

struct State {
    bool installed = false;
    bool pushStarted = false;
    std::shared_ptr<ServerPushClient> client;
    std::unique_ptr<DeepLinkInbox> inbox;
};

State& S() {
    static State s;
    return s;
}

// What opening a push does, from its notification's click or at once when the game is in
// front: the link becomes the one the host delivered, and the push manager acts on it.
void OpenPush(const std::string& openUrl) {
    if (openUrl.empty()) return;
    PushOpenUrlHelper::DeliverOpenURL(openUrl);
    PushManager::OnApplicationForeground();
}

void OnPushArrived(const PushMessage& message) {
    const auto it = message.data.find("open_url");
    const std::string openUrl = it == message.data.end() ? std::string() : it->second;
    P::DesktopNotification note;
    note.title = message.title.empty() ? std::string("Quorlin") : message.title;
    note.body = message.body;
    if (!openUrl.empty()) note.onActivated = [openUrl] { OpenPush(openUrl); };
    P::DesktopNotifier::Notify(std::move(note));
    if (PushSceneFront::InFront()) OpenPush(openUrl);
}

// The client is the push manager's before anyone starts it (the splash initialises push
// messaging as it is created); it polls once the server knows the device's token.
void InstallClient() {
    auto& s = S();
    s.client = std::make_shared<ServerPushClient>();
    s.client->SetNotify(OnPushArrived);
    auto& manager = DesktopPushManager::Instance();
    manager.SetClient(s.client);
    std::weak_ptr<ServerPushClient> weak = s.client;
    manager.SetTokenReported([weak](bool) {
        if (auto client = weak.lock()) client->Start();
    });
    PushManager::SetPushPerformListener(PushHandler::AsListener());
}

// After the start-up services (the first visit of the main list), once: the registration when
// nothing started it yet, and the scene front.
void StartPush() {
    auto& s = S();
    if (s.pushStarted) return;
    s.pushStarted = true;
    PushManager::Init();
    (void)PushSceneFront::Instance();
}

// The main list's part until its own screen installs it: the deep link's view plays the stage
// it names, or the song's first difficulty, unlocking a locked song first.
void InstallDefaultDeepLinkHandlers() {
    if (!OpenUrlManager::ADClickedHandler)
        OpenUrlManager::ADClickedHandler = [](std::shared_ptr<AudioModel> song) {
            PushSongChoice::DealCellSelected(std::move(song));
        };
    if (!OpenUrlManager::AudioClickHandler)
        OpenUrlManager::AudioClickHandler = [](std::shared_ptr<AudioModel> song) {
            PushSongChoice::DealCellSelected(std::move(song));
        };
    if (!OpenUrlManager::StageClickHandler)
        OpenUrlManager::StageClickHandler = [](std::shared_ptr<StageModel> stage) {
            PushSongChoice::ShowPlayRoom(std::move(stage));
        };
}

void OnMainListShown() {
    P::Log::Tagged("PushStartup", "main list shown");
    InstallDefaultDeepLinkHandlers();
    OpenUrlManager::Instance()->CheckLauncherUrl();
    PushHandler::Instance().TryHandlePush();
    StartPush();
}

} // namespace

void PushStartup::Install(const std::filesystem::path& dataDir, Notifications notifications) {
    auto& s = S();
    if (s.installed) return;
    s.installed = true;

    if (notifications == Notifications::Desktop)
        P::DesktopNotifier::Install(std::make_shared<P::LibnotifyNotifier>("Quorlin"));
    else
        P::DesktopNotifier::Install(std::make_shared<P::RecordingDesktopNotifier>());

    InstallClient();

    s.inbox = std::make_unique<DeepLinkInbox>();
    try {
        s.inbox->Start(dataDir, [](const std::string& url) {
            // Made on first use, so its deep-link listener exists before the first link.
            (void)OpenUrlManager::Instance();
            P::AppLinks::RaiseDeepLink(url);
        });
    } catch (const std::exception& e) {
        P::Log::Warning(std::string("PushStartup >> no inbox for `quorlin open`: ") + e.what());
        s.inbox.reset();
    }

    P::SceneManager::Instance().AddActiveSceneChangedHandler([](const std::string&, const std::string& next) {
        if (next != SceneHelper::kMainRoom) return;
        // Next frame: the list's own start has run and the visit is counted.
        P::MainThreadDispatcher::Instance().Post(OnMainListShown);
    });
    Quorlin::Play::GameShutdown::AddServiceStop([] { Stop(); });
}

void PushStartup::Stop() {
    auto& s = S();
    // A token report that ends while the run settles must not start the poll again.
    DesktopPushManager::Instance().SetTokenReported({});
    if (s.client) s.client->Stop();
    if (s.inbox) s.inbox->Stop();
    DesktopPushManager::Instance().Stop();
}

} // namespace Quorlin::App
