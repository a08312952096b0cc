/*
 * Turns one progress value into the state of three stars and five track segments. RefreshProgress
 * is the gate: it stores a strictly larger value in _progress, then runs both redraw steps, which
 * read nothing but that field. Load has to fill the node and image references first, because a
 * null one is skipped without a message.
 */
#include "playroom/view/hud/PlayRoomTime.h"

#include "platform/engine/Layout.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

namespace {

void SetActiveIfChanged(Node* node, bool active) {
    if (node && node->ActiveSelf() != active) node->SetActive(active);
}

void SetLineScale(Node* line, double scale) {
    if (!line) return;
    Vec3 s = line->LocalScale();
    // Just x is replaced, so the line keeps whatever height and depth scale the layout gave it.
    s.x = static_cast<float>(scale);
    line->SetLocalScale(s);
}

// Half circles: the share is computed in double, then narrowed and halved.
void SetHalfFill(Image* image, double share) {
    if (image) image->SetFillAmount(static_cast<float>(share) * 0.5f);
}

} // namespace

void PlayRoomTime::Load(const LayoutFields& f) {
    firstStar = f.NodeValue("firstStar");
    secondStar = f.NodeValue("secondStar");
    thirdStar = f.NodeValue("thirdStar");
    firstLine = f.NodeValue("firstLine");
    secondLine = f.NodeValue("secondLine");
    thirdLine = f.NodeValue("thirdLine");
    rightCircle = f.ComponentValue<Image>("rightCircle");
    leftCircle = f.ComponentValue<Image>("leftCircle");
}

void PlayRoomTime::Start() { RefreshProgress(0.0); }

void PlayRoomTime::RefreshProgress(double p) {
    // Written so that NaN is ignored as well.
    if (!(p > _progress)) return;
    _progress = p;
    RefreshStar();
    RefreshTimeDrawing();
}

void PlayRoomTime::RefreshStar() {
    // The thresholds are inclusive and independent: 0.7 lights the first two stars, and a jump
    // from 0.2 to 1 lights all three in one call.
    SetActiveIfChanged(firstStar.Get(), _progress >= 1.0 / 3.0);
    SetActiveIfChanged(secondStar.Get(), _progress >= 2.0 / 3.0);
    SetActiveIfChanged(thirdStar.Get(), _progress >= 1.0);
}

// Segments before the current one are full and later ones stay at 0. For p = 0.25 the first line
// is full and the right half is (0.25 - 0.18828) / 0.12344 = 0.5, drawn as a fill of 0.25.
void PlayRoomTime::RefreshTimeDrawing() {
    const double p = _progress;
    double first = 0, second = 0, third = 0, right = 0, left = 0; // right/left: share of a half
    if (p <= 0) {
    } else if (p < kFirstLineEnd) {
        first = p / kLineShortLength;
    } else if (p < kRightCircleEnd) {
        first = 1;
        right = (p - kFirstLineEnd) / kCircleLength;
    } else if (p < kSecondLineEnd) {
        first = 1;
        second = (p - kRightCircleEnd) / kLineLongLength;
        right = 1;
    } else if (p < kLeftCircleEnd) {
        first = second = 1;
        right = 1;
        left = (p - kSecondLineEnd) / kCircleLength;
    } else {
        first = second = 1;
        // Without the cap, progress above 1 would stretch the line: 1.2 would give a scale of
        // about 2.06.
        third = p >= 1 ? 1 : (p - kLeftCircleEnd) / kLineShortLength;
        right = left = 1;
    }
    SetLineScale(firstLine.Get(), first);
    SetLineScale(secondLine.Get(), second);
    SetLineScale(thirdLine.Get(), third);
    SetHalfFill(rightCircle.Get(), right);
    SetHalfFill(leftCircle.Get(), left);
}

} // namespace Korvo::Game::PlayRoom
