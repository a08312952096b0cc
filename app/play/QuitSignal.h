#pragma once
// SIGINT and SIGTERM as a request to end the run: the handler only sets a flag, and the frame
// loops (window and headless) stop at the next frame and end through the same shutdown as a
// closed window. Installed once, first thing in main(), so a signal that arrives early is not
// the default handler's abrupt exit.
namespace Quorlin::Play {

class QuitSignal {
public:
    // Idempotent.
    static void Install();
    static bool Raised();
    // The signal number that was raised, 0 if none.
    static int Number();
    // Forgets a raised signal (tests).
    static void Clear();
};

} // namespace Quorlin::Play
