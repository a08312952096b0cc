# The desktop game's play room: one whole frame (spawn, move, recycle, draw list, software
# rasterising) of the real scene with 64 cells on screen, and start-up to the first drawn frame.
quorlin_bench(bench_desktop ${CMAKE_CURRENT_LIST_DIR}/PlayRoomFrameBench.cpp playroom_view platform_sdl
  platform_headless PkgConfig::SDL2 PkgConfig::SDL2TTF)
target_compile_definitions(bench_desktop PRIVATE QUORLIN_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
