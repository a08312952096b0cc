quorlin_bench(bench_replay ${CMAKE_CURRENT_SOURCE_DIR}/ReplayBench.cpp quorlin_play)
target_compile_definitions(bench_replay PRIVATE QUORLIN_ASSETS_DIR="${QUORLIN_ASSETS_DIR}")
