#pragma once
// Fades a canvas group towards a target opacity: each frame the opacity moves towards the
// target by linear interpolation with the factor alphaSpeed x frame time, and snaps to it once
// within 0.01. Fading in lets the group catch touches; fading out lets them pass through.
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Component.h"

namespace Korvo::Game {

class UI_FadeInFadeOut : public Quorlin::Platform::Component {
public:
    float UI_Alpha = 1;
    float alphaSpeed = 5;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::CanvasGroup> canvasGroup;

    void UI_FadeIn_Event();
    void UI_FadeOut_Event();

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Start() override;
    void Update() override;

private:
    Quorlin::Platform::CanvasGroup* Group();
};

} // namespace Korvo::Game
