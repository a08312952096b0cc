quorlin_bench(bench_fetch fetch_bench.cpp content platform)
