# The desktop game's rendering: the play room scene with its real layout, sprites and cell
# templates drawn through SDL's software renderer into an off-screen surface (no display).
pkg_check_modules(DESKTOP_SDL2IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
quorlin_test(test_desktop DIR desktop DEPS playroom_view platform_sdl platform_headless
  PkgConfig::SDL2 PkgConfig::SDL2TTF PkgConfig::DESKTOP_SDL2IMAGE)
