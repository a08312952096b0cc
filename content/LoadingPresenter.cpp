#include "content/LoadingPresenter.h"

#include <memory>

#include "platform/audio/AudioClipLoader.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/WorkerPool.h"

namespace Korvo::Game {

using Quorlin::Platform::AudioClipPtr;
using Quorlin::Platform::MainThreadDispatcher;

Quorlin::Platform::Task<AudioClipPtr> LoadingPresenter::GetAudioClipFromFileAsync(std::string filePath,
                                                                                Progress progress) {
    // The decoder reports progress on the worker thread; game code only ever sees it on the main
    // thread. The dispatcher is fetched here, on the main thread, so the worker cannot become it.
    std::shared_ptr<Progress> onMain;
    if (progress) onMain = std::make_shared<Progress>(std::move(progress));
    MainThreadDispatcher& dispatcher = MainThreadDispatcher::Instance();
    auto load = [path = std::move(filePath), onMain, &dispatcher]() {
        Quorlin::Platform::Mp3Decoder::Progress report;
        if (onMain) {
            report = [onMain, &dispatcher](float value) { dispatcher.Post([onMain, value] { (*onMain)(value); }); };
        }
        return Quorlin::Platform::AudioClipLoader::LoadFromFileUrl(path, report);
    };
    co_return co_await Quorlin::Platform::RunOnWorker(std::move(load));
}

} // namespace Korvo::Game
