#pragma once
// Spins its node: an endless linear turn by rotateVector3 (relative, so a turn may go beyond
// 360 degrees) over `duration`, restarting each loop. Starts by itself when autoPlay is set;
// Play and Pause control it; it stops with the node.
#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Tween.h"

namespace Korvo::Game {

class LoadingIndicator : public Quorlin::Platform::Component {
public:
    bool autoPlay = true;
    Quorlin::Platform::Vec3 rotateVector3{0, 0, -360};
    float duration = 1;

    void Play();
    void Pause();
    bool IsPlaying() const { return _rotation.IsActive(); }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Quorlin::Platform::TweenHandle _rotation;
};

} // namespace Korvo::Game
