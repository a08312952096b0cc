quorlin_bench(bench_room ${CMAKE_CURRENT_SOURCE_DIR}/RoomBench.cpp quorlin_play)
target_compile_definitions(bench_room PRIVATE QUORLIN_ASSETS_DIR="${QUORLIN_ASSETS_DIR}")
