/*
 * Asks the server for a song by its id and picks out the difficulty that matches the stage held
 * here. StartAsync replaces the stored stage on a match and returns it together with the whole
 * song record. The error flag covers a missing song id and failed requests only, so callers must
 * also check whether the result is empty.
 */
#include "content/fetch/StageInfoFetcher.h"

#include "platform/core/Log.h"
#include "services/NetworkHelper.h"

#include <nlohmann/json.hpp>

namespace Korvo::Game {

using namespace Quorlin::Platform;

StageInfoFetcher::StageInfoFetcher(StageModel model_) : model(std::move(model_)) {}

Task<StageInfoFetcher::Result> StageInfoFetcher::StartAsync(FetchProgress progress) {
    // Cleared on each start, so the flag describes the latest run.
    hasError = false;
    const std::optional<std::string> aid = model.stage ? model.stage->aid : std::nullopt;
    if (!aid) {
        hasError = true;
        co_return Result{};
    }
    HttpRequest request = Korvo::Utility::NetworkHelper::GetRequest("/quorlin/stage/info",
                                                                    Korvo::Utility::OrderedStringMap{{"aid", *aid}});
    request.cancellation = cts;
    request.onDownloadProgress = ProgressOnMainThread(std::move(progress));
    HttpAwaiter transfer{std::move(request)};
    HttpResponse response = co_await transfer;
    if (!response.Succeeded()) {
        Log::Tagged("StageInfoFetcher", "stage info failed: status " + std::to_string(response.statusCode) + " " +
                                            response.errorText);
        hasError = true;
        co_return Result{};
    }

    std::optional<nlohmann::json> data = Korvo::Utility::NetworkHelper::DataInResponse<nlohmann::json>(response.body);
    if (!data) co_return Result{};
    std::map<std::string, AudioModel> songs = AudioModel::ReadMap(*data);
    auto item = songs.find("item");
    if (item == songs.end()) co_return Result{};

    const std::optional<std::string> sid = model.stage ? model.stage->sid : std::nullopt;
    // Pointers keep the loop from copying three stage records; only the matching one is copied,
    // into the member.
    for (const std::optional<StageModel>* candidate : {&item->second.easy, &item->second.normal, &item->second.hard}) {
        if (*candidate && (*candidate)->stage && (*candidate)->stage->sid == sid) {
            model = **candidate;
            break;
        }
    }
    // When no difficulty has the same sid, the stage returned is the one already held, paired with
    // the fresh song.
    co_return Result{model, item->second};
}

} // namespace Korvo::Game
