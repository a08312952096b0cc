/*
 * Spawns the timeline cells that have come due, then checks the visible views for recycling.
 * Spawning searches the timestamps from _lastIndex, takes a view from the reuse pool or builds a
 * new one, and adds it to the stage. Enqueue is the way back into the pool, and the warm-up uses
 * it too, to stock the pool before play.
 */
#include "playroom/view/cells/CellLiveController.h"

#include <algorithm>

#include "platform/core/AssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "playroom/rules/BeatmapCellHelper.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "platform/engine/Node.h"
#include "services/Tracker.h"

namespace Korvo::Game {

using Quorlin::Platform::Log;
using Quorlin::Platform::SettingsStore;

CellLiveController::CellLiveController(GameStageDataProvider& dataProvider, std::weak_ptr<ICellStage> stage)
    : _dataProvider(&dataProvider),
      _speedPreference(static_cast<int32_t>(GameSpeed::x1)),
      _hasSentPlayed15SAf(SettingsStore::Instance().GetInt(kHasSentPlayed15sAFKey, 0) != 0),
      _stage(std::move(stage)) {
    (void)_speedPreference;
    // Room for a busy screen of views, so the per-frame copy never grows during play.
    _walkCopy.reserve(256);
}

void CellLiveController::Update(float currentTime) {
    const std::shared_ptr<ICellStage> stage = CurrentStage();
    if (!stage) return;

    // At exactly 15000 nothing is sent yet. The in-memory flag, loaded in the constructor, spares
    // later frames the settings lookup.
    if (currentTime > kPlayed15sThresholdMs && !_hasSentPlayed15SAf) {
        SettingsStore& settings = SettingsStore::Instance();
        settings.SetInt(kHasSentPlayed15sAFKey, 1);
        // Saved at once: the event must not go out a second time after a crash. It happens once
        // per device.
        settings.Save();
        _hasSentPlayed15SAf = true;
        Tracker::SendAF(Tracker::AFEvent::game15Second);
    }

    // Spawning comes before the copy is taken, so views added in this frame are checked for
    // recycling too.
    GenerateCellIfNeed(currentTime);

    // Recycling removes from the visible list, so walk a copy of it.
    const std::vector<BaseBeatmapCell*>& visible = stage->VisibleBeatmapObjs();
    _walkCopy.assign(visible.begin(), visible.end());
    for (BaseBeatmapCell* view : _walkCopy) CellStateController::RecycleCellIfNeed(stage.get(), view);
}

void CellLiveController::RefreshLaterMinimum() {
    const std::vector<int32_t>& timestamps = _dataProvider->Timestamps;
    // Size and buffer address identify the timeline, so the table is rebuilt only when one of them
    // changes. This relies on timestamps not being edited in place.
    if (_laterMinimum.size() == timestamps.size() && _laterMinimumOf == timestamps.data()) return;
    _laterMinimum.resize(timestamps.size());
    // Filled from the back because each entry needs the one after it: timestamps 100, 300, 200
    // give 100, 200, 200.
    for (size_t i = timestamps.size(); i-- > 0;)
        _laterMinimum[i] = i + 1 < timestamps.size() ? std::min(timestamps[i], _laterMinimum[i + 1]) : timestamps[i];
    _laterMinimumOf = timestamps.data();
}

std::optional<ModelIndexList> CellLiveController::SearchModelsIndexs(float playingTime) {
    const std::vector<int32_t>& timestamps = _dataProvider->Timestamps;
    // No value means the timeline is used up or empty; an empty list means nothing is due yet.
    if (_lastIndex < 0 || static_cast<size_t>(_lastIndex) >= timestamps.size()) return std::nullopt;
    RefreshLaterMinimum();
    ModelIndexList result;
    for (size_t i = static_cast<size_t>(_lastIndex); i < timestamps.size(); ++i) {
        // Nothing from here on is due: the walk would only pass over the rest.
        if (static_cast<float>(_laterMinimum[i]) > playingTime) break;
        if (static_cast<float>(timestamps[i]) <= playingTime) {
            result.items[result.count++] = static_cast<int32_t>(i);
            // The fixed array is full; due cells after this one are found by the next search,
            // which resumes behind it.
            if (result.count == ModelIndexList::kCapacity) break;
        }
    }
    // With timestamps 100, 900, 200 and time 300, indices 0 and 2 are taken and _lastIndex becomes
    // 3, so index 1 is passed over.
    if (!result.empty()) _lastIndex = result.back() + 1;
    return result;
}

void CellLiveController::GenerateCellIfNeed(float currentPlayingTime) {
    const std::shared_ptr<ICellStage> stage = CurrentStage();
    if (!stage) return;
    // The delta is negative, so subtracting it looks ahead: at playing time 2000, cells with
    // timestamps up to 3500 are due.
    const std::optional<ModelIndexList> due =
        SearchModelsIndexs(currentPlayingTime - static_cast<float>(GameDetailConstant::NodeStartDeltaTime()));
    if (!due || due->empty()) return;

    auto& models = _dataProvider->TimelineModels;
    for (int32_t index : *due) {
        BaseBeatmapCellModel* model = models[static_cast<size_t>(index)].get();
        if (!model || model->isInited) continue;
        BeatmapCellView* view = _reusePool.DequeueCell(*model);
        if (!view) view = GameBeatmapCellDefine::GenPrefabWith(model->CellType, *model);
        if (!view) continue; // not shown; the rules still judge and book it
        stage->VisibleBeatmapObjs().push_back(view);
        stage->AddBeatmapObj(*view);
    }
}

void CellLiveController::Enqueue(BeatmapCellView& view) {
    if (Quorlin::Platform::Node* node = view.LiveNode()) {
        node->SetParent(nullptr);
        node->SetActive(false);
    }
    const std::shared_ptr<ICellStage> stage = CurrentStage();
    // Without a stage the view is still detached and deactivated, but not pooled.
    if (!stage) return;
    std::erase_if(stage->VisibleBeatmapObjs(), [&](BaseBeatmapCell* other) {
        return GameBeatmapCellDefine::CellTypeOf(other) && other->IsEqualTo(view);
    });
    _reusePool.EnqueueCellObj(view);
}

std::optional<BeatmapModel> CellLiveController::LoadPreloadBeatmap() {
    const std::optional<std::string> text = Quorlin::Platform::AssetCatalogue::Instance().LoadText(kPreloadBeatmapAddress);
    if (!text) {
        Log::Warning(std::string("CellLiveController >> no warm-up beatmap at ") + kPreloadBeatmapAddress);
        return std::nullopt;
    }
    return StageJsonParser::ParseFromJsonString(*text);
}

void CellLiveController::PreRecycleCells() {
    if (std::optional<BeatmapModel> warmUp = LoadPreloadBeatmap()) PreRecycleCells(*warmUp);
}

void CellLiveController::PreRecycleCells(const BeatmapModel& warmUp) {
    // Checked before any view is built, because Enqueue pools nothing without a stage.
    if (!CurrentStage()) return;
    // The models are built from this stored copy, not from the caller's object, which may go away
    // sooner. The unique_ptr keeps its address fixed when the vector grows.
    auto& beatmap = _warmUpBeatmaps.emplace_back(std::make_unique<BeatmapModel>(warmUp));
    for (const BeatmapActionModel& action : beatmap->actions) {
        if (action.nodeType() != NodeType::Single) continue;
        std::unique_ptr<BaseBeatmapCellModel> model = BeatmapCellHelper::GenCellModel(action, std::nullopt);
        if (!model) continue;
        const CellType type = model->CellType;
        if (type != CellType::SingleHit && type != CellType::SingleHold) continue;
        BeatmapCellView* view = GameBeatmapCellDefine::GenPrefabWith(type, *model);
        // Moving the unique_ptr leaves the model at the address the view was given. It is kept
        // even when no view was built.
        _warmUpModels.push_back(std::move(model));
        if (view) Enqueue(*view);
    }
}

} // namespace Korvo::Game
