/*
 * Finds which of four lane zones holds a screen point, with all corners scaled from the screen
 * width alone. PointsForKeyType builds a zone, KeyCentres averages its corners, and
 * JudgeGameDetailKeyType runs the even-odd polygon test on the zones in turn. Nothing is kept
 * between calls.
 */
#include "playroom/rules/LaneZones.h"

#include <algorithm>
#include <cmath>

namespace Korvo::Game {

// Neighbouring zones repeat the same two divider corners, so a change to one must be made in both
// or the band gets a gap or an overlap.
LaneZones::Zone LaneZones::PointsForKeyType(GameDetailKeyType lane, float screenWidth) {
    const float w = screenWidth;
    const float bottom = 0.1449f * w;
    const float top = 0.1449f * w + 0.749f * w;
    switch (lane) {
    case GameDetailKeyType::First:
        return {{{0.0f, bottom}, {0.0f, top}, {0.3147f * w, top}, {0.20797f * w, bottom}}};
    case GameDetailKeyType::Second:
        return {{{0.20797f * w, bottom}, {0.3147f * w, top}, {0.5f * w, top}, {0.5f * w, bottom}}};
    case GameDetailKeyType::Third:
        return {{{0.5f * w, bottom}, {0.5f * w, top}, {0.6853f * w, top}, {0.79203f * w, bottom}}};
    default:
        return {{{0.79203f * w, bottom}, {0.6853f * w, top}, {w, top}, {w, bottom}}};
    }
}

// For a width of 1000 the first centre is about (130.7, 519.4). The index is cast to the lane, so
// the order follows the enumerator values.
std::array<Vector2f, 4> LaneZones::KeyCentres(float screenWidth) {
    std::array<Vector2f, 4> out{};
    for (int i = 0; i < 4; ++i) {
        Vector2f c{0.0f, 0.0f};
        for (const auto& p : PointsForKeyType(static_cast<GameDetailKeyType>(i), screenWidth))
            c = {c.x + p.x / 4, c.y + p.y / 4};
        out[static_cast<size_t>(i)] = c;
    }
    return out;
}

// With width 1000 and p = (250, 400), the first zone's top edge and its divider, met at about y =
// 440, both lie above: two crossings, outside. At (250, 500) only the top edge does, so the point
// is inside.
bool LaneZones::IsPointInPolygon(Vector2f p, std::span<const Vector2f> points) {
    const size_t n = points.size();
    if (n == 0) return false;
    int count = 0;
    Vector2f a = points[0];
    // Running up to n, with the index wrapped, adds the closing edge from the last vertex to the
    // first.
    for (size_t i = 1; i <= n; ++i) {
        if (p == a) return true;
        const Vector2f b = points[i % n];
        const float minX = std::min(a.x, b.x);
        const float maxX = std::max(a.x, b.x);
        if (p.x < minX || p.x > maxX) {
            // The ray cannot meet this edge.
        } else if (minX < p.x && p.x < maxX) {
            if (p.y > std::max(a.y, b.y)) {
                // The edge lies entirely below the point.
            } else if (a.x == b.x && p.y >= std::min(a.y, b.y)) {
                return true;
            } else if (a.y == b.y) {
                if (p.y == a.y) return true;
                ++count;
            } else {
                // The strict x range above rules out a vertical edge, so the divisor is never
                // zero.
                const float yCross = a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x);
                if (std::fabs(static_cast<double>(p.y) - static_cast<double>(yCross)) < 2e-10) return true;
                if (p.y < yCross) ++count;
            }
        } else if (p.x == b.x && p.y <= b.y) {
            // The ray passes through vertex b: it crosses the outline there only when the edges
            // on either side of b leave it in opposite directions.
            const Vector2f c = points[(i + 1) % n];
            if (std::min(a.x, c.x) <= p.x && p.x <= std::max(a.x, c.x)) {
                ++count;
            } else {
                // The outline only touches the ray here, and adding two leaves the parity
                // unchanged.
                count += 2;
            }
        }
        a = b;
    }
    return count % 2 == 1;
}

std::optional<GameDetailKeyType> LaneZones::JudgeGameDetailKeyType(Vector2f p, float screenWidth) {
    static constexpr GameDetailKeyType kLanes[] = {GameDetailKeyType::First, GameDetailKeyType::Second,
                                                   GameDetailKeyType::Third, GameDetailKeyType::Forth};
    for (GameDetailKeyType lane : kLanes) {
        const Zone zone = PointsForKeyType(lane, screenWidth);
        if (IsPointInPolygon(p, zone)) return lane;
    }
    return std::nullopt;
}

} // namespace Korvo::Game
