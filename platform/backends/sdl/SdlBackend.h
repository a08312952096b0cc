#pragma once
// The desktop backend: one SDL window showing the 1080x1920 portrait canvas scaled to fit
// (letterboxed), the real clocks and the audio device driving Time, and SDL input delivered as
// the engine's fingers. The engine's screen is always the canvas: its screen size is 1080x1920,
// touches arrive in canvas coordinates and there are no cut-outs, whatever the window's size.
//
// Each RunFrame(): poll events (F11 toggles fullscreen, F3 the frame-time readout, the rest goes
// to SdlInput), set the frame clock (seconds since start-up), FrameLoop::RunFrame(), build the
// draw list and draw it unless it is the picture already shown, present, then wait for the next
// frame's time when no vsync paces the loop (FramePacer). The backend takes the calling thread as the main
// thread and puts the real interval-timer service in place.
//
// One backend at a time. This header has no SDL types, so the app can hold a backend without
// seeing SDL.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

class SettingsStore;

// No video device to open a window on: no display is set (DISPLAY, WAYLAND_DISPLAY, or an
// explicit SDL_VIDEODRIVER), or SDL's video cannot start.
struct NoDisplayError : std::runtime_error {
    NoDisplayError() : std::runtime_error("no display (set DISPLAY or use --headless)") {}
};

class SdlBackend {
public:
    struct Options {
        std::string title = "Quorlin";
        // Initial window size in window units (half the canvas by default).
        int width = 540;
        int height = 960;
        bool vsync = true;
        // Frames a second when nothing else paces the loop (the software renderer, no vsync):
        // 0 the display's refresh rate, else 120; negative: no cap (benchmarks). The loop
        // sleeps out the rest of each frame's interval.
        double frameCap = 0;
        // The software renderer (tests, machines without a GPU driver).
        bool softwareRenderer = false;
        // A hidden window (tests, screenshots).
        bool hidden = false;
        // Open an audio output; without it the audio clock is the real time since start-up.
        bool audio = true;
        // Where the lane keys and the audio-output offset are read; null: SettingsStore::Instance().
        SettingsStore* settings = nullptr;
    };

    // Throws NoDisplayError without a display, std::runtime_error when SDL, the window or the
    // renderer cannot be made.
    explicit SdlBackend(const Options& options);
    SdlBackend();
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // One frame. False once the window was closed or RequestQuit() called (then nothing ran).
    bool RunFrame();
    // Frames until quit, or at most `maxFrames` (negative: no limit). Returns the frames run.
    int64_t Run(int64_t maxFrames = -1);
    void RequestQuit();
    bool QuitRequested() const;
    // Queues the event a desktop sends when a file is dropped on the window, so it arrives
    // through the next frame's events exactly as a real drop does (tests, developer options).
    bool PushFileDrop(const std::string& path);

    // Canvas positions of the four lane keys' fingers (the app knows the lane geometry).
    void SetLaneKeyPositions(const std::array<Vec2, 4>& positions);

    void ToggleFullscreen();
    bool Fullscreen() const;
    void ToggleFrameTimeReadout();
    bool FrameTimeReadoutShown() const;

    int64_t FramesRun() const;
    // Median and 99th percentile of the work of recent frames (events to draw, without the
    // vsync wait), in milliseconds.
    double MedianFrameWorkMs() const;
    double P99FrameWorkMs() const;

    // Writes what was last drawn to a PNG; on failure false, with the reason in `error`.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error = nullptr) const;

    // The frame cap in use (frames a second), 0 when vsync paces the frames or there is none.
    double FrameCap() const;
    // Frames drawn (the others showed an unchanged picture and were not rasterised again).
    int64_t FramesDrawn() const;
    // Seconds since the backend was made (the frame rate of a run is FramesRun() / this).
    double SecondsRun() const;
    // Why there is no audio output (empty when one is open, or audio was not asked for); the
    // game then runs on the real-time clock, silently.
    const std::string& AudioProblem() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace Quorlin::Platform
