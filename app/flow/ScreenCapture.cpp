#include "app/flow/ScreenCapture.h"

#include "app/play/HeadlessPlay.h"
#include "platform/backends/sdl/OffscreenCapture.h"

namespace Quorlin::App {

bool ScreenCapture::Save(const std::string& file, std::string& error) {
    // Half the canvas in each direction: the picture shows the layout without a 2-megapixel file.
    return Platform::OffscreenCapture::SavePng(file, static_cast<int>(Quorlin::Play::HeadlessPlay::kScreenWidth / 2),
                                               static_cast<int>(Quorlin::Play::HeadlessPlay::kScreenHeight / 2), error);
}

} // namespace Quorlin::App
