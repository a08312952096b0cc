/*
 * Turns a deep link into a push view. Launch links come through CheckLauncherUrl and later ones
 * through the listener set in Awake; both meet in TryOpenUrl, which checks the active scene before
 * Open reads the query and fills the view. The button callbacks are static and are handed to each
 * view as it is made, so they must be installed before a link is opened.
 */
#include "screens/push/OpenUrlManager.h"

#include "platform/core/AppLinks.h"
#include "platform/core/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "screens/DialogTool.h"
#include "services/OpenUrl.h"

#include <algorithm>

namespace Korvo::Game {

namespace P = Quorlin::Platform;

PushView::ADClickedDelegate OpenUrlManager::ADClickedHandler;
PushView::AudioClickedDelegate OpenUrlManager::AudioClickHandler;
PushView::StageClickedDelegate OpenUrlManager::StageClickHandler;

void OpenUrlManager::Awake() {
    _deepLinkListener = P::AppLinks::AddDeepLinkListener([this](const std::string& url) { TryOpenUrl(url); });
}

void OpenUrlManager::OnDestroy() {
    // The listener captures this, so leaving it registered would let a later link call into a
    // destroyed component.
    P::AppLinks::RemoveDeepLinkListener(_deepLinkListener);
}

bool OpenUrlManager::CheckLauncherUrl() {
    if (launcherUrlChecked) return false;
    // Set before the link is tried, so a launch link that fails or is refused is not tried again
    // by a second call.
    launcherUrlChecked = true;
    const std::string& url = P::AppLinks::AbsoluteURL();
    if (url.empty()) return false;
    return TryOpenUrl(url);
}

bool OpenUrlManager::TryOpenUrl(const std::string& url) {
    // The link is recorded even when the scene check below turns it away.
    deeplinkURL = url;
    P::Scene* scene = P::SceneManager::Instance().ActiveScene();
    if (scene == nullptr) return false;
    if (std::find(activatedScenes.begin(), activatedScenes.end(), scene->Name()) == activatedScenes.end()) return false;
    try {
        // The view places itself under the scene's "Canvas" at the origin with scale 1.
        return Open(url) != nullptr;
    } catch (const std::exception& e) {
        // A malformed link from outside must not break the main screen's start or the event.
        P::Log::Tagged("OpenUrlManager", std::string("link not opened: ") + e.what());
        return false;
    }
}

PushView* OpenUrlManager::Open(const std::string& url) {
    if (url.empty()) return nullptr;
    const std::string query = OpenUrl::QueryOfAbsoluteUri(url);
    if (query.empty()) return nullptr;
    const std::string sid = OpenUrl::GetQueryString(query, "sid");
    const std::string aid = OpenUrl::GetQueryString(query, "aid");
    // Only sid is required here; an empty aid still goes on to the view.
    if (sid.empty()) return nullptr;
    const bool isDebug = OpenUrl::GetQueryString(query, "is_debug") == "true";
    P::Node* node = DialogTool::Instance()->CreatePushDialog();
    PushView* view = node ? node->GetComponent<PushView>() : nullptr;
    if (view == nullptr) {
        P::Log::Tagged("OpenUrlManager", "the push view could not be made");
        // A node without a PushView is destroyed, or it would stay in the scene as a dialog nobody
        // controls.
        if (node) P::Node::Destroy(node);
        return nullptr;
    }
    view->Sid = sid;
    view->isDebug = isDebug;
    view->Aid = aid;
    view->OpenUrlStr = url;
    view->ADClickedHandler = ADClickedHandler;
    view->AudioClickedHandler = AudioClickHandler;
    view->StageClickedHandler = StageClickHandler;
    view->Show();
    P::Log::Tagged("OpenUrlManager", "opened a push view");
    return view;
}

} // namespace Korvo::Game
