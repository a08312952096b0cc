/*
 * Finds a pushed song and the stage to start in it. Fetch asks the server for the song record and
 * turns failures into a result value, while the two pickers choose a stage from a song already in
 * hand. Both pickers walk the stages in the order SongsManager gives them and return its shared
 * pointers.
 */
#include "screens/push/PushSongLookup.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "screens/SongsManager.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

P::Task<PushSongLookupResult> PushSongLookup::Fetch(std::string aid, std::string sid) {
    PushSongLookupResult result;
    if (aid.empty() || sid.empty()) {
        result.hasError = true;
        co_return result;
    }
    P::HttpResponse response;
    try {
        P::HttpRequest request = Korvo::Utility::NetworkHelper::GetRequest(
            "/quorlin/stage/info", Korvo::Utility::OrderedStringMap{{"aid", aid}});
        response = co_await HttpAwaiter(std::move(request));
    } catch (const std::exception& e) {
        P::Log::Tagged("PushView", std::string("stage info failed: ") + e.what());
        result.hasError = true;
        co_return result;
    }
    if (response.HasTransportError() || response.statusCode != 200) {
        P::Log::Tagged("PushView",
                       "stage info failed: status " + std::to_string(response.statusCode) + " " + response.errorText);
        result.hasError = true;
        co_return result;
    }
    const auto data = Korvo::Utility::NetworkHelper::DataInResponse<nlohmann::json>(response.body);
    // A 200 answer without usable data leaves hasError false and song empty, so a caller has to
    // test song as well as the flag.
    if (!data) co_return result;
    auto songs = AudioModel::ReadMap(*data);
    if (auto item = songs.find("item"); item != songs.end()) result.song = std::move(item->second);
    co_return result;
}

std::shared_ptr<StageModel> PushSongLookup::StageWithSid(const std::shared_ptr<AudioModel>& song,
                                                         const std::string& sid) {
    // An empty sid is refused early because it would equal a stage whose sid is present but empty;
    // a stage with no sid at all cannot match.
    if (!song || sid.empty()) return nullptr;
    for (auto& stage : SongsManager::SharedStages(song))
        if (stage->stage && stage->stage->sid == sid) return stage;
    return nullptr;
}

std::shared_ptr<StageModel> PushSongLookup::FirstStage(const std::shared_ptr<AudioModel>& song) {
    if (!song) return nullptr;
    // A difficulty without its stage record has nothing to load: it does not count.
    for (auto& stage : SongsManager::SharedStages(song))
        if (stage->stage) return stage;
    return nullptr;
}

} // namespace Korvo::Game
