#pragma once
// A cell model is one note of the play: pure data plus the rules that turn a state change into a
// head result and a final result. Views and the score listen to it; it knows nothing of drawing.
#include <cstdint>
#include <functional>

#include "playroom/rules/BeatmapModel.h"
#include "playroom/rules/CellModelState.h"

namespace Korvo::Game {

struct StageTouch;

class BaseBeatmapCellModel {
public:
    using ResultHandler = std::function<void(const Game::HitResult&)>;

    // The action is not owned: it belongs to the beatmap the timeline was built from and must
    // outlive the model.
    explicit BaseBeatmapCellModel(const BeatmapActionModel& action);
    explicit BaseBeatmapCellModel(BeatmapActionModel&&) = delete; // would dangle
    virtual ~BaseBeatmapCellModel() = default;
    BaseBeatmapCellModel(const BaseBeatmapCellModel&) = delete;
    BaseBeatmapCellModel& operator=(const BaseBeatmapCellModel&) = delete;

    // The lane touch that struck this hold's head; null for taps and untouched holds.
    StageTouch* InteractTouch = nullptr;
    // One-shot mark set when the cell is first struck.
    bool PlayedAudioEffect = false;
    const BeatmapActionModel& Model;
    const Game::CellType CellType;
    // Set when a view first shows the cell; the spawner skips cells already shown.
    bool isInited = false;
    ResultHandler HitResultChangedHandler = [](const Game::HitResult&) {};
    ResultHandler HeadHitResultChangedHandler = [](const Game::HitResult&) {};

    const CellModelState& state() const { return _state; }
    const Game::HitResult& HitResult() const { return _hitResult; }
    const Game::HitResult& HeadHitResult() const { return _headHitResult; }
    // Store first, then tell the handler (when one is installed).
    void SetHitResult(const Game::HitResult& r);
    void SetHeadHitResult(const Game::HitResult& r);

    void SetHitResultChangedHandler(ResultHandler handler) { HitResultChangedHandler = std::move(handler); }
    void SetHeadHitResultChangedHandler(ResultHandler handler) { HeadHitResultChangedHandler = std::move(handler); }
    void Resign();

    virtual bool AllCheckPointHasHitResult() const;
    virtual bool IsValid(const BeatmapActionModel& action) const;
    virtual void InnerInvokeRefresh(const CellModelState& s);
    virtual void ProtectInvokeRefreshForHeadResult(const Game::HitResult& r);
    virtual void ProtectInvokeRefreshForHitResult(const Game::HitResult& r);
    virtual int32_t RecycleTime() const;
    virtual GameDetailKeyType DepartureKeyType() const;
    virtual int32_t ResultCount() const;
    virtual int32_t ValidScoreResultTotalCount() const;
    virtual int32_t ValidScoreResultCount(InnerHitResult grade) const;
    virtual int32_t CheckPointCount() const;

    bool HasResult() const { return !_hitResult.IsNone(); }
    // Same time and same lane.
    static bool IsEqual(const BaseBeatmapCellModel& a, const BaseBeatmapCellModel& b);

    static Game::CellType GenCellType(const BeatmapActionModel& action);

protected:
    // Adds ms to a time without leaving the int32 range: hostile beatmaps carry times near the
    // limits, and a wrapped recycle time would recycle a cell before it is shown.
    static int32_t SaturatedAdd(int64_t a, int64_t b);

    CellModelState _state;

private:
    Game::HitResult _hitResult;
    Game::HitResult _headHitResult;
};

} // namespace Korvo::Game
