#pragma once
// The "Splash" scene's presenter. Created: 60 frames per second, push messaging, crash reporting
// and remote configuration are initialised (each once per process). Started: the vibration
// default task when "shake" was never stored, the scene counts, and the start-up sequence; the
// main list it loads activates once the load waits at 0.9 and the splash has been up 0.75 s.
// A failed start-up shows the retry panel, whose confirm runs the whole sequence again.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/SceneManager.h"

namespace Korvo::Game {
class BaseDialog;
}

namespace Quorlin::App {

class SplashPresenter : public Platform::Component {
public:
    // The splash stays up at least this long, however fast the main list loads.
    static constexpr float kMinimumSeconds = 0.75f;
    static constexpr float kHeldBackProgress = 0.9f;

    static void Register();

    // The retry panel while it is up (null otherwise).
    Korvo::Game::BaseDialog* RetryPanel() const { return _retryPanel; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartGame();
    void ShowRetryPanel(std::exception_ptr e);

    std::shared_ptr<Platform::AsyncOperation> _load;
    float _loadStart = 0;
    Korvo::Game::BaseDialog* _retryPanel = nullptr;
    // Shared with the start-up task: false once the splash is gone, so a sequence that ends
    // after the scene changed touches nothing of it.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Quorlin::App
