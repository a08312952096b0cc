pkg_check_modules(SERVER_BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
quorlin_bench(bench_server server_bench.cpp server_lib PkgConfig::SERVER_BENCH_HTTPLIB)
# A bounded wrk-like load run (bench_server_load --case list|info|file --connections N).
add_executable(bench_server_load server_load.cpp)
target_compile_options(bench_server_load PRIVATE ${QUORLIN_WARNINGS})
target_link_libraries(bench_server_load PRIVATE server_lib)
