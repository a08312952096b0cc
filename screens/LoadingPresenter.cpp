#include "screens/LoadingPresenter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "content/fetch/BeatmapResourceManager.h"
#include "content/fetch/CacheManager.h"
#include "content/fetch/FetchSupport.h"
#include "content/fetch/ResourceWrapper.h"
#include "content/fetch/StageInfoFetcher.h"
#include "content/local/DeviceBests.h"
#include "content/local/MyMusicStore.h"
#include "content/fetch/URIHelper.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "content/hub/TutorialStage.h"
#include "content/music/SoundManager.h"
#include "content/records/NewRecord.h"
#include "platform/audio/AudioClipLoader.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/WorkerPool.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/InputOffset.h"
#include "screens/DialogTool.h"
#include "screens/I18N.h"
#include "services/ExceptionHelper.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using P::AudioClipPtr;
using P::Task;

namespace {
LoadingPresenter::GuideContent PackagedGuide() {
    return {[] { return BeatmapResourceManager::Instance().PrepareBeginnerBPMD(); },
            [] { return BeginnerGuiderHelper::GetBPMAsync(); }};
}
LoadingPresenter::GuideContent& Guide() {
    static LoadingPresenter::GuideContent content = PackagedGuide();
    return content;
}
LoadingPresenter::Progress& ProgressListener() {
    static LoadingPresenter::Progress listener;
    return listener;
}
} // namespace

// What a running load shares with its scene. The load's coroutine holds it, so the coroutine
// never touches the component itself: the scene may be gone by the time a fetch resumes it.
struct LoadingPresenter::LoadState {
    LoadingPresenter* presenter = nullptr; // null once the scene is gone
    // Download progress of the beatmap and the music, fed to the bar once per frame while
    // `feeding` is set.
    float beatmapProgress = 0;
    float musicProgress = 0;
    bool feeding = false;
    bool finished = false;
    std::unique_ptr<StageInfoFetcher> stageInfo;

    void Show(float value) const {
        if (presenter) presenter->UpdateProgress(value);
    }
};

std::shared_ptr<StageModel> LoadingPresenter::loadingStageModel;

void LoadingPresenter::Register() {
    if (!P::ComponentRegistry::IsRegistered("LoadingPresenter"))
        P::ComponentRegistry::Register<LoadingPresenter>("LoadingPresenter");
}

void LoadingPresenter::SetGuideContent(GuideContent content) {
    Guide() = content.prepareMusic && content.beatmap ? std::move(content) : PackagedGuide();
}

void LoadingPresenter::SetProgressListener(Progress listener) { ProgressListener() = std::move(listener); }

void LoadingPresenter::Load(const P::LayoutFields& f) {
    loadingText = f.ComponentValue<P::Text>("loadingText");
    tipText = f.ComponentValue<P::Text>("tipText");
    loadingSlider = f.ComponentValue<P::Slider>("loadingSlider");
    tipImg0 = f.NodeValue("tipImg0");
    tipImg1 = f.NodeValue("tipImg1");
    if (f.Has("loadingFill")) loadingFill = f.NodeValue("loadingFill");
}

void LoadingPresenter::Awake() {
    _state = std::make_shared<LoadState>();
    _state->presenter = this;
    _shownTip = P::Random::Shared().Range(0, 2);
    P::Node* shown = _shownTip == 1 ? tipImg0 : tipImg1;
    P::Node* hidden = _shownTip == 1 ? tipImg1 : tipImg0;
    if (shown) shown->SetActive(true);
    if (hidden) hidden->SetActive(false);
    if (auto* t = tipText.Get()) t->SetText(I18N::Text(_shownTip == 1 ? "guide_single_hold" : "guide_single_hit"));
    SoundManager::Instance().StopBGM();
}

void LoadingPresenter::Start() {
    UpdateProgress(0);
    const auto& stage = PlayRoomCenter::Instance().StageModel();
    if (stage && stage->stage && stage->stage->sid == kTutorialStageSid) {
        UpdateProgress(0.07f);
        StartLoadGuiderRoom();
    } else {
        StartLoadPlayRoom();
    }
}

void LoadingPresenter::Update() {
    LoadState& s = *_state;
    if (!s.feeding || s.beatmapProgress + s.musicProgress >= 2.0f) return;
    try {
        UpdateProgress(0.1f + 0.2f * s.beatmapProgress + 0.6f * s.musicProgress);
    } catch (const std::exception& e) {
        P::Log::Warning(std::string("LoadingPresenter >> progress: ") + e.what());
        UpdateProgress(0.99f);
    }
}

void LoadingPresenter::OnDestroy() {
    LoadState& s = *_state;
    s.presenter = nullptr;
    s.feeding = false;
    if (s.finished) return;
    // Leaving mid-load: stop the network work; the load then fails into the retry dialog.
    if (s.stageInfo) s.stageInfo->Cancel();
    BeatmapResourceManager::Instance().Cancel();
}

void LoadingPresenter::UpdateProgress(float value) {
    const int percent = static_cast<int>(value * 100.0f);
    if (auto* t = loadingText.Get()) t->SetText(I18N::Text("loading") + " " + std::to_string(percent) + "%");
    if (auto* s = loadingSlider.Get()) s->SetValueWithoutNotify(value);
    if (loadingFill) loadingFill->SetAnchors({0, 0}, {std::clamp(value, 0.0f, 1.0f), 1});
    if (ProgressListener()) ProgressListener()(value);
}

void LoadingPresenter::StartLoadPlayRoom() { P::Spawn(RunPlayRoomLoad(_state)); }

void LoadingPresenter::StartLoadGuiderRoom() { P::Spawn(RunGuiderRoomLoad(_state)); }

Task<void> LoadingPresenter::UpdatePlayRoomCenterStageModelAsync(Progress progressAction) {
    // Only the shared state is used past the first suspension: this component may be destroyed
    // while the request runs.
    std::shared_ptr<LoadState> state = _state;
    auto& hub = PlayRoomCenter::Instance();
    if (!hub.StageModel()) co_return;
    state->stageInfo = std::make_unique<StageInfoFetcher>(*hub.StageModel());
    StageInfoFetcher& fetcher = *state->stageInfo;
    std::optional<StageModel> refreshed;
    try {
        auto request = fetcher.StartAsync(std::move(progressAction));
        auto [stage, song] = co_await request;
        refreshed = std::move(stage);
    } catch (...) {
        state->stageInfo.reset();
        throw;
    }
    state->stageInfo.reset();
    // Left while the request ran: whatever came back belongs to a load nobody waits for.
    if (!state->presenter) throw P::OperationCanceled();
    if (!refreshed) co_return;
    // What this device played and the server has not verified yet still counts here.
    if (refreshed->stage && refreshed->stage->sid)
        NewRecord::Raise(refreshed->achievement, DeviceBests::Of(*refreshed->stage->sid));
    hub.SetStageModel(std::make_shared<StageModel>(std::move(*refreshed)));
}

Task<void> LoadingPresenter::RunPlayRoomLoad(std::shared_ptr<LoadState> state) {
    auto& hub = PlayRoomCenter::Instance();
    loadingStageModel = hub.StageModel();
    std::exception_ptr failure;
    try {
        state->Show(0.07f);
        if (!loadingStageModel) throw std::runtime_error("no stage to load");
        // Tasks and sinks are named before they are awaited: g++ 12 destroys some temporaries of
        // a co_await expression twice, which for a captured shared_ptr means a double release.
        // A song of My music has no server record to refresh: it plays offline.
        if (state->presenter && !MyMusicStore::IsStoreStage(*loadingStageModel)) {
            Progress refreshProgress = [state](float p) { state->Show(std::min(p * 0.1f, 0.07f)); };
            Task<void> refresh = state->presenter->UpdatePlayRoomCenterStageModelAsync(std::move(refreshProgress));
            co_await refresh;
        }
        if (!state->presenter) throw P::OperationCanceled();
        std::shared_ptr<StageModel> stage = hub.StageModel();
        if (!stage) throw std::runtime_error("the stage was dropped during the load");

        state->feeding = true;
        FetchProgress onBeatmap = [state](float b) { state->beatmapProgress = b; };
        FetchProgress onMusic = [state](float m) { state->musicProgress = m; };
        auto fetch = BeatmapResourceManager::Instance().FetchAsync(*stage, std::move(onBeatmap), std::move(onMusic));
        auto fetched = co_await fetch;
        // The feed ends with the fetch: a progress value posted just before the fetch finished
        // must not pull the bar back below 91 %.
        state->feeding = false;
        if (!state->presenter) throw P::OperationCanceled();
        auto& [beatmap, musicPath] = fetched;
        if (!beatmap) throw std::runtime_error("the beatmap could not be loaded");
        if (!musicPath) throw std::runtime_error("the music could not be loaded");
        state->Show(0.91f);

        auto clipLoad = GetAudioClipFromFileAsync(*musicPath);
        AudioClipPtr clip;
        std::exception_ptr decodeFailure;
        try {
            clip = co_await clipLoad;
        } catch (...) {
            decodeFailure = std::current_exception();
        }
        if (decodeFailure) {
            // The cached music would fail every retry the same way: drop it, so a retry
            // downloads it again.
            const auto& music = stage->stage->beatmapData;
            if (music && music->md5 && music->url)
                CacheManager::Delete(*music->md5, URIHelper::GetExtensionWithoutDot(*music->url));
            std::rethrow_exception(decodeFailure);
        }
        if (!state->presenter) throw P::OperationCanceled();
        SoundManager::Instance().SaveLatestSongFilePath(*musicPath);
        hub.SetStageModel(stage);
        state->Show(0.99f);
        beatmap->NumberActions();
        state->finished = true;
        LoadPlayRoomScene(std::move(beatmap), hub.StageModel(), std::move(clip));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    state->feeding = false;
    state->finished = true;
    ShowException(failure, loadingStageModel);
}

Task<void> LoadingPresenter::RunGuiderRoomLoad(std::shared_ptr<LoadState> state) {
    auto& hub = PlayRoomCenter::Instance();
    loadingStageModel = hub.StageModel();
    std::shared_ptr<StageModel> stage = loadingStageModel;
    std::exception_ptr failure;
    try {
        const GuideContent guide = Guide();
        auto prepare = guide.prepareMusic();
        std::optional<std::string> musicPath = co_await prepare;
        if (!musicPath) throw std::runtime_error("the tutorial music could not be prepared");
        auto clipLoad = GetAudioClipFromFileAsync(*musicPath);
        AudioClipPtr clip = co_await clipLoad;
        if (!state->presenter) throw P::OperationCanceled();
        auto read = guide.beatmap();
        std::optional<BeatmapModel> beatmap = co_await read;
        if (!beatmap) throw std::runtime_error("the tutorial beatmap could not be read");
        hub.SetStageModel(stage);
        state->Show(0.99f);
        state->finished = true;
        LoadPlayRoomScene(std::move(beatmap), stage, std::move(clip));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    state->finished = true;
    ShowException(failure, loadingStageModel);
}

Task<AudioClipPtr> LoadingPresenter::GetAudioClipFromFileAsync(std::string filePath, Progress progress) {
    // The decoder reports progress on the worker thread; game code only ever sees it on the main
    // thread. The dispatcher is fetched here, on the main thread, so the worker cannot become it.
    std::shared_ptr<Progress> onMain;
    if (progress) onMain = std::make_shared<Progress>(std::move(progress));
    P::MainThreadDispatcher& dispatcher = P::MainThreadDispatcher::Instance();
    auto load = [path = std::move(filePath), onMain, &dispatcher]() {
        P::Mp3Decoder::Progress report;
        if (onMain) {
            report = [onMain, &dispatcher](float value) { dispatcher.Post([onMain, value] { (*onMain)(value); }); };
        }
        return P::AudioClipLoader::LoadFromFileUrl(path, report);
    };
    auto decode = P::RunOnWorker(std::move(load));
    co_return co_await decode;
}

void LoadingPresenter::LoadPlayRoomScene(std::optional<BeatmapModel> beatmap, std::shared_ptr<StageModel> stageModel,
                                         AudioClipPtr clip) {
    auto& hub = PlayRoomCenter::Instance();
    hub.PrepareLoading(stageModel);
    hub.SetInputOffsetMs(static_cast<float>(
        Korvo::Game::ClampOffsetMs(P::SettingsStore::Instance().GetInt(Korvo::Game::kInputOffsetSetting, 0))));
    hub.SetShowsHitErrorBar(P::SettingsStore::Instance().GetInt(Korvo::Game::kHitErrorBarSetting, 0) == 1);
    hub.Prepare(std::make_shared<ResourceWrapper>(std::move(beatmap), std::move(clip)));
    auto operation = P::SceneManager::Instance().LoadSceneAsync(SceneHelper::kPlayRoom);
    // A play room that cannot be opened would leave the player on a finished loading screen.
    operation->OnCompleted([stageModel](P::AsyncOperation& op) {
        if (op.Error().empty()) return;
        ShowException(std::make_exception_ptr(std::runtime_error("cannot open the play room: " + op.Error())),
                      stageModel);
    });
}

void LoadingPresenter::ShowException(std::exception_ptr e, std::shared_ptr<StageModel> stageModel) {
    ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    BaseDialog* dialog = DialogTool::Instance()->CreateErrorDialog(
        I18N::Text("loading_fail_retry_later"), I18N::Text("tips"), I18N::Text("retry"),
        [stageModel](BaseDialog* d) {
            Tracker::Send("loading", "load", "click_retry_dialog_retry");
            d->DismissWithOKSE();
            if (!stageModel) return;
            try {
                SceneHelper::ShowPlayRoom(stageModel, SceneHelper::PlayRoomRefer);
            } catch (const std::exception& error) {
                ExceptionHelper::Handle(error, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
            }
        },
        std::nullopt,
        [](BaseDialog* d) {
            Tracker::Send("loading", "load", "click_retry_dialog_cancel");
            d->DismissWithOKSE();
        });
    if (dialog) {
        dialog->Show();
        dialog->KeepAcrossScenes();
    }
    SceneHelper::ShowMainList();
}

} // namespace Korvo::Game
