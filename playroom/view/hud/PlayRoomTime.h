#pragma once
// The progress track around the stage and its three stars. The track is a closed loop drawn as
// five segments (line, half circle, line, half circle, line); lines fill by horizontal scale,
// half circles by the radial fill of their image (0..0.5 of a full turn). Progress only grows:
// a smaller value than the one shown is ignored.
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"

namespace Korvo::Game::PlayRoom {

class PlayRoomTime : public Quorlin::Platform::Component {
public:
    // Where each segment ends, as a share of the whole loop.
    static constexpr double kFirstLineEnd = 0.1882787624333201;
    static constexpr double kRightCircleEnd = 0.3117212375666799;
    static constexpr double kSecondLineEnd = 0.6882787624333201;
    static constexpr double kLeftCircleEnd = 0.8117212375666799;
    static constexpr double kLineShortLength = 0.1882787624333201;
    static constexpr double kCircleLength = 0.12344247513335982;
    static constexpr double kLineLongLength = 0.3765575248666402;

    Quorlin::Platform::NodeRef firstStar, secondStar, thirdStar;
    Quorlin::Platform::NodeRef firstLine, secondLine, thirdLine;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> rightCircle, leftCircle;

    void RefreshProgress(double p);
    void RefreshStar();
    void RefreshTimeDrawing();

    double Progress() const { return _progress; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Start() override;

private:
    double _progress = 0.0;
};

} // namespace Korvo::Game::PlayRoom
