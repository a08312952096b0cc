# The scrolling song list: a 500-row recycling list with a cover and two texts per row, scrolled
# continuously; one engine frame plus the draw list it gives, with frame times and allocations.
quorlin_bench(bench_list_view ${CMAKE_CURRENT_LIST_DIR}/ListViewBench.cpp platform_sdl platform_headless)
target_compile_options(bench_list_view PRIVATE -Wno-mismatched-new-delete)
