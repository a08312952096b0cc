# The desktop game's play room: one whole frame (spawn, move, recycle, draw list, software
# rasterising) of the real scene with 64 cells on screen, and start-up to the first drawn frame.
quorlin_bench(bench_desktop ${CMAKE_CURRENT_LIST_DIR}/PlayRoomFrameBench.cpp playroom_view platform_sdl
  platform_headless PkgConfig::SDL2 PkgConfig::SDL2TTF)
target_compile_definitions(bench_desktop PRIVATE QUORLIN_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
# The desktop renderer alone (draw list, drawing, flush) on the real play room with ~64 cells, on
# the software renderer at 540x960 and 1080x1920 and on the window's default renderer.
quorlin_bench(bench_desktop_draw ${CMAKE_CURRENT_LIST_DIR}/DesktopDrawBench.cpp playroom_view platform_sdl
  platform_headless PkgConfig::SDL2 PkgConfig::SDL2TTF)
target_compile_definitions(bench_desktop_draw PRIVATE QUORLIN_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
