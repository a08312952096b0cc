# Typing into the search bar over a 500-song catalogue: one keystroke plus the engine frame after it.
quorlin_bench(bench_search ${CMAKE_CURRENT_LIST_DIR}/SearchBench.cpp screens platform_headless)
target_compile_definitions(bench_search PRIVATE QUORLIN_ASSETS_DIR="${QUORLIN_ASSETS_DIR}")
