#include "platform/backends/sdl/Triangulate.h"

#include <algorithm>
#include <cmath>

namespace Quorlin::Platform {
namespace {

float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Inside or on the edge of the counter-clockwise triangle abc.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

} // namespace

float SignedArea2(const std::vector<Vec2>& points) {
    float area = 0.0f;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

std::vector<uint32_t> Triangulate(const std::vector<Vec2>& points) {
    std::vector<uint32_t> out;
    // Working ring of indices without consecutive duplicates or non-finite points.
    std::vector<uint32_t> ring;
    ring.reserve(points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
        const Vec2 p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;
        if (!ring.empty() && points[ring.back()] == p) continue;
        ring.push_back(i);
    }
    while (ring.size() > 1 && points[ring.front()] == points[ring.back()]) ring.pop_back();
    if (ring.size() < 3) return out;

    std::vector<Vec2> ordered;
    ordered.reserve(ring.size());
    for (uint32_t i : ring) ordered.push_back(points[i]);
    const float area = SignedArea2(ordered);
    if (std::fabs(area) <= 1e-9f) return out;
    // Clip ears on a counter-clockwise ring.
    if (area < 0.0f) std::reverse(ring.begin(), ring.end());

    out.reserve((ring.size() - 2) * 3);
    size_t guard = 0;
    size_t i = 0;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        const size_t ip = (i + n - 1) % n, in = (i + 1) % n;
        const Vec2 a = points[ring[ip]], b = points[ring[i]], c = points[ring[in]];
        const float turn = Cross(a, b, c);
        bool ear = turn > 0.0f;
        if (ear) {
            for (size_t k = 0; k < n && ear; ++k) {
                if (k == ip || k == i || k == in) continue;
                const Vec2 p = points[ring[k]];
                // A point coinciding with a corner of the ear does not block it.
                if (p == a || p == b || p == c) continue;
                if (InTriangle(p, a, b, c)) ear = false;
            }
        }
        if (ear || turn == 0.0f) {
            // A collinear corner adds no area: drop it without a triangle.
            if (ear) out.insert(out.end(), {ring[ip], ring[i], ring[in]});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            if (i >= ring.size()) i = 0;
            guard = 0;
            continue;
        }
        i = (i + 1) % n;
        if (++guard > n) {
            // No ear left: the polygon crosses itself. Close what remains with a fan.
            for (size_t k = 1; k + 1 < ring.size(); ++k) out.insert(out.end(), {ring[0], ring[k], ring[k + 1]});
            return out;
        }
    }
    if (Cross(points[ring[0]], points[ring[1]], points[ring[2]]) != 0.0f) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

} // namespace Quorlin::Platform
