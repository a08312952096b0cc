#pragma once
// The loading scene ("Loading"): shows a progress bar and a random hint while it refreshes the
// chosen stage from the server, fetches and decrypts its beatmap and music, turns the music into
// a clip and opens the play room with all of it in the play room hub. The tutorial stage is
// loaded from built-in content instead. A failed load goes back to the main list with a retry
// dialog over it.
//
// The load outlives nothing: leaving the scene while it runs cancels the stage refresh and both
// downloads, and the load then ends in the retry dialog like any other failure.
//
// Main thread only.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/records/StageModel.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Task.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

class LoadingPresenter : public Quorlin::Platform::Component {
public:
    using Progress = std::function<void(float)>;

    // Where the tutorial's built-in content comes from: the music written to the temporary music
    // file (yielding its "file://" address, or none) and the tutorial beatmap for the current
    // language (none when it cannot be read). By default the packaged tutorial
    // (BeatmapResourceManager::PrepareBeginnerBPMD, BeginnerGuiderHelper::GetBPMAsync); tests
    // and tools may put their own in.
    struct GuideContent {
        std::function<Quorlin::Platform::Task<std::optional<std::string>>()> prepareMusic;
        std::function<Quorlin::Platform::Task<std::optional<BeatmapModel>>()> beatmap;
    };

    // Layout fields.
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> loadingText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> tipText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Slider> loadingSlider;
    // The two hint pictures (nodes of this scene, gone with it).
    Quorlin::Platform::Node* tipImg0 = nullptr;
    Quorlin::Platform::Node* tipImg1 = nullptr;
    // Optional: the bar's fill, stretched from the left edge to the slider's value.
    Quorlin::Platform::Node* loadingFill = nullptr;

    // The stage whose load is running, kept for the retry dialog.
    static std::shared_ptr<StageModel> loadingStageModel;

    // Registers the component with the layout loader (once).
    static void Register();
    // An empty content (either member empty) restores the packaged tutorial.
    static void SetGuideContent(GuideContent content);
    // Called with every value UpdateProgress shows, in order (the headless runner reports them;
    // tests read them). Empty: nobody listens.
    static void SetProgressListener(Progress listener);

    // "loading" + " " + the whole percent + "%", and the slider at `value`.
    void UpdateProgress(float value);
    void StartLoadPlayRoom();
    void StartLoadGuiderRoom();
    // Refreshes the hub's stage from the server; each progress value p of the request reaches
    // `progressAction`. A refresh that yields nothing keeps the stage as it was.
    Quorlin::Platform::Task<void> UpdatePlayRoomCenterStageModelAsync(Progress progressAction);

    // Loads the MPEG audio file at `filePath` (a "file://" address) into a clip on a worker
    // thread. `progress` gets values in [0, 1] on the main thread. Failures (not MP3, truncated,
    // empty, too large, a bad address) throw to the awaiter.
    static Quorlin::Platform::Task<Quorlin::Platform::AudioClipPtr> GetAudioClipFromFileAsync(std::string filePath,
                                                                                             Progress progress = {});
    // Hands the stage, beatmap and clip to the hub and opens the play room in place of this scene.
    static void LoadPlayRoomScene(std::optional<BeatmapModel> beatmap, std::shared_ptr<StageModel> stageModel,
                                  Quorlin::Platform::AudioClipPtr clip);
    // Reports `e`, shows the retry dialog (kept across the scene change) and opens the main list.
    static void ShowException(std::exception_ptr e, std::shared_ptr<StageModel> stageModel);

    // The scene's random pick: 1 shows tipImg0 with "guide_single_hold", 0 shows tipImg1 with
    // "guide_single_hit".
    int ShownTip() const { return _shownTip; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct LoadState;
    static Quorlin::Platform::Task<void> RunPlayRoomLoad(std::shared_ptr<LoadState> state);
    static Quorlin::Platform::Task<void> RunGuiderRoomLoad(std::shared_ptr<LoadState> state);

    std::shared_ptr<LoadState> _state;
    int _shownTip = 0;
};

} // namespace Korvo::Game
