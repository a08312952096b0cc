#pragma once
// Refreshes one stage's metadata from the server before a play: GET "/quorlin/stage/info" with
// the song's "aid", and the stage of the same "sid" from the fresh song record.
#include "content/records/AudioModel.h"
#include "content/fetch/FetchSupport.h"
#include "content/records/StageModel.h"
#include "platform/core/Task.h"
#include "platform/net/HttpCancellation.h"

#include <optional>
#include <utility>

namespace Korvo::Game {

class StageInfoFetcher {
public:
    using Result = std::pair<std::optional<StageModel>, std::optional<AudioModel>>;

    explicit StageInfoFetcher(StageModel model);

    StageModel model;
    Quorlin::Platform::HttpCancellation cts;
    bool hasError = false;

    // (the refreshed stage, the song) when the answer has an "item"; (none, none) otherwise, with
    // `hasError` set for a stage without "aid", an HTTP error status or a transport failure. An
    // envelope that cannot be read, or that reports a failure, yields (none, none) as well.
    // Main thread; this object must outlive the task.
    Quorlin::Platform::Task<Result> StartAsync(FetchProgress progress = {});
    void Cancel() { cts.Cancel(); }
};

} // namespace Korvo::Game
