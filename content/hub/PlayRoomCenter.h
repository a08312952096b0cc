#pragma once
// The play room hub: what one play needs across the loading scene, the play room and the result
// screen. It owns the music player and is the only source of the playing time for the rules,
// which read it through IPlayRoomContext.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/fetch/ResourceWrapper.h"
#include "content/music/AudioPlayer.h"
#include "content/records/StageModel.h"
#include "platform/audio/AudioSource.h"
#include "playroom/rules/GameEnums.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Game {

class PlayRoomCenter : public IPlayRoomContext {
public:
    // Made on first use, never destroyed; installs itself as the rules' play room context.
    static PlayRoomCenter& Instance();

    PlayRoomCenter();
    ~PlayRoomCenter() override;
    PlayRoomCenter(const PlayRoomCenter&) = delete;
    PlayRoomCenter& operator=(const PlayRoomCenter&) = delete;

    // Makes `stageModel` current, adds the remote-configured extra blood to it and gives the play
    // a new id. The stage object itself is changed (callers hand in the catalogue's object), but
    // an object gets the extra blood only once: the scene flow and the loader both prepare the
    // same object, and a replayed song must not gain blood with every request.
    void PrepareLoading(std::shared_ptr<Korvo::Game::StageModel> stageModel);
    const std::shared_ptr<Korvo::Game::StageModel>& StageModel() const { return _stageModel; }
    void SetStageModel(std::shared_ptr<Korvo::Game::StageModel> stageModel) { _stageModel = std::move(stageModel); }
    const std::string& RoundID() const { return _roundID; }

    void Prepare(std::shared_ptr<const Korvo::Game::ResourceWrapper> wrapper);
    const std::shared_ptr<const Korvo::Game::ResourceWrapper>& ResourceWrapper() const { return _resourceWrapper; }
    void TryDestroyRoom();

    Korvo::Game::GameSpeed GameSpeed() const { return GameSpeed::x1; }

    // Stops the previous player, makes a new one on `source` (the audio source of the play
    // room's "BGMPlayer" node) prepared with the wrapper's clip, and logs the clip's length.
    void CreatePlayer(std::unique_ptr<Quorlin::Platform::AudioSource> source);
    AudioPlayer* APlayer() const { return _aPlayer.get(); }

    // The result of the last play, copied in and out whole: later changes to either copy do not
    // reach the other.
    void SetResultSummary(const ResultSummary& summary) { _resultSummary = summary; }
    ResultSummary GetResultSummary() const { return _resultSummary; }
    // The stage's achievement as it was when the last play ended, before that play raised it
    // anywhere (absent: the difficulty had not been played); what its new record is measured
    // against (NewRecord::Shows).
    void SetBestBeforePlay(std::optional<Achievement> best) { _bestBeforePlay = best; }
    const std::optional<Achievement>& BestBeforePlay() const { return _bestBeforePlay; }

    // IPlayRoomContext
    float PlayingTime() const override;
    std::string StageSid() const override;
    std::string StageAid() const override;
    int StageHP() const override;
    const BeatmapModel* Beatmap() const override;

    // Parses the text of a remote flag as a 32-bit integer (optional sign, surrounding blanks
    // allowed, nothing else); none for "2.5", "" or out-of-range values.
    static std::optional<int32_t> ParseInt32(std::string_view text);

private:
    std::shared_ptr<Korvo::Game::StageModel> _stageModel;
    std::vector<std::weak_ptr<const Korvo::Game::StageModel>> _extraBloodGiven;
    std::string _roundID;
    ResultSummary _resultSummary;
    std::optional<Achievement> _bestBeforePlay;
    std::shared_ptr<const Korvo::Game::ResourceWrapper> _resourceWrapper;
    std::unique_ptr<AudioPlayer> _aPlayer;
};

} // namespace Korvo::Game
