quorlin_bench(bench_core ${CMAKE_CURRENT_SOURCE_DIR}/CoreBench.cpp platform_core)
