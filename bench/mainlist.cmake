# The main list scene with a 500-song catalogue scrolled top to bottom: one whole engine frame
# plus its draw list, with frame times and allocations per frame.
quorlin_bench(bench_main_list ${CMAKE_CURRENT_LIST_DIR}/MainListBench.cpp screens platform_sdl platform_headless)
target_compile_definitions(bench_main_list PRIVATE QUORLIN_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
target_compile_options(bench_main_list PRIVATE -Wno-mismatched-new-delete)
