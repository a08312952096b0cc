/*
 * Draws the loaded scenes into a surface in memory and writes it out as a PNG. The size, the file
 * and the fonts are checked before anything is drawn, and a failing step leaves its reason in
 * error.
 */
#include "platform/backends/sdl/OffscreenCapture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/backends/sdl/DrawList.h"
#include "platform/backends/sdl/SdlRenderer.h"

namespace Quorlin::Platform {

bool OffscreenCapture::SavePng(const std::filesystem::path& file, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        error = "no picture of that size";
        return false;
    }
    errno = 0;
    // Finds an unwritable path early, while errno still holds the reason. This also creates the
    // file or empties an existing one.
    std::FILE* probe = std::fopen(file.string().c_str(), "wb");
    if (probe == nullptr) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(probe);
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = std::string("no fonts: ") + TTF_GetError();
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    bool ok = sdl != nullptr;
    if (ok) {
        {
            // The inner scope destroys this wrapper before the SDL_Renderer it uses.
            SdlRenderer renderer(sdl);
            renderer.UpdateViewport();
            DrawListBuilder builder;
            renderer.Draw(builder.Build());
            // SDL may batch its drawing; the surface must be finished before it is saved.
            SDL_RenderFlush(sdl);
        }
        SDL_DestroyRenderer(sdl);
        ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    }
    if (!ok) error = file.string() + ": " + SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace Quorlin::Platform
