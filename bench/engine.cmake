# The whole engine frame of the loaded play room scene (headless, autoplay fingers), with time
# per frame, its 99th percentile and heap allocations per frame.
quorlin_bench(bench_engine_frame ${CMAKE_CURRENT_LIST_DIR}/EngineFrameBench.cpp playroom_view platform_headless content)
target_compile_definitions(bench_engine_frame PRIVATE QUORLIN_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
# operator new is replaced to count allocations; g++ then flags the free() in operator delete.
target_compile_options(bench_engine_frame PRIVATE -Wno-mismatched-new-delete)
