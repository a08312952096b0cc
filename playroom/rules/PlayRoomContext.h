#pragma once
// What the play rules and the lane geometry read of the play room hub: the playing time and the
// stage being played. The hub (in content/, above this library) installs itself as the current
// context; tests install a small context of their own. Keeping this seam here keeps the library
// graph free of cycles: the rules never include the hub.
#include <string>

#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

class IPlayRoomContext {
public:
    virtual ~IPlayRoomContext() = default;

    // The music player's playing time in milliseconds, 0 when no player exists; frozen while the
    // music is paused.
    virtual float PlayingTime() const = 0;

    // The stage being played: its song id, album id and blood ("hp", extra blood included).
    virtual std::string StageSid() const = 0;
    virtual std::string StageAid() const = 0;
    virtual int StageHP() const = 0;

    // The beatmap loaded for the play, or null when none is loaded. The timeline copies what it
    // needs, so the pointer only has to stay valid during GameStageDataProvider::Refresh().
    virtual const BeatmapModel* Beatmap() const { return nullptr; }
};

class PlayRoomContext {
public:
    // The installed context, or null when none is installed (the rules then read time 0 and an
    // empty stage).
    static IPlayRoomContext* Current();
    static void Install(IPlayRoomContext* context);

    // Convenience readers with the defaults used when nothing is installed.
    static float PlayingTime();
};

// A settable context for tools and tests that run the rules without the hub.
class FixedPlayRoomContext : public IPlayRoomContext {
public:
    float playingTime = 0.0f;
    std::string sid;
    std::string aid;
    int hp = 0;
    const BeatmapModel* beatmap = nullptr;

    float PlayingTime() const override { return playingTime; }
    std::string StageSid() const override { return sid; }
    std::string StageAid() const override { return aid; }
    int StageHP() const override { return hp; }
    const BeatmapModel* Beatmap() const override { return beatmap; }
};

// Installs a context for a scope and restores the previous one after.
class ScopedPlayRoomContext {
public:
    explicit ScopedPlayRoomContext(IPlayRoomContext* context) : _previous(PlayRoomContext::Current()) {
        PlayRoomContext::Install(context);
    }
    ~ScopedPlayRoomContext() { PlayRoomContext::Install(_previous); }
    ScopedPlayRoomContext(const ScopedPlayRoomContext&) = delete;
    ScopedPlayRoomContext& operator=(const ScopedPlayRoomContext&) = delete;

private:
    IPlayRoomContext* _previous;
};

} // namespace Korvo::Game
