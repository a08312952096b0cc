#pragma once
// Folds the fingers on the screen into four lane flags. Every finger is tested against the four
// lane zones (scaled by the screen width); several fingers on one lane count as one touch, and a
// finger sliding across a divider ends one lane and begins the next. Only changes are reported,
// as one list of all four lanes, so a listener sees each lane go down and up once.
//
// The lane records here carry no touch record: a listener copies lane and phase into its own.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/rules/StageTouch.h"

namespace Korvo::Game {

class PlayRoomLeanTouches : public Quorlin::Platform::Component {
public:
    PlayRoomLeanTouches();

    // Raised with the four lanes, in lane order, whenever a lane's flag changes.
    Quorlin::Platform::Event<std::span<const TouchInfo>> TouchStatusChangedHandler;

    void ReceivedFingerDownHandler(const Quorlin::Platform::Finger& finger);
    void ReceivedFingerUpHandler(const Quorlin::Platform::Finger& finger);

    // Re-reads every finger now down and reports a change of the lane flags.
    void JudgeTouchInfos();
    // One character per lane, "1" touching, "0" not ("0100": only the second lane).
    std::string JudgeStatusToString() const;
    void ResetTouchInfos();

    // The first lane, in lane order, whose zone holds the finger's current position.
    std::optional<GameDetailKeyType> JudgeGameDetailKeyType(const Quorlin::Platform::Finger& finger) const;
    // Values outside the four lanes answer the fourth lane's record and zone.
    const TouchInfo& TouchInfoForKeyType(GameDetailKeyType lane) const;
    LaneZones::Zone PointsForKeyType(GameDetailKeyType lane) const;
    static bool IsPointInPolygon(Vector2f point, std::span<const Vector2f> points) {
        return LaneZones::IsPointInPolygon(point, points);
    }

    std::span<const TouchInfo> TouchInfos() const { return _touchInfos; }
    const std::array<GameDetailKeyType, 4>& AllGameDetailKeyTypes() const { return _allGameDetailKeyTypes; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float ScreenWidth() const;

    // _firstButtonTouchingStatus … _forthButtonTouchingStatus, kept together so the whole set is
    // handed out as one list.
    std::array<TouchInfo, 4> _touchInfos;
    std::array<GameDetailKeyType, 4> _allGameDetailKeyTypes;
    Quorlin::Platform::TouchInput::HandlerId _fingerDownHandler = 0;
    Quorlin::Platform::TouchInput::HandlerId _fingerUpHandler = 0;
};

} // namespace Korvo::Game
