/*
 * Shows each judgement as an animated badge and a row of combo digits. UpdateResult is the way in:
 * it stores the combo, sets the sprites and moves the row, then leaves the motion to
 * DealResultImageAction and DealComboActions. Both stop the tweens running on their node and image
 * and then go through Play, which restarts a kept sequence or builds a new one. The time of the
 * previous judgement is shared state that decides between the steady and the rapid motion.
 */
#include "playroom/view/hud/PlayRoomResultNodes.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Tween.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

namespace {

std::string DecimalDigits(int value) {
    // A combo is never negative; show 0 rather than a minus sign if one ever arrives.
    return std::to_string(value < 0 ? 0 : value);
}

} // namespace

void PlayRoomResultNodes::Load(const LayoutFields& f) {
    numberLayout = f.NodeValue("numberLayout");
    // Emptied first so that loading again replaces the slots instead of appending to them.
    numberImages.clear();
    for (Image* img : f.Components<Image>("numberImages")) numberImages.emplace_back(img);
    resultImage = f.ComponentValue<Image>("resultImage");
    numberSprites = f.Sprites("numberSprites");
    resultSprites = f.Sprites("resultSprites");
    emptySprite = f.SpriteValue("emptySprite");
    _singleNumWidth = f.Float("singleNumWidth", _singleNumWidth);
    _resultImageBeginningVec = f.Vector3("resultImageBeginningVec", _resultImageBeginningVec);
}

void PlayRoomResultNodes::Start() {
    _numberLayoutBeginningVec = {2.0f * _singleNumWidth, 50.0f, 0.0f};
    Reload();
}

void PlayRoomResultNodes::Reload() {
    if (Node* layout = numberLayout.Get()) {
        layout->SetLocalPosition(_numberLayoutBeginningVec);
        layout->SetActive(true);
    }
    if (Image* badge = resultImage.Get()) badge->GetNode()->SetActive(false);
}

PlayRoomResultNodes::SpritePtr PlayRoomResultNodes::SpriteFor(InnerHitResult result) const {
    size_t index = 4;
    switch (result) {
    case InnerHitResult::Perfect: index = 0; break;
    case InnerHitResult::Great: index = 1; break;
    case InnerHitResult::Good: index = 2; break;
    case InnerHitResult::Miss: index = 3; break;
    default: break;
    }
    // A sprite list too short for the index gives null rather than a read past its end.
    return index < resultSprites.size() ? resultSprites[index] : nullptr;
}

Vec3 PlayRoomResultNodes::JudgeNumberLayoutPosition() const {
    const float w = _singleNumWidth;
    const auto n = static_cast<float>(DecimalDigits(_currentCombo).size());
    // Each digit after the first widens the row by w, so the row moves left by half of that. With
    // w = 62, one digit gives x = 124, three give 62 and five give 0.
    return {2.0f * w - w * (n - 1.0f) * 0.5f, _numberLayoutBeginningVec.y, _numberLayoutBeginningVec.z};
}

void PlayRoomResultNodes::UpdateResult(InnerHitResult result, int comboCount) {
    // None changes nothing, not even the stored time, so it cannot make the next judgement count
    // as rapid.
    if (result == InnerHitResult::None) return;
    _currentCombo = comboCount;

    Image* badge = resultImage.Get();
    if (badge) {
        badge->SetSprite(SpriteFor(result));
        // A badge animation still running would write over the scale set next.
        KillTweens(badge->GetNode());
        badge->GetNode()->SetLocalScale({0.5f, 0.5f, 0.5f});
        badge->GetNode()->SetLocalPosition(_resultImageBeginningVec);
    }

    Node* layout = numberLayout.Get();
    if (layout) layout->SetLocalPosition(JudgeNumberLayoutPosition());

    const float now = Time::FrameTime();
    // Must be read before _latestSetComboTs is updated at the end. A gap of 0.05 s is rapid, one
    // of 0.2 s is not.
    const bool rapid = now - _latestSetComboTs < kRapidInterval;
    const std::string digits = DecimalDigits(_currentCombo);
    for (size_t i = 0; i < digits.size(); ++i) {
        // Digits are placed from the most significant one, so a combo too long for the row loses
        // its last digits: with five slots, 123456 shows 12345.
        if (i >= numberImages.size()) {
            Log::Warning("warning here  over 99999");
            continue;
        }
        Image* slot = numberImages[i].Get();
        if (!slot) continue;
        const auto digit = static_cast<size_t>(digits[i] - '0');
        slot->SetSprite(digit < numberSprites.size() ? numberSprites[digit] : emptySprite);
        Node* slotNode = slot->GetNode();
        if (!slotNode->ActiveInHierarchy()) {
            // A slot coming back from hiding starts its rise afresh rather than where its last
            // animation left it.
            KillTweens(slotNode);
            KillTweens(slot);
            slot->SetAlpha(1.0f);
            Vec3 p = slotNode->LocalPosition();
            p.y = rapid ? kRapidStartY : 0.0f;
            slotNode->SetLocalPosition(p);
        }
    }
    for (size_t i = digits.size() + 1; i < numberImages.size(); ++i) {
        Image* slot = numberImages[i].Get();
        if (!slot) continue;
        KillTweens(slot->GetNode());
        KillTweens(slot);
        slot->SetAlpha(1.0f);
    }

    if (badge) badge->GetNode()->SetActive(true);

    if (result == InnerHitResult::Miss) {
        // Hiding the row makes its slots inactive in the hierarchy, so the next hit takes the
        // branch above that resets their height and alpha.
        if (layout) layout->SetActive(false);
        for (auto& ref : numberImages) {
            if (Image* slot = ref.Get()) slot->SetSprite(emptySprite);
        }
        DealResultImageAction();
    } else {
        // The row must be active before DealComboActions, which skips inactive slots; otherwise
        // the first hit after a miss would show digits that do not move.
        if (layout) layout->SetActive(true);
        DealResultImageAction();
        DealComboActions(kComboDistance, kComboDuration, rapid ? kComboShortDuration : 0.0f);
        if (_haptics && _haptics->NeedVibrate()) _haptics->Vibrate(kVibrateMilliseconds);
    }
    _latestSetComboTs = now;
}

// A restart does not call build, so the sequence keeps the node and image captured when it was
// built. Anything else that changes its shape must be among the three compared values, or a stale
// sequence is replayed.
template <class Build>
void PlayRoomResultNodes::Play(ReusedSequence& slot, float distance, float duration, float shorter, Build&& build) {
    Tween* t = slot.tween.Get();
    if (t != nullptr && slot.distance == distance && slot.duration == duration && slot.shorter == shorter) {
        t->Restart();
        return;
    }
    if (t != nullptr) {
        // Kept sequences have auto-kill switched off, so it is switched back on before an outdated
        // one is killed.
        t->SetAutoKill(true);
        t->Kill();
    }
    Sequence& seq = build();
    // Keeps the finished sequence alive so that the next judgement can restart it.
    seq.SetAutoKill(false);
    slot = ReusedSequence{seq.Handle(), distance, duration, shorter};
}

void PlayRoomResultNodes::DealResultImageAction() {
    Image* badge = resultImage.Get();
    if (!badge) return;
    Node* node = badge->GetNode();
    KillTweens(node);
    KillTweens(badge);
    // The previous run may have been stopped halfway or have faded the badge out, so alpha and
    // scale are set back before the new one.
    badge->SetAlpha(1.0f);
    node->SetLocalScale({0.5f, 0.5f, 0.5f});
    // The shape of this sequence does not vary, hence the zeros to compare. Fading from 1 to 1 is
    // a hold: 0.2 s growing, 0.5 s held and 0.4 s fading out make 1.1 s.
    Play(_badgeSequence, 0, 0, 0, [&]() -> Sequence& {
        auto& seq = Tweens::MakeSequence();
        seq.Append(Tweens::Scale(node, 1.0f, 0.2f))
            .Append(Tweens::Fade(badge, 1.0f, 0.5f).SetEase(Ease::Linear))
            .Append(Tweens::Fade(badge, 0.0f, 0.4f).SetEase(Ease::Linear));
        seq.SetTarget(node);
        return seq;
    });
}

void PlayRoomResultNodes::DealComboActions(float distance, float duration, float shorternDuration) {
    // Resizing to an unchanged count keeps the entries, and with them the sequences built earlier.
    _comboSequences.resize(numberImages.size());
    _rapidComboSequences.resize(numberImages.size());
    for (size_t i = 0; i < numberImages.size(); ++i) {
        Image* slot = numberImages[i].Get();
        if (!slot || !slot->GetNode()->ActiveInHierarchy()) continue;
        Node* node = slot->GetNode();
        // One sequence per slot: a sequence left from the previous judgement would otherwise
        // keep fading the new digit out underneath the new one.
        KillTweens(node);
        KillTweens(slot);
        // A short duration of 0 selects the steady rise; 0.1 against 0.2 selects the rapid one.
        const bool rapid = shorternDuration > 0 && duration > shorternDuration;
        // The two shapes have separate lists so that switching between them does not make Play
        // rebuild the sequence each time.
        Play(rapid ? _rapidComboSequences[i] : _comboSequences[i], distance, duration, shorternDuration,
             [&]() -> Sequence& {
                 auto& seq = Tweens::MakeSequence();
                 if (rapid) {
                     // The hold after the short rise makes up the time: 0.1 + 0.1 s equals the
                     // steady 0.2 s. Both then hold for 2.5 * 0.2 = 0.5 s and fade for 2 * 0.2 =
                     // 0.4 s, ending after 1.1 s like the badge.
                     seq.Append(Tweens::MoveY(node, distance, shorternDuration))
                         .Append(Tweens::Fade(slot, 1.0f, duration - shorternDuration).SetEase(Ease::Linear));
                 } else {
                     seq.Append(Tweens::MoveY(node, distance, duration));
                 }
                 seq.Append(Tweens::Fade(slot, 1.0f, 2.5f * duration).SetEase(Ease::Linear))
                     .Append(Tweens::Fade(slot, 0.0f, 2.0f * duration).SetEase(Ease::Linear));
                 seq.SetTarget(node);
                 return seq;
             });
    }
}

} // namespace Korvo::Game::PlayRoom
