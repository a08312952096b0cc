#include "screens/LoadingIndicator.h"

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void LoadingIndicator::Load(const P::LayoutFields& f) {
    autoPlay = f.Bool("autoPlay", autoPlay);
    rotateVector3 = f.Vector3("rotateVector3", rotateVector3);
    duration = f.Float("duration", duration);
}

void LoadingIndicator::Start() {
    if (autoPlay) Play();
}

void LoadingIndicator::Play() {
    if (_rotation.IsActive()) return;
    P::Node* node = GetNode();
    // A paused spinner resumes from where it stopped: each loop turns by the same amount from
    // the angle the tween started at.
    _rotation = P::Tweens::Rotate(node, rotateVector3.z, duration)
                    .SetRelative()
                    .SetEase(P::Ease::Linear)
                    .SetLoops(-1, P::LoopType::Restart)
                    .Handle();
}

void LoadingIndicator::Pause() {
    _rotation.Kill(false);
}

void LoadingIndicator::OnDestroy() {
    _rotation.Kill(false);
}

} // namespace Korvo::Game
