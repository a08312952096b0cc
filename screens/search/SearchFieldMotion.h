#pragma once
// The search bar's two motions: opening swaps the search button for the close button (one shrinks
// away, the other grows in) while the text field slides in from the right and widens; closing
// plays it backwards. A motion started while the other runs takes over from where it is.
#include "platform/engine/Node.h"

#include <functional>

namespace Korvo::Game {

class SearchFieldMotion {
public:
    static constexpr float kButtonSeconds = 0.113f;
    static constexpr float kFieldSeconds = 0.24f;
    static constexpr float kFieldHeight = 80;
    static constexpr float kShrunkScale = 0.1f;

    struct Parts {
        Quorlin::Platform::NodeRef searchButton;
        Quorlin::Platform::NodeRef closeButton;
        Quorlin::Platform::NodeRef field;
    };
    struct Place {
        float x;
        float widthOffset;
    };

    void SetParts(Parts parts, Place shown, Place hidden);
    // Puts the field shut at once (no motion): the state of a fresh scene.
    void Shut();
    // `opened` runs when the field is in place; `closed` once it has gone.
    void Open(std::function<void()> opened);
    void Close(std::function<void()> closed);
    bool IsOpen() const { return _open; }
    // No motion is running.
    bool Settled() const { return _settled; }

private:
    void SwapButtons(Quorlin::Platform::Node* from, Quorlin::Platform::Node* to);
    void Slide(Place from, Place to, std::function<void()> done);
    void Stop();

    Parts _parts;
    Place _shown{0, 0};
    Place _hidden{0, 0};
    bool _open = false;
    bool _settled = true;
};

} // namespace Korvo::Game
