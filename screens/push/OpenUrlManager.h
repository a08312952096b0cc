#pragma once
// Opens deep links ("quorlin://open?sid=S&aid=A") as push views on the main screen: the link
// the game was launched with (once per process, when the main screen asks) and the links
// delivered while it runs. A link needs a stage id; the song id may be missing (the view then
// cannot find its song and says so). A link that is not an absolute URI, or one delivered
// outside the main screen, opens nothing; a malformed one is logged, never raised into the
// main screen's start or the deep-link event. One component for the whole run, kept across
// scene changes. Main thread only.
#include <string>
#include <vector>

#include "screens/push/PushView.h"
#include "services/Singletons.h"

namespace Korvo::Game {

class OpenUrlManager : public Korvo::Utility::SingletonMono<OpenUrlManager> {
public:
    // The three button callbacks of a deep link's view; the main screen installs them before
    // it asks for the launch link.
    static PushView::ADClickedDelegate ADClickedHandler;
    static PushView::AudioClickedDelegate AudioClickHandler;
    static PushView::StageClickedDelegate StageClickHandler;

    std::string deeplinkURL;
    std::vector<std::string> activatedScenes{"MainRoom"};
    bool launcherUrlChecked = false;

    // Once per process: the launch link, when there is one, through TryOpenUrl.
    bool CheckLauncherUrl();
    // The view for the link, when the active scene allows it; false otherwise (also for a
    // malformed link, which is logged).
    bool TryOpenUrl(const std::string& url);
    // Makes and shows the view for a link with a stage id; null otherwise. Raises MalformedUrl
    // for a link that is not an absolute URI (TryOpenUrl catches it).
    PushView* Open(const std::string& url);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int _deepLinkListener = 0;
};

} // namespace Korvo::Game
