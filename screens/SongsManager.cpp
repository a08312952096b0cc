/*
 * Loads the song catalogue, joins it with the songs kept on this device and builds the lists the
 * screens read. Fetch runs LoadItems, which has ApplyAnswer check and store the answer, rebuilds
 * the lists in RefreshMainSonglist and then calls a handler. audioModels holds the songs in
 * catalogue order; mainAudioModels is made from it with the recommended song in front. Both share
 * the same song objects, so a result that RefreshStageModel records shows in either. Each rebuild
 * makes a new main list, so one that a screen still holds stays intact.
 */
#include "screens/SongsManager.h"

#include "content/hub/PlayRoomCenter.h"
#include "content/records/NewRecord.h"
#include "content/local/DeviceBests.h"
#include "content/local/MyMusicStore.h"
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "screens/SongRecommendation.h"
#include "services/ExceptionHelper.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"
#include "services/Response.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace Korvo::Game {

using namespace Quorlin::Platform;

namespace {

void Tagged(const std::string& message) {
    Log::Tagged("SongsManager", message);
}

// Reads the songs of "items". An entry that is not a song record is left out (logged), and so is
// a second entry of an id already read: one song shows once, and the progress of a play lands in
// the entry the player sees.
AudioModelList ReadSongs(const nlohmann::json& items) {
    // A wrong container fails the whole load through this exception, while a bad entry inside it
    // costs only that entry.
    if (!items.is_array()) throw std::invalid_argument("\"items\" is not a list");
    AudioModelList songs;
    songs.reserve(items.size());
    std::unordered_set<std::string> seen;
    for (const auto& entry : items) {
        if (!entry.is_object()) {
            Tagged("skipped a catalogue entry that is not an object");
            continue;
        }
        auto song = std::make_shared<AudioModel>();
        try {
            *song = entry.get<AudioModel>();
        } catch (const std::exception& e) {
            Tagged(std::string("skipped a malformed catalogue entry: ") + e.what());
            continue;
        }
        // The first entry of an id wins: ids a, b, a give a, b. Entries without an id cannot be
        // compared and are all kept.
        if (song->aid && !seen.insert(*song->aid).second) {
            Tagged("skipped a second entry of the song " + *song->aid);
            continue;
        }
        songs.push_back(std::move(song));
    }
    return songs;
}

// Filters are less strict than songs: a value that is not a list gives no filters instead of an
// exception, so it cannot fail a load whose songs are good.
std::vector<FilterModel> ReadFilters(const nlohmann::json& filters) {
    std::vector<FilterModel> out;
    if (!filters.is_array()) return out;
    for (const auto& entry : filters) {
        if (!entry.is_object()) continue;
        try {
            out.push_back(entry.get<FilterModel>());
        } catch (const std::exception& e) {
            Tagged(std::string("skipped a malformed filter: ") + e.what());
        }
    }
    return out;
}

} // namespace

SongsManager::SongsManager() = default;

// Clearing first means a new handler replaces the one before it, and an empty handler just removes
// it.
void SongsManager::SetFetchedHandler(Handler handler) {
    FetchedHandler.RemoveAllListeners();
    if (handler) FetchedHandler.AddListener(std::move(handler));
}

void SongsManager::SetFetchedFailureHandler(Handler handler) {
    FetchFailureHandler.RemoveAllListeners();
    if (handler) FetchFailureHandler.AddListener(std::move(handler));
}

void SongsManager::Fetch() {
    if (isLoading) return; // the load in flight reports to whichever handlers are set then
    // The manager is passed as a parameter because a coroutine copies its parameters into its own
    // frame. A capture would live in the temporary lambda, which is gone once this statement ends,
    // while the load is still waiting.
    Spawn([](SongsManager* self) -> Task<void> {
        try {
            co_await self->LoadItems();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // The flags are settled before the handler runs, so a handler that calls Fetch again
            // starts a new load instead of stopping at the isLoading check.
            self->isLoading = false;
            self->HasError = true;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                self->lastFailure = e.what();
            } catch (...) {
                self->lastFailure = "unknown failure";
            }
            Tagged("catalogue load failed: " + self->lastFailure);
            self->FetchFailureHandler.Invoke();
            ExceptionHelper::Handle(error, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        }
    }(this));
}

Task<bool> SongsManager::LoadItems() {
    // A call during a running load gets HasError, which that load has set to false. A load that
    // runs to its end returns true even when the request failed, so the outcome has to be read
    // from HasError.
    if (isLoading) co_return HasError;
    isLoading = true;
    HasError = false;
    lastFailure.clear();

    HttpAwaiter transfer{Korvo::Utility::NetworkHelper::GetRequest(kListPath, std::nullopt)};
    const HttpResponse response = co_await transfer;
    if (!response.Succeeded()) {
        lastFailure = "status " + std::to_string(response.statusCode) + " " + response.errorText;
        Tagged("catalogue request failed: " + lastFailure);
        isLoading = false;
        HasError = true;
        FetchFailureHandler.Invoke();
        co_return true;
    }
    isLoading = false;
    HasError = false;
    // ApplyAnswer may throw; nothing here catches it, and Fetch turns it into a reported failure.
    // The lists are rebuilt before the handler runs, so the handler finds the new songs.
    ApplyAnswer(response.body);
    RefreshMainSonglist();
    FetchedHandler.Invoke();
    co_return true;
}

void SongsManager::ApplyAnswer(const std::string& body) {
    // A server answer is outside input: measured before the recursive parser sees it.
    const nlohmann::json doc = JsonDepth::Parse(body);
    if (doc.is_discarded()) throw std::invalid_argument("the catalogue answer is not JSON, or nested too deeply");
    const auto envelope = doc.get<Korvo::Netwrok::Response<nlohmann::json>>();
    if (envelope.status != 1 || !envelope.data)
        throw std::runtime_error("the catalogue answer reports a failure: " + envelope.errMsg);
    const nlohmann::json& data = *envelope.data;
    if (!data.is_object()) throw std::invalid_argument("the catalogue answer's data is not an object");
    const auto items = data.find("items");
    if (items == data.end()) throw std::invalid_argument("the catalogue answer's data has no \"items\"");

    // Read everything before changing anything, so a malformed answer leaves the catalogue as it was.
    std::optional<AudioModelList> songs;
    std::optional<std::vector<FilterModel>> filters;
    // Null items are a valid answer that keeps the present songs and filters. Filters that are
    // missing or null beside real items also keep the last ones.
    if (!items->is_null()) {
        songs = ReadSongs(*items);
        const auto f = data.find("filters");
        if (f != data.end() && !f->is_null()) filters = ReadFilters(*f);
    }
    if (songs) {
        // This also drops My music's songs from audioModels; the refresh that follows in LoadItems
        // adds them again from the store.
        audioModels = std::move(*songs);
        // The server's records hold only the plays it has verified; this device's own stay.
        DeviceBests::RaiseAll(audioModels);
    }
    if (filters) _lastFilters = std::move(*filters);
    _filtersRead = true;
    // Makes the next JoinMyMusic hand out a new filter list object after each applied answer, even
    // when the filters are equal.
    _filtersChanged = true;
}

// Splits audioModels into catalogue songs and My music's, then appends the latter afresh from the
// store, so it can run on each refresh without piling up songs. Example: with a, b from the server
// and x, y listed, deleting y from the store gives a, b, x.
void SongsManager::JoinMyMusic() {
    // The catalogue's own songs are what audioModels holds apart from My music's (whose ids have
    // their own shape); the store says which of those are still kept.
    AudioModelList server;
    std::unordered_map<std::string, AudioModelRef> listed;
    for (const auto& song : audioModels) {
        if (song->aid && MyMusicStore::IsSongId(*song->aid))
            listed.emplace(*song->aid, song);
        else
            server.push_back(song);
    }
    AudioModelList local;
    if (myMusicRoot) {
        std::unordered_set<std::string> serverAids;
        for (const auto& song : server)
            if (song->aid) serverAids.insert(*song->aid);
        // Songs already listed keep their objects, so what a play recorded on them stays.
        for (AudioModel& model : MyMusicStore(*myMusicRoot).AudioModels()) {
            // On a clash of ids the catalogue's song wins, so an id does not show twice.
            if (!model.aid || serverAids.count(*model.aid)) continue;
            const auto kept = listed.find(*model.aid);
            local.push_back(kept != listed.end() ? kept->second : std::make_shared<AudioModel>(std::move(model)));
        }
    }
    server.insert(server.end(), local.begin(), local.end());
    audioModels = std::move(server);

    // Before the first answer, and with no local songs, there is nothing to filter by, so
    // filterModels stays as it is.
    if (!_filtersRead && local.empty()) return;
    auto list = std::make_shared<std::vector<FilterModel>>();
    list->reserve(_lastFilters.size() + 2);
    list->push_back(FilterModel::AllFilter());
    list->insert(list->end(), _lastFilters.begin(), _lastFilters.end());
    if (!local.empty()) list->push_back(MyMusicStore::Filter());
    // The same filters keep their list object: a screen holding it sees no change.
    auto same = [](const std::vector<FilterModel>& a, const std::vector<FilterModel>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Entries are compared by position, so a new order counts as a change. A difference in
            // a field not named here leaves the old list in place.
            if (a[i].id != b[i].id || a[i]._type != b[i]._type || a[i].title != b[i].title || a[i].tag != b[i].tag ||
                a[i].genre != b[i].genre)
                return false;
        }
        return true;
    };
    if (!_filtersChanged && filterModels && same(*filterModels, *list)) return;
    _filtersChanged = false;
    filterModels = std::move(list);
}

// The All filter returns the main list object itself; another filter gets a new list on each call,
// in the main list's order and with the same song objects. That path needs mainAudioModels to be
// set.
AudioModelListRef SongsManager::GetSonglistBy(const FilterModel& filter) const {
    if (filter.CurrentFilterType() == FilterModel::FilterType::All) return mainAudioModels;
    auto list = std::make_shared<AudioModelList>();
    for (const auto& song : *mainAudioModels)
        if (filter.Matches(*song)) list->push_back(song);
    return list;
}

const std::string& SongsManager::RecommendedSongAid() {
    // An unset value means the store has not been read yet; an empty string means it was read and
    // holds no recommendation, so the store is asked only once.
    if (!recommendedSongAid) {
        auto& store = SettingsStore::Instance();
        recommendedSongAid = store.HasKey(RECOMMENDED_AID_KEY) ? store.GetString(RECOMMENDED_AID_KEY) : std::string();
    }
    return *recommendedSongAid;
}

void SongsManager::SetRecommendedSongAid(const std::string& aid) {
    // The cached value has to change before the refresh, which reads it through RecommendedSongAid
    // to choose the front song.
    recommendedSongAid = aid;
    auto& store = SettingsStore::Instance();
    store.SetString(RECOMMENDED_AID_KEY, aid);
    store.Save();
    RefreshMainSonglist();
}

void SongsManager::RefreshMainSonglist() {
    JoinMyMusic();
    const std::string& recommended = RecommendedSongAid();
    auto list = std::make_shared<AudioModelList>();
    list->reserve(audioModels.size());
    for (const auto& song : audioModels) {
        // Example: a, b, c with b recommended gives b, a, c. An id that is not in the list leaves
        // the order unchanged.
        if (!recommended.empty() && song->aid == recommended)
            list->insert(list->begin(), song);
        else
            list->push_back(song);
    }
    mainAudioModels = std::move(list);
}

AudioModelList SongsManager::RecommendedAudioModels() {
    return RecommendedAudioModelsFor(PlayRoomCenter::Instance().StageModel().get());
}

AudioModelList SongsManager::RecommendedAudioModelsFor(const StageModel* current) {
    if (!current || !current->stage) return {};
    AudioModelList result = SongRecommendation::Suggest(audioModels, *current->stage, SongRecommendation::kMaxSongs);
    // Asking for suggestions has a lasting effect: the first one is saved as the recommended song
    // and moves to the front of the main list. The refresh this causes reassigns audioModels, but
    // result holds its own references to the songs.
    if (!result.empty() && result.front()->aid) SetRecommendedSongAid(*result.front()->aid);
    return result;
}

std::shared_ptr<StageModel> SongsManager::SharedStage(const AudioModelRef& song, BeatmapDifficulty difficulty) {
    if (!song) return nullptr;
    StageModel* stage = song->ChooseStageModelFor(difficulty);
    // Aliasing: owns the song, points at its stage.
    return stage ? std::shared_ptr<StageModel>(song, stage) : nullptr;
}

std::vector<std::shared_ptr<StageModel>> SongsManager::SharedStages(const AudioModelRef& song) {
    std::vector<std::shared_ptr<StageModel>> out;
    if (!song) return out;
    // Missing difficulties are left out, so an index here is not a difficulty: a song with only
    // easy and hard gives two stages, with hard at index 1.
    for (std::optional<StageModel>* stage : {&song->easy, &song->normal, &song->hard})
        if (*stage) out.push_back(std::shared_ptr<StageModel>(song, &**stage));
    return out;
}

void SongsManager::RefreshStageModel(const StageModel& model, const ResultSummary& summary) {
    // A play without progress records nothing, not even its score.
    if (summary.progress <= 0 || !model.stage) return;
    for (const auto& song : audioModels) {
        if (song->aid != model.stage->aid) continue;
        for (std::optional<StageModel>* difficulty : {&song->easy, &song->normal, &song->hard}) {
            if (!*difficulty || !(*difficulty)->stage) continue;
            // The slot is found by the difficulty stored in its stage, not by its name, and the
            // first match ends the search.
            if ((*difficulty)->stage->difficulty != model.stage->difficulty) continue;
            // The best progress and, for the next play's new record, the best score.
            NewRecord::Raise((*difficulty)->achievement, summary);
            return;
        }
    }
}

} // namespace Korvo::Game
