#pragma once
// The full-screen card of a house advertisement: the creative, a countdown on the frame clock
// ("Reward in 3" for a rewarded video), and a close button that appears once the countdown is
// over. Built from "Prefabs/Ads/HouseAd" over the active scene; it asks the network to close
// the display when the button is pressed.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"

namespace Quorlin::Platform {
class Node;
class Sprite;
class Text;
} // namespace Quorlin::Platform

namespace Korvo::Ads {

class HouseAdOverlay : public Quorlin::Platform::Component {
public:
    static constexpr const char* kPrefab = "Prefabs/Ads/HouseAd";

    // Null (with a log line) when the card cannot be built; the display then goes on unseen.
    // `countdownLeft` is asked every frame; `close` runs when the player presses the button.
    static HouseAdOverlay* Show(bool rewarded, std::function<double()> countdownLeft, std::function<void()> close);
    // The same with a served creative: its picture fills the card's creative area (its sides'
    // ratio kept) and its text is the card's body.
    static HouseAdOverlay* Show(bool rewarded, std::shared_ptr<const Quorlin::Platform::Sprite> picture,
                                const std::string& text, std::function<double()> countdownLeft,
                                std::function<void()> close);
    // Removes the card at the end of the frame.
    void Dismiss();

protected:
    void Update() override;

private:
    void Refresh();
    bool _rewarded = false;
    std::function<double()> _countdownLeft;
    std::function<void()> _close;
    Quorlin::Platform::Text* _countdown = nullptr;
    Quorlin::Platform::Node* _closeButton = nullptr;
};

} // namespace Korvo::Ads
