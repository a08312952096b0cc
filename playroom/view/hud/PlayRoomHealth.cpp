/*
 * Draws the current and maximum blood as text and as a fill. RefreshHP and RefreshStageMetaModel
 * store what they are given and redraw through RefreshHPValue. Each also sets a flag that Start
 * checks before applying its defaults. The label and the fill are looked up by node name on each
 * redraw, and a missing one is skipped.
 */
#include "playroom/view/hud/PlayRoomHealth.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/records/StageMetaModel.h"
#include "platform/engine/Graphic.h"
#include "playroom/rules/GameDetailConstant.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

PlayRoomHealth::Config PlayRoomHealth::Config::DefaultConfig() {
    return Config{GameDetailConstant::Blood::MAX};
}

void PlayRoomHealth::Start() {
    if (!_stageGiven) currentConfig = Config::DefaultConfig();
    // With a stage given but no blood yet, the bar starts full at the stage's maximum.
    if (!_hpGiven) hpValue = currentConfig.maxHP;
    RefreshHPValue();
}

void PlayRoomHealth::RefreshHP(int hp) {
    _hpGiven = true;
    hpValue = hp;
    RefreshHPValue();
}

void PlayRoomHealth::RefreshStageMetaModel(const StageMetaModel& stage) {
    _stageGiven = true;
    currentConfig.maxHP = stage.hp;
    // This can only lower the blood: 80 under a new maximum of 50 becomes 50, while 30 stays 30.
    hpValue = std::min(hpValue, stage.hp);
    RefreshHPValue();
}

float PlayRoomHealth::FillRatio() const {
    if (currentConfig.maxHP <= 0) return 0.0f;
    const float ratio = static_cast<float>(hpValue) / static_cast<float>(currentConfig.maxHP);
    // RefreshHP stores blood unchecked, so 120 of 100 would stretch the fill to 1.2 without the
    // clamp.
    return std::clamp(ratio, 0.0f, 1.0f);
}

void PlayRoomHealth::RefreshHPValue() {
    if (Node* label = FindChild("HPCountLabel")) {
        if (auto* text = label->GetComponent<Text>()) {
            text->SetText(std::to_string(hpValue) + "/" + std::to_string(currentConfig.maxHP));
        }
    }
    if (Node* fill = FindChild("HealthProgressFront")) {
        fill->SetLocalScale({FillRatio(), 1.0f, 1.0f});
    }
}

Node* PlayRoomHealth::FindChild(const char* name) const {
    // The label and the fill may sit at any depth under the bar (frames, masks).
    Node* root = GetNode();
    if (!root) return nullptr;
    std::vector<Node*>& stack = _findStack;
    stack.assign(1, root);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n != root && n->Name() == name) return n;
        // Children are pushed last to first so that the first is popped first; among nodes of the
        // same name the earliest in depth-first order wins.
        for (size_t i = n->ChildCount(); i > 0; --i) stack.push_back(n->ChildAt(i - 1));
    }
    return nullptr;
}

} // namespace Korvo::Game::PlayRoom
