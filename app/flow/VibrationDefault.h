#pragma once
// The vibration default of a first launch: once remote configuration is fetched, its flag
// "need_vibration" 0 or 1 becomes the stored "shake"; any other value stores nothing, and a
// configuration never fetched leaves the task waiting (vibration stays on). It holds nothing of
// the splash that started it, so it may outlive the splash scene.
namespace Quorlin::App {

class VibrationDefault {
public:
    static constexpr const char* kShakeKey = "shake";
    static constexpr const char* kFlag = "need_vibration";

    // Starts the task unless one is already waiting; it checks once per frame.
    static void Start();
    // Applies the flag now (the task's last step). Returns whether "shake" was stored.
    static bool Apply();
    // Ends a waiting task at its next check (a new run in the same process).
    static void Cancel();
};

} // namespace Quorlin::App
