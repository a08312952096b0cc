/*
 * Builds the card of a display from its prefab and keeps its countdown text and close button in
 * step with a clock it is lent. The second Show builds through the first, then swaps in the served
 * picture and text. Update polls the countdown through Refresh; a button press goes out through
 * the close callback, and the owner takes the card down with Dismiss.
 */
#include "ads/HouseAdOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/Button.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace Korvo::Ads {

using namespace Quorlin::Platform;

HouseAdOverlay* HouseAdOverlay::Show(bool rewarded, std::function<double()> countdownLeft,
                                     std::function<void()> close) {
    Node* root = nullptr;
    try {
        root = Instantiate(kPrefab, nullptr);
    } catch (const std::exception& e) {
        Log::Tagged("HouseAdOverlay", std::string("the card could not be built: ") + e.what());
        root = nullptr;
    }
    if (root == nullptr) return nullptr;
    auto* overlay = root->AddComponent<HouseAdOverlay>();
    overlay->_rewarded = rewarded;
    overlay->_countdownLeft = std::move(countdownLeft);
    overlay->_close = std::move(close);
    // A prefab without these nodes still gives a card: the missing part stays null and Refresh
    // skips it.
    if (Node* text = root->FindPath("Card/Countdown")) overlay->_countdown = text->GetComponent<Text>();
    overlay->_closeButton = root->Find("CloseButton");
    if (overlay->_closeButton != nullptr)
        if (auto* button = overlay->_closeButton->GetComponent<Button>())
            button->OnClick().AddListener([overlay] {
                // Dismiss clears the handler while the card still stands until the frame ends, so
                // a late press does nothing.
                if (overlay->_close) overlay->_close();
            });
    overlay->Refresh();
    return overlay;
}

HouseAdOverlay* HouseAdOverlay::Show(bool rewarded, std::shared_ptr<const Sprite> picture, const std::string& text,
                                     std::function<double()> countdownLeft, std::function<void()> close) {
    HouseAdOverlay* overlay = Show(rewarded, std::move(countdownLeft), std::move(close));
    if (overlay == nullptr) return nullptr;
    Node* root = overlay->GetNode();
    if (Node* creative = root->FindPath("Card/Creative"); creative != nullptr && picture) {
        const Vec2 box = creative->Size();
        const float w = static_cast<float>(picture->Width()), h = static_cast<float>(picture->Height());
        if (w > 0 && h > 0) {
            // The smaller ratio fits both sides: a 1200x600 picture in a 600x400 box gives
            // min(0.5, 0.67), so the area becomes 600x300.
            const float scale = std::min(box.x / w, box.y / h);
            creative->SetSize({w * scale, h * scale});
        }
        if (auto* image = creative->GetComponent<Image>()) image->SetSprite(std::move(picture));
        // The served picture carries its own headline and art.
        for (const char* child : {"Headline", "Lanes"})
            if (Node* n = creative->Find(child)) n->SetActive(false);
    }
    if (Node* body = root->FindPath("Card/Body"))
        if (auto* t = body->GetComponent<Text>()) t->SetText(text);
    return overlay;
}

void HouseAdOverlay::Dismiss() {
    // Cleared first because the node lives until the end of the frame: a Refresh before then must
    // not call back into the owner.
    _close = nullptr;
    _countdownLeft = nullptr;
    if (GetNode() != nullptr) Node::Destroy(GetNode());
}

void HouseAdOverlay::Update() {
    Refresh();
}

void HouseAdOverlay::Refresh() {
    const double left = _countdownLeft ? _countdownLeft() : 0.0;
    const bool done = left <= 0.0;
    if (_countdown != nullptr) {
        // Rounded up, so 4.2 seconds left reads 5, and 1 is shown until the countdown is really
        // over.
        const int seconds = static_cast<int>(std::ceil(left));
        if (done)
            _countdown->SetText(_rewarded ? "Reward earned" : "");
        else
            _countdown->SetText((_rewarded ? "Reward in " : "Close in ") + std::to_string(seconds));
    }
    if (_closeButton != nullptr && _closeButton->ActiveSelf() != done) _closeButton->SetActive(done);
}

} // namespace Korvo::Ads
