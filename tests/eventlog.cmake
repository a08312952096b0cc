# The event log: journal, reaper and uploads against loopback servers, and the soak test that
# kills the game process and the real quorlin-server at random moments.
quorlin_test(test_eventlog DIR eventlog DEPS server_lib app_bootstrap services platform quorlin_test_http)
if(TARGET test_eventlog)
  add_executable(eventlog_soak_sender eventlog/sender/SoakSender.cpp)
  target_compile_options(eventlog_soak_sender PRIVATE ${QUORLIN_WARNINGS})
  target_link_libraries(eventlog_soak_sender PRIVATE app_bootstrap services platform)
  add_dependencies(test_eventlog eventlog_soak_sender quorlin-server)
  target_compile_definitions(test_eventlog PRIVATE QUORLIN_SERVER_EXE="$<TARGET_FILE:quorlin-server>"
    SENDER_EXE="$<TARGET_FILE:eventlog_soak_sender>")
endif()
