#pragma once
// Every number that decides how strict the game is, what a hit is worth, what a miss costs and
// how cells move. The rules and the presentation both read these, so they always agree.
// There is one game speed; the functions that take it ignore it.
#include <cstdint>

#include "playroom/rules/GameEnums.h"

namespace Korvo::Game {

struct Vector2f {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vector2f&, const Vector2f&) = default;
};

class GameDetailConstant {
public:
    // One frame in ms: added to a tap's recycle time, subtracted from a short hold's checkpoint.
    static constexpr int32_t OneFrameTimestamp = 16;
    // ms after a tap's timestamp (plus one frame) after which its view is recycled.
    static constexpr int32_t HitRecycleDeltaTime = 604;
    // ms after a hold's end after which its view is recycled.
    static constexpr int32_t HoldRecycleDeltaTime = HitRecycleDeltaTime;

    struct Blood {
        static constexpr int32_t Initial = 100;
        static constexpr int32_t MAX = 100;
        static constexpr int32_t OneMissReduce = 1;
    };

    // Half-widths of the judgement windows in ms; symmetric around the timestamp, bounds inclusive.
    static constexpr int32_t HitAfterDelta(InnerHitResult grade) {
        switch (grade) {
        case InnerHitResult::Perfect: return 70;
        case InnerHitResult::Great: return 100;
        case InnerHitResult::Good: return 230;
        default: return 167;
        }
    }
    static constexpr int32_t HoldAfterDelta(InnerHitResult grade) { return HitAfterDelta(grade); }

    // Half-width in ms of the window around each hold checkpoint.
    static constexpr float HoldIntermediateCheckDelta() { return 60.0f; }

    // Points per grade; there is no combo multiplier.
    static constexpr int32_t HitScore(InnerHitResult grade) {
        switch (grade) {
        case InnerHitResult::Good: return 1;
        case InnerHitResult::Great: return 2;
        case InnerHitResult::Perfect: return 3;
        default: return 0;
        }
    }

    // Motion of cells down their lanes.
    static constexpr int32_t NodeStartDeltaTime(GameSpeed = GameSpeed::x1) { return -1500; }
    static constexpr float NodeEndDeltaTime(GameSpeed = GameSpeed::x1) { return 604.18f; }
    static constexpr float NodeStartVelocityY(GameSpeed = GameSpeed::x1) { return -0.196f; }
    static constexpr float NodeAccelerationY(GameSpeed = GameSpeed::x1) { return -0.00055f; }

    // Lane anchor points in stage units; any lane value outside 0..2 is the fourth lane.
    static constexpr Vector2f CellStartPosition(GameDetailKeyType lane) {
        switch (lane) {
        case GameDetailKeyType::First: return {-115.0f, 530.0f};
        case GameDetailKeyType::Second: return {-38.0f, 530.0f};
        case GameDetailKeyType::Third: return {38.0f, 530.0f};
        default: return {115.0f, 530.0f};
        }
    }
    static constexpr Vector2f CellEndPosition(GameDetailKeyType lane) {
        switch (lane) {
        case GameDetailKeyType::First: return {-448.28f, -1100.0f};
        case GameDetailKeyType::Second: return {-148.5f, -1100.0f};
        case GameDetailKeyType::Third: return {148.5f, -1100.0f};
        default: return {448.28f, -1100.0f};
        }
    }
};

class PlayRoomConstants {
public:
    // Seconds between the first request to play a song and its scheduled start.
    static constexpr float PLAYER_PREHEAT_TIME = 1.0f;
};

} // namespace Korvo::Game
