/*
 * Fills the result screen once from the play room hub and leads on to the main list or another
 * play. Load resolves the references that Awake and Start use, so it has to run first; a reference
 * that does not resolve is skipped throughout. The button listeners capture nothing and call
 * static methods, which ask the hub for its current state when clicked.
 */
#include "screens/EndRoomHolder.h"

#include <string>

#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "screens/I18N.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {
// "{0}" … "{9}" of a localized pattern replaced by the values, in order.
std::string Fill(std::string pattern, const std::vector<std::string>& values) {
    // The search resumes behind the inserted value, so a value containing its own mark cannot loop
    // for ever. "{0}-{0}" with "3" gives "3-3". Values past the tenth are ignored, and a mark
    // without a value stays in the text.
    for (size_t i = 0; i < values.size() && i < 10; ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (size_t at = pattern.find(mark); at != std::string::npos; at = pattern.find(mark, at + values[i].size()))
            pattern.replace(at, mark.size(), values[i]);
    }
    return pattern;
}
} // namespace

void EndRoomHolder::Register() {
    if (!P::ComponentRegistry::IsRegistered("EndRoomHolder"))
        P::ComponentRegistry::Register<EndRoomHolder>("EndRoomHolder");
}

// With the built-in patterns, 3 perfect, 1 great, no good or miss and a combo of 4 give "Perfect 3
// Great 1  Good 0  Miss 0" and "Max combo 4" on the next line. The full combo line follows only
// when allCombo is set.
std::string EndRoomHolder::DetailFor(const ResultSummary& s) {
    std::string text = Fill(I18N::Text("end_room_detail", "Perfect {0}  Great {1}  Good {2}  Miss {3}\nMax combo {4}"),
                            {std::to_string(s.perfect), std::to_string(s.great), std::to_string(s.good),
                             std::to_string(s.miss), std::to_string(s.maxCombo)});
    if (s.allCombo) text += "\n" + I18N::Text("end_room_full_combo", "Full combo!");
    return text;
}

void EndRoomHolder::Load(const P::LayoutFields& f) {
    scoreText = f.ComponentValue<P::Text>("scoreText");
    detailText = f.ComponentValue<P::Text>("detailText");
    homeButton = f.ComponentValue<P::Button>("homeButton");
    replayButton = f.ComponentValue<P::Button>("replayButton");
}

void EndRoomHolder::Awake() {
    if (auto* b = homeButton.Get()) _homeListener = b->OnClick().AddListener([] { GoHome(); });
    if (auto* b = replayButton.Get()) _replayListener = b->OnClick().AddListener([] { Replay(); });
}

void EndRoomHolder::Start() {
    const ResultSummary summary = PlayRoomCenter::Instance().GetResultSummary();
    if (auto* t = scoreText.Get()) t->SetText(std::to_string(summary.score));
    if (auto* t = detailText.Get()) t->SetText(DetailFor(summary));
    // Nothing to replay without a stage (a result scene opened on its own): only home is offered.
    if (auto* b = replayButton.Get()) b->SetInteractable(PlayRoomCenter::Instance().StageModel() != nullptr);
}

void EndRoomHolder::OnDestroy() {
    if (auto* b = homeButton.Get()) b->OnClick().RemoveListener(_homeListener);
    if (auto* b = replayButton.Get()) b->OnClick().RemoveListener(_replayListener);
}

void EndRoomHolder::GoHome() {
    SceneHelper::ShowMainList();
}

void EndRoomHolder::Replay() {
    // Asked again at the click, because the stage may have changed since Start set the button's
    // state.
    auto stage = PlayRoomCenter::Instance().StageModel();
    if (!stage) {
        Quorlin::Platform::Log::Tagged("EndRoomHolder", "no stage to replay");
        return;
    }
    SceneHelper::ShowPlayRoom(std::move(stage), "result");
}

} // namespace Korvo::Game
