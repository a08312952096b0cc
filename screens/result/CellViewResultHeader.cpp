/*
 * Fills the result screen's header row from a stage and a play summary. Refresh collects the
 * summary and the earlier best from the hub and passes them to Show, which writes the texts and
 * sets the marks and stars. Clicks take a separate path: Awake attaches listeners once, and
 * SetButtonHandlers swaps the functions they call, so the screen can bind the row repeatedly
 * without adding listeners.
 */
#include "screens/result/CellViewResultHeader.h"

#include <string>

#include "content/hub/PlayRoomCenter.h"
#include "content/records/NewRecord.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "screens/main/SongMarks.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void CellViewResultHeader::Register() {
    if (!P::ComponentRegistry::IsRegistered("CellViewResultHeader"))
        P::ComponentRegistry::Register<CellViewResultHeader>("CellViewResultHeader");
}

void CellViewResultHeader::Load(const P::LayoutFields& f) {
    title = f.ComponentValue<P::Text>("title");
    artist = f.ComponentValue<P::Text>("artist");
    score = f.ComponentValue<P::Text>("score");
    prefectNum = f.ComponentValue<P::Text>("prefectNum");
    greatNum = f.ComponentValue<P::Text>("greatNum");
    goodNum = f.ComponentValue<P::Text>("goodNum");
    difficulty = f.ComponentValue<P::Image>("difficulty");
    combo = f.NodeValue("combo");
    newRecord = f.NodeValue("newRecord");
    stars = f.NodeValue("stars");
    difficultySprites = f.Sprites("difficultySprites");
    lightStar = f.SpriteValue("lightStar");
    darkStar = f.SpriteValue("darkStar");
    homeButton = f.ComponentValue<P::Button>("homeButton");
    replayButton = f.ComponentValue<P::Button>("replayButton");
    if (f.Has("watchReplayButton")) watchReplayButton = f.ComponentValue<P::Button>("watchReplayButton");
}

void CellViewResultHeader::Awake() {
    // The listener holds a reference to the member function object, not a copy of it. A handler
    // set after Awake is therefore found at click time, and an empty one makes the click do
    // nothing. The member has to outlive the listener, which OnDestroy removes.
    const auto bind = [](P::Button* b, std::function<void()>& handler) -> P::Event<>::ListenerId {
        // A missing button yields id 0, which is not used later because OnDestroy repeats the null
        // check.
        if (!b) return 0;
        return b->OnClick().AddListener([&handler] {
            if (handler) handler();
        });
    };
    _homeClick = bind(homeButton.Get(), _home);
    _replayClick = bind(replayButton.Get(), _replay);
    _watchClick = bind(watchReplayButton.Get(), _watch);
}

void CellViewResultHeader::OnDestroy() {
    if (auto* b = homeButton.Get()) b->OnClick().RemoveListener(_homeClick);
    if (auto* b = replayButton.Get()) b->OnClick().RemoveListener(_replayClick);
    if (auto* b = watchReplayButton.Get()) b->OnClick().RemoveListener(_watchClick);
    // Dropping the handlers also releases whatever the screen's functions captured.
    _home = {};
    _replay = {};
    _watch = {};
}

void CellViewResultHeader::SetButtonHandlers(std::function<void()> home, std::function<void()> replay,
                                             std::function<void()> watch) {
    _home = std::move(home);
    _replay = std::move(replay);
    _watch = std::move(watch);
    // Visibility follows the handler: passing an empty function hides the button, and a later call
    // with a real one shows it again.
    if (auto* b = watchReplayButton.Get()) b->GetNode()->SetActive(static_cast<bool>(_watch));
}

void CellViewResultHeader::Refresh(const StageModel& stage) {
    const auto& hub = PlayRoomCenter::Instance();
    Show(stage, hub.GetResultSummary(), hub.BestBeforePlay());
}

void CellViewResultHeader::Show(const StageModel& stage, const ResultSummary& summary,
                                const std::optional<Achievement>& bestBefore) {
    // A stage without its record is still shown, with empty title and artist and no difficulty
    // mark; the score and counts come from the summary alone.
    const StageMetaModel* meta = stage.stage ? &*stage.stage : nullptr;
    if (auto* t = title.Get()) t->SetText(meta ? meta->title.value_or("") : "");
    if (auto* t = artist.Get()) t->SetText(meta ? meta->artist.value_or("") : "");
    ChangeDifficulty(stage);
    if (auto* t = score.Get()) t->SetText(std::to_string(summary.score));
    if (auto* t = prefectNum.Get()) t->SetText(std::to_string(summary.perfect));
    if (auto* t = greatNum.Get()) t->SetText(std::to_string(summary.great));
    if (auto* t = goodNum.Get()) t->SetText(std::to_string(summary.good));
    // Measured against the best before this play: the catalogue already holds this play's score.
    if (P::Node* n = newRecord.Get()) n->SetActive(NewRecord::Shows(bestBefore, summary.score));
    if (P::Node* n = combo.Get()) n->SetActive(summary.allCombo);
    ChangeStar(SongMarks::StarsForProgress(summary.progress));
}

void CellViewResultHeader::ChangeDifficulty(const StageModel& stage) {
    P::Image* image = difficulty.Get();
    if (!image) return;
    const int value = stage.stage ? static_cast<int>(stage.stage->difficulty) : 0;
    // The value must be in range and have a sprite loaded. With three sprites, value 2 takes index
    // 1; with only two, value 3 is hidden rather than read past the end. A missing record counts
    // as 0 and is hidden too.
    const bool known = value >= 1 && value <= 3 && static_cast<size_t>(value) <= difficultySprites.size();
    if (known) image->SetSprite(difficultySprites[static_cast<size_t>(value - 1)]);
    image->GetNode()->SetActive(known);
}

void CellViewResultHeader::ChangeStar(int number) {
    P::Node* row = stars.Get();
    if (!row) return;
    // The number of stars is the row's child count, not a constant. With three children and number
    // 2, indexes 0 and 1 turn light and index 2 dark; zero or less makes them all dark. Children
    // without an image still take up an index.
    for (size_t k = 0; k < row->ChildCount(); ++k) {
        auto* star = row->ChildAt(k)->GetComponent<P::Image>();
        if (star) star->SetSprite(static_cast<int>(k) < number ? lightStar : darkStar);
    }
}

} // namespace Korvo::Game
