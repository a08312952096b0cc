# One frame of the desktop renderer (draw list + software rasterising) with 64 cells on screen.
quorlin_bench(bench_sdl_render ${CMAKE_CURRENT_LIST_DIR}/SdlRenderBench.cpp platform_sdl PkgConfig::SDL2 PkgConfig::SDL2TTF)
