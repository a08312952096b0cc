#pragma once
// The frame rate the app asks for. The window's pacer runs at its display's rate and the
// headless backend at its own fps; this is the request a scene makes, kept for both to read.
namespace Quorlin::Platform {

class FrameRate {
public:
    static constexpr int kDefault = 60;
    static void SetTarget(int fps);
    static int Target();
};

} // namespace Quorlin::Platform
