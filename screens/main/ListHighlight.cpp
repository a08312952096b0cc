/*
 * Computes the next highlighted index and the scroll offset that reveals its row, as pure
 * functions without state.
 */
#include "screens/main/ListHighlight.h"

#include <algorithm>

namespace Korvo::Game {

int ListHighlight::Step(int current, int step, size_t count) {
    if (count == 0) return kNone;
    const int last = static_cast<int>(count) - 1;
    // Also catches an index left over from a longer list. Up from none starts at the last song.
    if (current < 0 || current > last) return step < 0 ? last : 0;
    return std::clamp(current + step, 0, last);
}

float ListHighlight::OffsetShowing(float offset, float rowTop, float rowHeight, float viewHeight, float coveredTop,
                                   float maxOffset) {
    float o = offset;
    if (rowTop + rowHeight - o > viewHeight) o = rowTop + rowHeight - viewHeight;
    // Checked after the bottom edge, so a row too tall to fit shows its top.
    if (rowTop - o < coveredTop) o = rowTop - coveredTop;
    return std::clamp(o, 0.0f, std::max(0.0f, maxOffset));
}

} // namespace Korvo::Game
