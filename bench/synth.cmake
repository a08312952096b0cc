# Rendering speed of the song synthesiser and the chart generator.
quorlin_bench(bench_synth ${CMAKE_CURRENT_SOURCE_DIR}/SynthBench.cpp synth)
