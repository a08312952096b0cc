#pragma once
// The result screen's header row: the song just played (title, artist, difficulty), the play's
// score with its counts of perfect, great and good, the stars it earned (light or dark), the
// full-combo mark and the new-record mark, and the screen's buttons (bound by the screen).
//
// Refresh reads the play room hub's summary and the best from before the play: a new record is
// a score above the best score of that difficulty before this play (none before: any score
// above 0), so a second play with the same score shows none.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "content/records/Achievement.h"
#include "content/records/StageModel.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Game {

class CellViewResultHeader : public Quorlin::Platform::Component {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;
    template <class T> using Ref = Quorlin::Platform::ComponentRef<T>;

    Ref<Quorlin::Platform::Text> title;
    Ref<Quorlin::Platform::Text> artist;
    Ref<Quorlin::Platform::Text> score;
    Ref<Quorlin::Platform::Text> prefectNum;
    Ref<Quorlin::Platform::Text> greatNum;
    Ref<Quorlin::Platform::Text> goodNum;
    Ref<Quorlin::Platform::Image> difficulty;
    Quorlin::Platform::NodeRef combo;
    Quorlin::Platform::NodeRef newRecord;
    Quorlin::Platform::NodeRef stars;
    // Index 0 easy, 1 normal, 2 hard: the art of the main list's difficulty marks.
    std::vector<SpritePtr> difficultySprites;
    SpritePtr lightStar;
    SpritePtr darkStar;
    Ref<Quorlin::Platform::Button> homeButton;
    Ref<Quorlin::Platform::Button> replayButton;
    Ref<Quorlin::Platform::Button> watchReplayButton;

    static void Register();

    // Shows `stage` with the hub's summary and best from before the play.
    void Refresh(const StageModel& stage);
    // The same with an explicit summary and best (what Refresh reads from the hub).
    void Show(const StageModel& stage, const ResultSummary& summary, const std::optional<Achievement>& bestBefore);
    // The difficulty mark of 1, 2 or 3; any other value hides it.
    void ChangeDifficulty(const StageModel& stage);
    // The first `number` stars light, the rest dark.
    void ChangeStar(int number);

    // What the buttons do (the screen's ReturnToHome, Replay and WatchReplay); one handler each,
    // replaced by the next call. Without a watch handler the watch button is hidden.
    void SetButtonHandlers(std::function<void()> home, std::function<void()> replay, std::function<void()> watch = {});

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::function<void()> _home, _replay, _watch;
    Quorlin::Platform::Event<>::ListenerId _homeClick = 0, _replayClick = 0, _watchClick = 0;
};

} // namespace Korvo::Game
