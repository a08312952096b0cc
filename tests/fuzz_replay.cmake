# libFuzzer target for the replay reader (see tests/fuzz.cmake for the flags and why the
# platform core is left uninstrumented).
if(QUORLIN_FUZZ)
  target_compile_options(playroom_replay PRIVATE ${QUORLIN_FUZZ_FLAGS})
  add_executable(replay_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ReplayFuzz.cpp)
  target_compile_options(replay_fuzz PRIVATE ${QUORLIN_WARNINGS} -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(replay_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(replay_fuzz PRIVATE playroom_replay)
endif()
