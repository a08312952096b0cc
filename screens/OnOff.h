#pragma once
// A sliding switch: a knob that glides between its "off" place (where the layout put it) and its
// "on" place (the child "moveTo"). A tap flips the switch and tells the handler at once; the
// knob then slides, and taps while it slides are ignored.
#include <functional>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Graphic.h"

namespace Korvo::Game {

class OnOff : public Quorlin::Platform::Component {
public:
    using ChangedHandler = std::function<void(OnOff*)>;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> img;
    bool isOpen = false;
    // The track, tinted by the state (optional).
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> track;
    Quorlin::Platform::Color onColor{1, 1, 1, 1};
    Quorlin::Platform::Color offColor{1, 1, 1, 1};

    void SetChangedHandler(ChangedHandler handler) { _changedHandler = std::move(handler); }
    // Sets the state without telling the handler; the knob jumps to its end.
    void SetOpen(bool open);
    void Click();
    bool IsMoving() const { return _isMove; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void TakeEnds();
    void PlaceKnob();
    Quorlin::Platform::Node* Knob() const;

    Quorlin::Platform::Vec3 _targetA{};
    Quorlin::Platform::Vec3 _targetB{};
    Quorlin::Platform::Vec3 _target{};
    bool _isMove = false;
    float _tim = 0;
    ChangedHandler _changedHandler;
    bool _started = false;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> _button;
    Quorlin::Platform::Event<>::ListenerId _listener{};
};

} // namespace Korvo::Game
