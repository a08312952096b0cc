#pragma once
// The keyboard's highlighted song on the main list: which song it is after an arrow key, and
// where the list must scroll so that the song is in full view below the sticky search bar.
#include <cstddef>

namespace Korvo::Game {

class ListHighlight {
public:
    static constexpr int kNone = -1;

    // The song after a step (-1 up, +1 down) from `current` in a list of `count` songs; the first
    // step from none lands on the first song; the ends hold. kNone for an empty list.
    static int Step(int current, int step, size_t count);
    // The scroll offset (pixels from the content's top) that shows the row [rowTop, rowTop +
    // rowHeight) whole between `coveredTop` pixels hidden under the bar and the view's bottom, as
    // close to `offset` as possible, within [0, maxOffset].
    static float OffsetShowing(float offset, float rowTop, float rowHeight, float viewHeight, float coveredTop,
                               float maxOffset);
};

} // namespace Korvo::Game
