# Clip loading against the decoder's own raw decode of the same MP3 bytes. The imported target
# of the platform directory is not visible here, so the decoder is looked up again.
pkg_check_modules(BENCH_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
quorlin_bench(bench_audio ${CMAKE_CURRENT_LIST_DIR}/AudioDecodeBench.cpp platform_audio PkgConfig::BENCH_MPG123)
