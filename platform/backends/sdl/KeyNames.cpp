#include "platform/backends/sdl/KeyNames.h"

#include <SDL.h>

#include <string>

namespace Quorlin::Platform {

bool IsKeyName(std::string_view name) {
    // A table look-up: SDL need not be started.
    const std::string terminated(name);
    return !terminated.empty() && SDL_GetKeyFromName(terminated.c_str()) != SDLK_UNKNOWN;
}

} // namespace Quorlin::Platform
