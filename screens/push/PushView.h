#pragma once
// The popup a push or a deep link opens for one song: cover, title, artist, a difficulty mark
// and two buttons (play, or unlock by an advertisement while the song is locked) and a close
// control. It finds the song in the loaded catalogue, else asks the server for it; what the
// buttons do is the opener's (the push handler's or the main list's), through three callbacks.
//
// The view may be filled before its layout has started: the refresh then waits for the start.
// Its cover is held through a web-cache lease that goes with the view. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/local/StoragedSpritesManager.h"
#include "content/records/AudioModel.h"
#include "content/records/StageModel.h"
#include "platform/core/Task.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Sprite.h"

namespace Korvo::Game {

class PushView : public Quorlin::Platform::Component {
public:
    using ADClickedDelegate = std::function<void(std::shared_ptr<AudioModel>)>;
    using AudioClickedDelegate = std::function<void(std::shared_ptr<AudioModel>)>;
    using StageClickedDelegate = std::function<void(std::shared_ptr<StageModel>)>;

    static constexpr const char* kStageInfoPath = "/quorlin/stage/info";

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> coverImage;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> title;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> artist;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> difficultImage;
    std::shared_ptr<const Quorlin::Platform::Sprite> easySprite;
    std::shared_ptr<const Quorlin::Platform::Sprite> normalSprite;
    std::shared_ptr<const Quorlin::Platform::Sprite> hardSprite;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> adButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> playButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> closeButton;

    std::string Sid;
    std::string Aid;
    std::string OpenUrlStr;
    bool isDebug = false;

    AudioClickedDelegate AudioClickedHandler;
    StageClickedDelegate StageClickedHandler;
    ADClickedDelegate ADClickedHandler;

    // LoadData, then shows the view and logs "push"/"open" with the link.
    void Show();
    // The song from the catalogue (then ReloadUI), else the server lookup, not awaited.
    void LoadData();
    // Awaits StartAsync; a song fills the view, none (or a failure) shows the toast.
    Quorlin::Platform::Task<void> LoadAudioFromServer();
    // The server lookup: GET the stage info of Aid; the answer's "item", or nothing (and
    // _hasError) for missing ids, a failed request or an answer without it.
    Quorlin::Platform::Task<std::optional<AudioModel>> StartAsync();
    // Fills texts, mark, buttons and cover from the song (waits for the start when early).
    void ReloadUI();
    void OnAdButtonClicked();
    void OnPlayButtonClicked();
    void Close();

    // Read access for the opener and tests.
    const std::shared_ptr<AudioModel>& Song() const { return _audioModel; }
    const std::shared_ptr<StageModel>& Stage() const { return _stageModel; }
    bool HasError() const { return _hasError; }
    bool IsStarted() const { return _isStarted; }
    // Server lookups started by this view (tests).
    int ServerLookups() const { return _serverLookups; }

    // Registers the component with the layout loader (once).
    static void Register();

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void TakeSong(std::shared_ptr<AudioModel> song);

    std::shared_ptr<AudioModel> _audioModel;
    std::shared_ptr<StageModel> _stageModel;
    bool _hasError = false;
    bool _isStarted = false;
    bool _NeedLoad = false;
    bool _lookupInFlight = false;
    int _serverLookups = 0;
    StoragedSpritesManager::Texture2DRequest _coverRequest;
    int _adListener = 0;
    int _playListener = 0;
    int _closeListener = 0;
};

} // namespace Korvo::Game
