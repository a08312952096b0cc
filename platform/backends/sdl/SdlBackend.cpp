#include "platform/backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/backends/sdl/DrawList.h"
#include "platform/backends/sdl/FramePacer.h"
#include "platform/backends/sdl/RedrawGate.h"
#include "platform/backends/sdl/SdlAudioDevice.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/backends/sdl/SdlRenderer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/core/TimerService.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"

namespace Quorlin::Platform {

using Clock = std::chrono::steady_clock;

namespace {

// The smallest window that still shows the portrait canvas legibly (a quarter of it).
constexpr int kMinWindowWidth = 270;
constexpr int kMinWindowHeight = 480;

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Without a display server and without a driver chosen on purpose (the dummy driver of tests and
// screenshots), SDL may still pick a driver that shows nothing anywhere; the game would then run
// invisibly until killed.
bool DisplayAvailable() {
    return EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

} // namespace

struct SdlBackend::Impl {
    Options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    bool ttf = false;
    std::unique_ptr<SdlRenderer> renderer;
    SdlInput input;
    DrawListBuilder drawList;
    std::unique_ptr<SdlAudioDevice> audio;
    std::unique_ptr<NullAudioDevice> nullAudio;
    Clock::time_point start = Clock::now();
    Clock::time_point lastFrame;
    int64_t frames = 0;
    bool quit = false;
    bool fullscreen = false;
    bool readout = false;
    std::deque<double> work;     // ms per frame, recent frames
    std::deque<double> interval; // ms between frames, recent frames
    FramePacer pacer;
    RedrawGate redraw;
    int64_t drawn = 0;
    int outputWidth = 0, outputHeight = 0;
    std::string audioProblem;
    int sceneHandler = 0;

    ~Impl() {
        if (sceneHandler != 0) SceneManager::Instance().RemoveActiveSceneChangedHandler(sceneHandler);
        if (nullAudio) nullAudio->Stop();
        if (audio) audio->Stop();
        renderer.reset();
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    void SyncWindowSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        input.SetWindowSize(w, h);
        renderer->UpdateViewport();
        SDL_GetRendererOutputSize(sdlRenderer, &outputWidth, &outputHeight);
        redraw.Invalidate();
    }

    // A size change does not always come as an event (a fullscreen switch without a window
    // manager, a change that lands after SDL_SetWindowFullscreen returned): the output size is
    // compared every frame, so the viewport and the touch mapping never go stale.
    void CheckOutputSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(sdlRenderer, &w, &h) != 0) return;
        if (w != outputWidth || h != outputHeight) SyncWindowSize();
    }

    void Poll() {
        // The input method opens only while a text field has focus.
        input.SyncTextInput();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = true;
                continue;
            }
            // While a screen captures a key, the window's own keys are keys like any other.
            const bool capturing = KeyInput::Instance().Capturing();
            if (!capturing && e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
                SdlInput::NoteKeyName(e.key.keysym.sym);
                ToggleFullscreen();
                continue;
            }
            if (!capturing && e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) {
                SdlInput::NoteKeyName(e.key.keysym.sym);
                readout = !readout;
                continue;
            }
            input.HandleEvent(e);
            if (e.type == SDL_WINDOWEVENT) {
                // Exposed, shown, restored, resized: the picture has to be drawn again.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    SyncWindowSize();
                else
                    redraw.Invalidate();
            }
        }
    }

    void ToggleFullscreen() {
        fullscreen = !fullscreen;
        if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Warning(std::string("SdlBackend >> fullscreen switch failed: ") + SDL_GetError());
            fullscreen = !fullscreen;
        }
        // Let the switch land, then take the size the window really has now.
        SDL_PumpEvents();
        SyncWindowSize();
    }

    static void Push(std::deque<double>& d, double v) {
        d.push_back(v);
        if (d.size() > 240) d.pop_front();
    }

    static double Percentile(const std::deque<double>& d, double p) {
        if (d.empty()) return 0.0;
        std::vector<double> v(d.begin(), d.end());
        std::sort(v.begin(), v.end());
        const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
        return v[i];
    }
};

SdlBackend::SdlBackend() : SdlBackend(Options{}) {}

SdlBackend::SdlBackend(const Options& options) : _impl(std::make_unique<Impl>()) {
    Impl& m = *_impl;
    m.options = options;
    if (!DisplayAvailable()) throw NoDisplayError();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Warning(std::string("SdlBackend >> SDL video: ") + SDL_GetError());
        throw NoDisplayError();
    }
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
    m.ttf = true;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height), flags);
    if (!m.window) throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(m.window, kMinWindowWidth, kMinWindowHeight);

    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!options.softwareRenderer) m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!m.sdlRenderer) m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.sdlRenderer) throw std::runtime_error(std::string("SDL renderer: ") + SDL_GetError());
    m.renderer = std::make_unique<SdlRenderer>(m.sdlRenderer);
    m.SyncWindowSize();

    // Vsync paces a hardware renderer that has it; everything else sleeps to the cap.
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(m.sdlRenderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    const bool vsynced = !software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (options.frameCap >= 0 && !vsynced) {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(m.window);
        const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        m.pacer = FramePacer(options.frameCap > 0 ? options.frameCap : FramePacer::CapFor(hz));
    }

    // The engine's world is the canvas, not the window.
    auto& touch = TouchInput::Instance();
    touch.SetScreenSize({CanvasViewport::kCanvasWidth, CanvasViewport::kCanvasHeight});
    touch.SetCutOuts({});
    touch.SetSafeArea({0, 0, CanvasViewport::kCanvasWidth, CanvasViewport::kCanvasHeight});

    SettingsStore& settings = options.settings ? *options.settings : SettingsStore::Instance();
    m.input.LoadKeys(settings);
    // Keys rebound in a settings screen apply from the next scene on (the play room opens as a
    // scene of its own), without a restart.
    m.sceneHandler = SceneManager::Instance().AddActiveSceneChangedHandler(
        [&m, store = &settings](const std::string&, const std::string&) { m.input.LoadKeys(*store); });

    MainThreadDispatcher::Instance().SetMainThread();
    TimerService::SetCurrent(nullptr); // the real timer thread
    Time::Reset();
    Time::SetFrame(0, 0.0f, 0.0f);
    if (options.audio) {
        m.audio = std::make_unique<SdlAudioDevice>(AudioMixer::Default());
        m.audio->SetOutputOffsetMs(settings.GetInt(SdlAudioDevice::kOffsetSetting, 0));
        m.audio->Start();
        if (!m.audio->IsStarted()) {
            m.audioProblem = m.audio->Problem();
            SdlAudioDevice* dev = m.audio.get();
            m.nullAudio = std::make_unique<NullAudioDevice>(AudioMixer::Default(), [dev] { return dev->FallbackSeconds(); });
            m.nullAudio->Start();
        }
        m.audio->InstallClock();
    } else {
        const auto start = m.start;
        Time::SetAudioTimeSource([start] { return std::chrono::duration<double>(Clock::now() - start).count(); });
    }
    Engine::Instance().Attach();
    m.start = Clock::now();
    m.lastFrame = m.start;
}

SdlBackend::~SdlBackend() {
    _impl.reset();
    Time::Reset();
}

bool SdlBackend::RunFrame() {
    Impl& m = *_impl;
    const auto begin = Clock::now();
    m.Poll();
    if (m.quit) {
        Engine::Instance().SendApplicationQuit();
        return false;
    }
    const int64_t n = m.frames++;
    const float now = std::chrono::duration<float>(begin - m.start).count();
    const float delta = n == 0 ? 0.0f : std::chrono::duration<float>(begin - m.lastFrame).count();
    if (n > 0) Impl::Push(m.interval, std::chrono::duration<double, std::milli>(begin - m.lastFrame).count());
    m.lastFrame = begin;
    Time::SetFrame(n, now, delta);
    FrameLoop::Instance().RunFrame();

    m.CheckOutputSize();
    std::vector<DrawCommand> list = m.drawList.Build();
    // The readout changes every frame, and is drawn over the list.
    if (m.readout) m.redraw.Invalidate();
    const bool draw = m.redraw.NeedsDraw(list);
    if (draw) {
        m.renderer->Draw(list);
        // Renderers batch their commands; flushing makes the drawing part of the measured work
        // instead of hiding it in the vsync wait of Present.
        SDL_RenderFlush(m.sdlRenderer);
    }
    const double workMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    Impl::Push(m.work, workMs);
    if (draw) {
        if (m.readout) {
            char line[96];
            std::snprintf(line, sizeof line, "%.1f ms/frame  work %.2f ms (p99 %.2f)",
                          Impl::Percentile(m.interval, 0.5), Impl::Percentile(m.work, 0.5),
                          Impl::Percentile(m.work, 0.99));
            m.renderer->DrawOverlayText(line, 8, 6);
        }
        SDL_RenderPresent(m.sdlRenderer);
        ++m.drawn;
    }
    // The rest of the frame's interval goes back to the system.
    const double doneAt = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    const double sleep = m.pacer.SleepAfterFrame(doneAt);
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    return true;
}

int64_t SdlBackend::Run(int64_t maxFrames) {
    int64_t count = 0;
    while ((maxFrames < 0 || count < maxFrames) && RunFrame()) ++count;
    return count;
}

void SdlBackend::RequestQuit() { _impl->quit = true; }
bool SdlBackend::PushFileDrop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = _impl->window ? SDL_GetWindowID(_impl->window) : 0;
    // The event owns a copy made by SDL's allocator: the handler frees it as it frees a real drop.
    e.drop.file = SDL_strdup(path.c_str());
    if (!e.drop.file) return false;
    if (SDL_PushEvent(&e) == 1) return true;
    SDL_free(e.drop.file);
    return false;
}
bool SdlBackend::QuitRequested() const { return _impl->quit; }
void SdlBackend::SetLaneKeyPositions(const std::array<Vec2, 4>& positions) { _impl->input.SetLaneKeyPositions(positions); }
void SdlBackend::ToggleFullscreen() { _impl->ToggleFullscreen(); }
bool SdlBackend::Fullscreen() const { return _impl->fullscreen; }
void SdlBackend::ToggleFrameTimeReadout() { _impl->readout = !_impl->readout; }
bool SdlBackend::FrameTimeReadoutShown() const { return _impl->readout; }
int64_t SdlBackend::FramesRun() const { return _impl->frames; }
double SdlBackend::MedianFrameWorkMs() const { return Impl::Percentile(_impl->work, 0.5); }
double SdlBackend::P99FrameWorkMs() const { return Impl::Percentile(_impl->work, 0.99); }

bool SdlBackend::SaveScreenshot(const std::filesystem::path& file, std::string* error) const {
    auto fail = [&](const std::string& why) {
        Log::Warning("SdlBackend >> screenshot failed: " + why);
        if (error) *error = why;
        return false;
    };
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_impl->sdlRenderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return fail(std::string("no picture to save: ") + SDL_GetError());
    // SDL_image's own message for an unwritable file is only "Couldn't open"; the system's
    // reason is what a player can act on.
    errno = 0;
    std::FILE* probe = std::fopen(file.string().c_str(), "wb");
    if (probe == nullptr) return fail(file.string() + ": " + std::strerror(errno));
    std::fclose(probe);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(SDL_GetError());
    const bool read =
        SDL_RenderReadPixels(_impl->sdlRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    const bool ok = read && IMG_SavePNG(s, file.string().c_str()) == 0;
    const std::string why = ok ? std::string() : SDL_GetError();
    SDL_FreeSurface(s);
    if (!ok) return fail(file.string() + ": " + why);
    return true;
}

double SdlBackend::FrameCap() const {
    return _impl->pacer.Rate();
}
int64_t SdlBackend::FramesDrawn() const {
    return _impl->drawn;
}
double SdlBackend::SecondsRun() const {
    return _impl->frames == 0 ? 0.0 : std::chrono::duration<double>(Clock::now() - _impl->start).count();
}
const std::string& SdlBackend::AudioProblem() const {
    return _impl->audioProblem;
}

} // namespace Quorlin::Platform
