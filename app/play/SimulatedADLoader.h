#pragma once
// The headless runner's advertisement inventory (--ads fill): always ready when not already
// showing; a display takes one second of frame time and then closes. A rewarded one grants its
// reward only when the run accepts revives.
#include "ads/BaseADLoader.h"

namespace Quorlin::Play {

class SimulatedADLoader : public Korvo::Ads::BaseADLoader {
public:
    static constexpr double kDisplaySeconds = 1.0;

    // `closeResult`: what the close handler is told.
    explicit SimulatedADLoader(bool closeResult) : _closeResult(closeResult) {}

    bool IsReady() const override { return !_showing; }
    void Show(CloseHandler closeHandler) override;
    int ShownCount() const { return _shown; }

private:
    bool _closeResult;
    bool _showing = false;
    int _shown = 0;
};

} // namespace Quorlin::Play
