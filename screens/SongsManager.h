#pragma once
// The process-wide owner of the song catalogue: the songs in server order, the main list (the same
// songs with the recommended one first), the filters of the search screen, the songs suggested
// after a play and the best progress of each played difficulty. Main thread only.
//
// Songs are shared objects: `audioModels`, `mainAudioModels` and every filtered list hold the same
// `AudioModel` instances, so an unlock or a new best progress made through one is seen through all.
#include "content/records/AudioModel.h"
#include "content/records/FilterModel.h"
#include "content/records/StageModel.h"
#include "platform/core/Task.h"
#include "platform/engine/Event.h"
#include "playroom/rules/ResultSummary.h"
#include "services/Singletons.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game {

using AudioModelRef = std::shared_ptr<AudioModel>;
using AudioModelList = std::vector<AudioModelRef>;
using AudioModelListRef = std::shared_ptr<AudioModelList>;
using FilterModelListRef = std::shared_ptr<std::vector<FilterModel>>;

class SongsManager : public Korvo::Utility::Singleton<SongsManager> {
public:
    static constexpr const char* RECOMMENDED_AID_KEY = "SongsManager.RECOMMENDED_AID_KEY";
    static constexpr const char* kListPath = "/quorlin/stage/list";

    using Handler = std::function<void()>;

    SongsManager();

    bool isLoading = false;
    bool HasError = false;
    // Why the last load failed, for logs and command-line tools ("" after a success).
    std::string lastFailure;
    // The server's songs in its order, then the songs of My music (oldest first).
    AudioModelList audioModels;
    AudioModelListRef mainAudioModels = std::make_shared<AudioModelList>();
    FilterModelListRef filterModels = std::make_shared<std::vector<FilterModel>>();
    // The folder of My music, whose songs join the catalogue (and its filter the filters, while it
    // holds a song) at every refresh of the main list; none leaves them out. The game sets it.
    std::optional<std::filesystem::path> myMusicRoot;
    // Raised after a successful / a failed load. Set*Handler replaces every listener by one;
    // AddListener/RemoveListener add and remove more.
    Quorlin::Platform::Event<> FetchedHandler;
    Quorlin::Platform::Event<> FetchFailureHandler;

    // Starts a load and returns at once. While a load is in flight it does nothing: no request,
    // no handler; the load in flight calls whichever handlers are set when it completes.
    void Fetch();
    // The load itself. Raises when the answer is not an envelope, reports a failure (no data),
    // has a data that is not an object or lacks "items"; Fetch turns that into a failure.
    Quorlin::Platform::Task<bool> LoadItems();

    void SetFetchedHandler(Handler handler);
    void SetFetchedFailureHandler(Handler handler);

    const AudioModelListRef& MainSongModels() const { return mainAudioModels; }
    const FilterModelListRef& GetFilterModels() const { return filterModels; }
    // The main list narrowed by `filter`; the All filter yields the main list object itself.
    AudioModelListRef GetSonglistBy(const FilterModel& filter) const;

    // The recommended song's id: cached, read once from the stored settings ("" when absent).
    const std::string& RecommendedSongAid();
    // Caches and stores the id, then rebuilds the main list.
    void SetRecommendedSongAid(const std::string& aid);

    // Reads My music again (a song added or removed shows now), then makes a new main list: the
    // catalogue in server order with the recommended song moved to the front.
    void RefreshMainSonglist();

    // Up to 10 songs to suggest after the stage last loaded for play (PlayRoomCenter); the first
    // becomes the recommended song. Empty when there is no current stage.
    AudioModelList RecommendedAudioModels();
    // The same for an explicit current stage (the play room hub's stage, or none).
    AudioModelList RecommendedAudioModelsFor(const StageModel* current);

    // The song's stage of `difficulty` as a shared object that lives inside the song (it keeps the
    // song alive): what the play room is handed, so an achievement raised through it is the
    // catalogue's own. Null when the song has no such stage.
    static std::shared_ptr<StageModel> SharedStage(const AudioModelRef& song, BeatmapDifficulty difficulty);
    // Every present stage of the song (easy, normal, hard), shared the same way.
    static std::vector<std::shared_ptr<StageModel>> SharedStages(const AudioModelRef& song);

    // Raises the best progress and best score of the played difficulty in the shared catalogue
    // entry (after a play whose progress is above 0).
    void RefreshStageModel(const StageModel& model, const ResultSummary& summary);
    // The catalogue's best of the stage as this device knows it (raised by its own plays).
    std::optional<Achievement> KnownAchievement(const StageModel& model) const;

private:
    std::optional<Achievement>* AchievementOf(const StageModel& model) const;
    // Reads the list answer's body into the catalogue; raises as LoadItems describes.
    void ApplyAnswer(const std::string& body);
    // audioModels := the catalogue's songs and My music's; filterModels with the My music filter
    // while it holds a song.
    void JoinMyMusic();

    // A catalogue answer has been read (the filter list then always starts with All).
    bool _filtersRead = false;
    // A catalogue answer was read since the filter list was last made: every load makes a new
    // list object, as before My music joined.
    bool _filtersChanged = false;

    std::optional<std::string> recommendedSongAid;
    // The filters of the last answer that supplied some (without the All filter).
    std::vector<FilterModel> _lastFilters;
};

} // namespace Korvo::Game
