#pragma once
// Waiting on the frame clock. Both resume their awaiter on the main thread, in the Dispatch phase
// of a later frame; neither ever completes in the frame it was started in.
#include "platform/core/Cancellation.h"
#include "platform/core/Task.h"

namespace Quorlin::Platform {

// Completes in the first frame whose frame clock is at or after start + seconds. With a token,
// cancelling ends the wait with OperationCanceled in the next frame's Dispatch phase; a token
// already cancelled throws at once.
Task<void> WaitSeconds(double seconds, CancellationToken token = {});

// Completes in the next frame.
Task<void> NextFrame();

} // namespace Quorlin::Platform
