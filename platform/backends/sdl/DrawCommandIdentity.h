#pragma once
// When two draw records put the same pixels on the output. The static layer keeps the records it
// was composed from and is shown only while the frame's leading records are the same drawing:
// same kind, colour (after tints and group alphas), transform, rectangle, sprite object, fill,
// text, font and size, triangles and knob. The graphic a record came from is not part of it: two
// nodes drawing the same thing at the same place are the same drawing.
#include <cstdint>

#include "platform/backends/sdl/DrawList.h"

namespace Quorlin::Platform {

// Exact comparison of everything that reaches the pixels (floats bit for bit).
bool SameDrawing(const DrawCommand& a, const DrawCommand& b);

// A hash consistent with SameDrawing, for telling cheaply whether a record changed since the
// previous frame.
uint64_t DrawingHash(const DrawCommand& c);

// The canvas-space box a record can touch (empty for a record that draws nothing).
Rect DrawingBounds(const DrawCommand& c);

} // namespace Quorlin::Platform
