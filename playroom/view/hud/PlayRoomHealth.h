#pragma once
// The blood bar: "current/maximum" in a label and a fill scaled horizontally. It mirrors the
// blood held by the view model; it keeps no rules of its own.
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {
struct StageMetaModel;
}

namespace Korvo::Game::PlayRoom {

class PlayRoomHealth : public Quorlin::Platform::Component {
public:
    struct Config {
        int maxHP = 0;
        static Config DefaultConfig();
    };

    int hpValue = 1;
    Config currentConfig = Config::DefaultConfig();

    void RefreshHP(int hp);
    void RefreshStageMetaModel(const StageMetaModel& stageMetaModel);
    void RefreshHPValue();

    // The share of the bar that is filled, 0..1 (0 when the maximum is not positive).
    float FillRatio() const;

protected:
    void Start() override;

private:
    Quorlin::Platform::Node* FindChild(const char* name) const;
    // The search's scratch stack, kept so a change of blood allocates nothing.
    mutable std::vector<Quorlin::Platform::Node*> _findStack;
    // Set when the controller reaches the bar before its first frame, so starting does not
    // throw away what it was given.
    bool _stageGiven = false;
    bool _hpGiven = false;
};

} // namespace Korvo::Game::PlayRoom
