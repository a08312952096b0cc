# libFuzzer target for the beatmap reader and the timeline built from it. Clang only; a normal
# build never sees it. scripts/fuzz configures build-fuzz with QUORLIN_FUZZ=ON and runs it.
if(QUORLIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORLIN_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  set(QUORLIN_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  # The code under test gets coverage and sanitizers too, not only the harness.
  target_compile_options(playroom_rules PRIVATE ${QUORLIN_FUZZ_FLAGS})
  # The platform core only serves the rules their log and notification hub. It is left
  # uninstrumented: clang 14's coverage and sanitizer passes fail on its coroutine frames
  # ("cannot represent a difference across sections").
  add_executable(beatmap_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/BeatmapFuzz.cpp)
  target_compile_options(beatmap_fuzz PRIVATE ${QUORLIN_WARNINGS} -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(beatmap_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(beatmap_fuzz PRIVATE playroom_rules)

  # The web cache's index reader ("caches.json" is outside input: any file on the device).
  target_compile_options(webcache PRIVATE ${QUORLIN_FUZZ_FLAGS})
  add_executable(cache_index_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/CacheIndexFuzz.cpp)
  target_compile_options(cache_index_fuzz PRIVATE ${QUORLIN_WARNINGS} -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(cache_index_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(cache_index_fuzz PRIVATE webcache)

  # The link reader of deep links and push links: two plain sources, instrumented whole.
  add_executable(open_url_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/OpenUrlFuzz.cpp
                 ${PROJECT_SOURCE_DIR}/services/OpenUrl.cpp ${PROJECT_SOURCE_DIR}/platform/core/PercentEncoding.cpp)
  target_include_directories(open_url_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(open_url_fuzz PRIVATE ${QUORLIN_WARNINGS} -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(open_url_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
