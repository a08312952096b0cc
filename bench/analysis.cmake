# Quality and speed of the song analysis on reference songs with known beats and onsets.
quorlin_bench(bench_analysis ${CMAKE_CURRENT_SOURCE_DIR}/AnalysisBench.cpp analysis synth)
