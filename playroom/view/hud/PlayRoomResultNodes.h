#pragma once
// The judgement badge and the combo digits that pop up with every judgement. The digits sit in
// a row of slots under a layout group; the row is moved so that the digits shown stay centred
// on its rest position whatever their count.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/Tween.h"
#include "playroom/rules/GameEnums.h"
#include "playroom/view/hud/PlayRoomHudServices.h"

namespace Korvo::Game::PlayRoom {

class PlayRoomResultNodes : public Quorlin::Platform::Component {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;

    // Judgements closer together than this (seconds) count as rapid: their digits start higher
    // and rise faster so a burst of hits does not look sluggish.
    static constexpr float kRapidInterval = 0.1f;
    static constexpr float kComboDistance = 60.0f;
    static constexpr float kComboDuration = 0.2f;
    static constexpr float kComboShortDuration = 0.1f;
    static constexpr float kRapidStartY = 30.0f;
    static constexpr int kVibrateMilliseconds = 20;

    Quorlin::Platform::NodeRef numberLayout;
    std::vector<Quorlin::Platform::ComponentRef<Quorlin::Platform::Image>> numberImages;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> resultImage;
    std::vector<SpritePtr> numberSprites; // index = digit
    std::vector<SpritePtr> resultSprites; // perfect, great, good, miss, other
    SpritePtr emptySprite;

    void Reload();
    void UpdateResult(InnerHitResult result, int comboCount);
    SpritePtr SpriteFor(InnerHitResult result) const;
    Quorlin::Platform::Vec3 JudgeNumberLayoutPosition() const;
    void DealResultImageAction();
    void DealComboActions(float distance, float duration, float shorternDuration);

    void SetHaptics(std::shared_ptr<IPlayRoomHaptics> haptics) { _haptics = std::move(haptics); }

    float SingleNumWidth() const { return _singleNumWidth; }
    int CurrentCombo() const { return _currentCombo; }
    Quorlin::Platform::Vec3 NumberLayoutBeginningVec() const { return _numberLayoutBeginningVec; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Start() override;

private:
    // One sequence of a shape, built on first use and restarted for every later judgement.
    struct ReusedSequence {
        Quorlin::Platform::TweenHandle tween;
        float distance = 0, duration = 0, shorter = 0;
    };
    // Restarts `slot` when it was built for these values, else builds it anew with `build`.
    template <class Build>
    static void Play(ReusedSequence& slot, float distance, float duration, float shorter, Build&& build);

    float _singleNumWidth = 62.0f;
    Quorlin::Platform::Vec3 _numberLayoutBeginningVec{0.0f, 50.0f, 0.0f};
    Quorlin::Platform::Vec3 _resultImageBeginningVec{0.0f, -58.5f, 0.0f};
    float _latestSetComboTs = 0.0f;
    int _currentCombo = 0;
    std::shared_ptr<IPlayRoomHaptics> _haptics;
    ReusedSequence _badgeSequence;
    // Per digit slot: the steady rise and the quicker one of a burst.
    std::vector<ReusedSequence> _comboSequences, _rapidComboSequences;
};

} // namespace Korvo::Game::PlayRoom
