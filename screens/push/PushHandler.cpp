/*
 * Opens a push view for a link and routes its buttons to PushSongChoice. The launch link arrives
 * through TryHandlePush and later ones through OnReceiveNotificationResponse; both end in
 * ParsePush, which filters repeats through the shared LastShownPushUrl before ShowPushDialog
 * builds the view.
 */
#include "screens/push/PushHandler.h"

#include "content/hub/SceneHelper.h"
#include "platform/core/Log.h"
#include "platform/engine/Node.h"
#include "screens/DialogTool.h"
#include "screens/push/PushSongChoice.h"
#include "screens/push/PushView.h"
#include "services/DeepLink.h"
#include "services/ExceptionHelper.h"
#include "services/PushManager.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using Handler = ExceptionHelper;

std::string PushHandler::LastShownPushUrl;

std::shared_ptr<IPushPerformListener> PushHandler::AsListener() {
    // The empty deleter lets the manager hold a shared_ptr while the singleton keeps its own
    // lifetime; the default deleter would delete an object this pointer does not own.
    return std::shared_ptr<IPushPerformListener>(&Instance(), [](IPushPerformListener*) {});
}

void PushHandler::Reset() {
    LastShownPushUrl.clear();
}

bool PushHandler::TryHandlePush() {
    if (SceneHelper::GetSceneShownCount(SceneHelper::kMainRoom) > 1) return false;
    // A missing link becomes empty text, which ParsePush refuses.
    return ParsePush(PushManager::GetLastPushOpenUrl().value_or(""));
}

void PushHandler::OnReceiveNotificationResponse(const std::string& openURL) {
    // Returning before ParsePush leaves the link unremembered, so a later attempt with it is not
    // taken for a repeat.
    if (SceneHelper::IsInScene(SceneHelper::kSplash)) return;
    ParsePush(openURL);
}

bool PushHandler::ParsePush(const std::string& url) {
    try {
        if (url.empty() || url == LastShownPushUrl) return false;
        // Stored before the link is read, so a refused link also blocks its own immediate repeat.
        // Only the latest link counts: in the order A, A, B, A just the second A is skipped as a
        // repeat.
        LastShownPushUrl = url;
        // The reader logs and refuses a malformed link; it never raises.
        const auto target = DeepLink::ReadPushLink(url);
        if (!target) return false;
        return ShowPushDialog(target->aid, target->sid, url) != nullptr;
    } catch (const std::exception& e) {
        Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
        return false;
    }
}

PushView* PushHandler::ShowPushDialog(const std::string& aid, const std::string& sid, const std::string& urlStr) {
    P::Node* node = DialogTool::Instance()->CreatePushDialog();
    PushView* view = node ? node->GetComponent<PushView>() : nullptr;
    if (view == nullptr) {
        P::Log::Tagged("PushHandler", "the push view could not be made");
        if (node) P::Node::Destroy(node);
        return nullptr;
    }
    view->Sid = sid;
    view->Aid = aid;
    view->OpenUrlStr = urlStr;
    // Both song buttons take the same path because PushSongChoice checks the lock itself and
    // decides whether an advertisement comes first.
    view->ADClickedHandler = [](std::shared_ptr<AudioModel> song) { Instance().DealCellSelected(std::move(song)); };
    view->AudioClickedHandler = [](std::shared_ptr<AudioModel> song) { Instance().DealCellSelected(std::move(song)); };
    view->StageClickedHandler = [](std::shared_ptr<StageModel> stage) { ShowPlayRoom(std::move(stage)); };
    view->Show();
    // CreatePushDialog placed it under "Canvas" at the origin with scale 1.
    return view;
}

void PushHandler::DealCellSelected(std::shared_ptr<AudioModel> song) {
    PushSongChoice::DealCellSelected(std::move(song));
}

void PushHandler::DealADRewarded(std::shared_ptr<AudioModel> song) {
    PushSongChoice::DealADRewarded(std::move(song));
}

void PushHandler::ShowPlayRoom(std::shared_ptr<StageModel> stage) {
    PushSongChoice::ShowPlayRoom(std::move(stage));
}

} // namespace Korvo::Game
