/*
 * Eases a canvas group's alpha towards UI_Alpha, which the two events set and Update follows.
 */
#include "screens/UI_FadeInFadeOut.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void UI_FadeInFadeOut::Load(const P::LayoutFields& f) {
    UI_Alpha = f.Float("UI_Alpha", UI_Alpha);
    alphaSpeed = f.Float("alphaSpeed", alphaSpeed);
    canvasGroup = f.ComponentValue<P::CanvasGroup>("canvasGroup");
}

P::CanvasGroup* UI_FadeInFadeOut::Group() {
    if (!canvasGroup) canvasGroup = GetComponent<P::CanvasGroup>();
    return canvasGroup.Get();
}

void UI_FadeInFadeOut::Start() {
    // The group's current alpha replaces the loaded target, so nothing fades until a new target is
    // set.
    if (auto* g = Group()) UI_Alpha = g->Alpha();
}

void UI_FadeInFadeOut::Update() {
    P::CanvasGroup* g = Group();
    if (!g || g->Alpha() == UI_Alpha) return;
    // At speed 5 a 0.02 s frame gives 0.1, a tenth of the remaining distance; the clamp keeps a
    // long frame from overshooting.
    const float t = std::clamp(alphaSpeed * P::Time::DeltaTime(), 0.0f, 1.0f);
    float a = g->Alpha() + (UI_Alpha - g->Alpha()) * t;
    // Interpolation alone only approaches the target; snapping lets the equality test above end
    // the work.
    if (std::fabs(a - UI_Alpha) < 0.01f) a = UI_Alpha;
    g->SetAlpha(a);
}

void UI_FadeInFadeOut::UI_FadeIn_Event() {
    UI_Alpha = 1;
    if (auto* g = Group()) g->SetBlocksRaycasts(true);
}

void UI_FadeInFadeOut::UI_FadeOut_Event() {
    UI_Alpha = 0;
    if (auto* g = Group()) g->SetBlocksRaycasts(false);
}

} // namespace Korvo::Game
