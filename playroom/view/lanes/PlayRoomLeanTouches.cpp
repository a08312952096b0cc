/*
 * Reduces the fingers on the screen to a touching or ended phase for each of four lanes. Finger
 * down, finger up and the per-frame update all run JudgeTouchInfos, which rebuilds the phases from
 * the current fingers. Listeners are called only when the set of touched lanes changes.
 */
#include "playroom/view/lanes/PlayRoomLeanTouches.h"

namespace Korvo::Game {

using Quorlin::Platform::Finger;
using Quorlin::Platform::TouchInput;

PlayRoomLeanTouches::PlayRoomLeanTouches()
    : _allGameDetailKeyTypes{GameDetailKeyType::First, GameDetailKeyType::Second, GameDetailKeyType::Third,
                             GameDetailKeyType::Forth} {
    // Slot i holds the lane numbered i, which the ToInt indexing below relies on.
    for (size_t i = 0; i < _touchInfos.size(); ++i) {
        _touchInfos[i] = TouchInfo{_allGameDetailKeyTypes[i], TouchingPhase::Ended, nullptr};
    }
}

void PlayRoomLeanTouches::OnEnable() {
    auto& input = TouchInput::Instance();
    // The handlers capture this, so OnDisable has to remove them before the object goes away.
    _fingerDownHandler = input.AddFingerDownHandler([this](const Finger& f) { ReceivedFingerDownHandler(f); });
    _fingerUpHandler = input.AddFingerUpHandler([this](const Finger& f) { ReceivedFingerUpHandler(f); });
}

void PlayRoomLeanTouches::OnDisable() {
    auto& input = TouchInput::Instance();
    if (_fingerDownHandler) input.RemoveHandler(_fingerDownHandler);
    if (_fingerUpHandler) input.RemoveHandler(_fingerUpHandler);
    // Zero means not registered, so a second OnDisable removes nothing.
    _fingerDownHandler = _fingerUpHandler = 0;
}

// Moves are not subscribed: a sliding finger is picked up by the per-frame pass.
void PlayRoomLeanTouches::Update() {
    JudgeTouchInfos();
}

void PlayRoomLeanTouches::ReceivedFingerDownHandler(const Finger&) {
    JudgeTouchInfos();
}

void PlayRoomLeanTouches::ReceivedFingerUpHandler(const Finger&) {
    JudgeTouchInfos();
}

void PlayRoomLeanTouches::JudgeTouchInfos() {
    // Taken before the reset; afterwards it would always read "0000". Fingers on the first and
    // third lanes give "1010", and sliding the first finger to the second lane gives "0110", which
    // notifies. A second finger on a lane already touched changes nothing.
    const std::string before = JudgeStatusToString();
    ResetTouchInfos();
    for (const Finger& finger : TouchInput::Instance().Fingers()) {
        if (auto lane = JudgeGameDetailKeyType(finger)) _touchInfos[ToInt(*lane)].phase = TouchingPhase::Touching;
    }
    if (JudgeStatusToString() != before) TouchStatusChangedHandler.Invoke(_touchInfos);
}

std::string PlayRoomLeanTouches::JudgeStatusToString() const {
    std::string s(_touchInfos.size(), '0');
    for (size_t i = 0; i < _touchInfos.size(); ++i) {
        if (_touchInfos[i].phase == TouchingPhase::Touching) s[i] = '1';
    }
    return s;
}

void PlayRoomLeanTouches::ResetTouchInfos() {
    // Only the phase is cleared; key and touch stay as they are.
    for (auto& info : _touchInfos)
        info.phase = TouchingPhase::Ended;
}

std::optional<GameDetailKeyType> PlayRoomLeanTouches::JudgeGameDetailKeyType(const Finger& finger) const {
    const Vector2f p{finger.screenPosition.x, finger.screenPosition.y};
    for (GameDetailKeyType lane : _allGameDetailKeyTypes) {
        const LaneZones::Zone zone = PointsForKeyType(lane);
        // The first match wins, so a point inside two zones belongs to the lower lane. A finger
        // outside all zones counts for no lane.
        if (IsPointInPolygon(p, zone)) return lane;
    }
    return std::nullopt;
}

const TouchInfo& PlayRoomLeanTouches::TouchInfoForKeyType(GameDetailKeyType lane) const {
    const int i = ToInt(lane);
    // Any value outside 0 to 2 falls to the last entry: -1 and 7 both return the fourth lane's
    // record.
    return _touchInfos[i >= 0 && i < 3 ? i : 3];
}

LaneZones::Zone PlayRoomLeanTouches::PointsForKeyType(GameDetailKeyType lane) const {
    // The width is read on every call, so the zones follow a change of screen size.
    return LaneZones::PointsForKeyType(lane, ScreenWidth());
}

float PlayRoomLeanTouches::ScreenWidth() const {
    return TouchInput::Instance().ScreenSize().x;
}

} // namespace Korvo::Game
