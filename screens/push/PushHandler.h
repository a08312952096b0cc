#pragma once
// Turns an opened push link ("local:push?sid=S&aid=A") into a push view on the main screen and
// carries out what its buttons ask for. It is the push manager's perform listener; the same
// link never opens a second view in a row. One object for the process. Main thread only.
#include <memory>
#include <string>

#include "content/records/AudioModel.h"
#include "content/records/StageModel.h"
#include "services/PushPerformListener.h"
#include "services/Singletons.h"

namespace Korvo::Game {

class PushView;

class PushHandler : public IPushPerformListener, public Korvo::Utility::Singleton<PushHandler> {
public:
    // The last push link a view was opened for.
    static std::string LastShownPushUrl;

    // The launch's push link, on the first visit of the main list only.
    bool TryHandlePush();
    // Opens the view for a push link naming a stage and a song; false for an empty, repeated or
    // malformed link (a malformed one is logged and opens nothing).
    bool ParsePush(const std::string& pushOpenUrl);
    // Ignored while the splash is the active scene.
    void OnReceiveNotificationResponse(const std::string& openURL) override;
    // The view, under "Canvas"; null when the template could not be built.
    PushView* ShowPushDialog(const std::string& aid, const std::string& sid, const std::string& urlStr);
    void DealCellSelected(std::shared_ptr<AudioModel> song);
    void DealADRewarded(std::shared_ptr<AudioModel> song);
    static void ShowPlayRoom(std::shared_ptr<StageModel> stage);

    // The handler as the push manager holds it (never owning the singleton).
    static std::shared_ptr<IPushPerformListener> AsListener();
    // Forgets the last link (tests, a new headless run).
    static void Reset();
};

} // namespace Korvo::Game
