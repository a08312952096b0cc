#pragma once
// The "MainRoom" scene until the song list has its screen: a card saying the list is coming and
// a button that plays the guide (the tutorial stage) through the loading scene, and the button of
// the settings panel. Like the list it stands for, it starts the background music and takes the
// stored vibration switch when it starts.
#include <memory>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"

namespace Korvo::Game {

class MainRoomHolder : public Quorlin::Platform::Component {
public:
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> guideButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> settingsButton;

    // Registers the component with the layout loader (once).
    static void Register();
    // Opens the guide room with the tutorial stage of the interface's language.
    static void StartGuide();
    // Opens the settings panel as the next main list starts (the window's --settings).
    static void OpenSettingsOnStart(bool open);
    // The guide when it was never shown (checked again when called).
    static void TryShowGuiderRoom();
    // A first-time player is sent into the guide this long after the list opens.
    static constexpr double kGuideDelaySeconds = 0.5;

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Quorlin::Platform::Event<>::ListenerId _listener{};
    Quorlin::Platform::Event<>::ListenerId _settingsListener{};
    // Frame time at which a first-time player is sent into the guide; negative: not to be.
    double _guideDue = -1.0;
};

} // namespace Korvo::Game
