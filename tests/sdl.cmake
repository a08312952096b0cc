# The desktop backend: rendering through SDL's software renderer, input mapping and the audio
# clock, all without a display (the tests pick SDL's dummy video and audio drivers themselves).
quorlin_test(test_platform_sdl DIR platform/sdl DEPS platform_sdl platform_headless PkgConfig::SDL2 PkgConfig::SDL2TTF)
