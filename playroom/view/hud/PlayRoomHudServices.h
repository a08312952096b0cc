#pragma once
// What the heads-up display needs from parts that live above it (the settings and device
// vibration, the cover-image loader). The play room controller hands the HUD components
// implementations of these; without them the HUD simply does not vibrate and leaves the cover
// image as the layout drew it.
#include <memory>

namespace Quorlin::Platform {
class Image;
class Sprite;
} // namespace Quorlin::Platform

namespace Korvo::Game {
struct StageMetaModel;
}

namespace Korvo::Game::PlayRoom {

class IPlayRoomHaptics {
public:
    virtual ~IPlayRoomHaptics() = default;
    // The player's vibration switch.
    virtual bool NeedVibrate() const = 0;
    virtual void Vibrate(int milliseconds) = 0;
};

// A cover request in flight or finished; releasing the last reference lets the loader drop or
// cancel it. Opaque to the HUD.
using CoverImageRequest = std::shared_ptr<void>;

class ICoverImageLoader {
public:
    virtual ~ICoverImageLoader() = default;
    // Loads the stage's cover into `image`, first releasing `previous` (may be null). Returns
    // the new request to hold while the image shows it (may be null when nothing was started).
    virtual CoverImageRequest TryLoadImage(CoverImageRequest previous, Quorlin::Platform::Image* image,
                                           const StageMetaModel& stage,
                                           std::shared_ptr<const Quorlin::Platform::Sprite> defaultSprite) = 0;
};

} // namespace Korvo::Game::PlayRoom
