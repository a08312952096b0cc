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

    // The player's input offset in milliseconds (positive: the player presses late, so presses are
    // judged this much earlier). Fixed for the whole play, so a replay that carries it judges the
    // same.
    virtual float InputOffsetMs() const { return 0.0f; }
};

class PlayRoomContext {
public:
    // The installed context, or null when none is installed (the rules then read time 0 and an
    // empty stage).
    static IPlayRoomContext* Current();
    static void Install(IPlayRoomContext* context);

    // Convenience readers with the defaults used when nothing is installed.
    static float PlayingTime();
    // The playing time the judge compares cells against: the playing time less the input offset.
    static float JudgedTime();
};

// A settable context for tools and tests that run the rules without the hub.
class FixedPlayRoomContext : public IPlayRoomContext {
public:
    float playingTime = 0.0f;
    std::string sid;
    std::string aid;
    int hp = 0;
    const BeatmapModel* beatmap = nullptr;
    float inputOffsetMs = 0.0f;

    float PlayingTime() const override { return playingTime; }
    float InputOffsetMs() const override { return inputOffsetMs; }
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
