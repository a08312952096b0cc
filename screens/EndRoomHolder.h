#pragma once
// The "EndRoom" scene until the result screen has its own: the last play's summary from the play
// room hub (score, grades, maximum combo) and two buttons, home (the main list) and replay (the
// same stage again through the loading scene, refer "result").
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"

namespace Korvo::Game {

struct ResultSummary;

class EndRoomHolder : public Quorlin::Platform::Component {
public:
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> scoreText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> detailText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> homeButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> replayButton;

    // Registers the component with the layout loader (once).
    static void Register();
    // The summary's lines as shown ("Perfect 3  Great 1 ...", then "Full combo!" when earned).
    static std::string DetailFor(const ResultSummary& summary);

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static void GoHome();
    static void Replay();

    Quorlin::Platform::Event<>::ListenerId _homeListener{};
    Quorlin::Platform::Event<>::ListenerId _replayListener{};
};

} // namespace Korvo::Game
