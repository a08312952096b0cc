# The main list on the headless backend, with the loopback test server as its API host.
quorlin_test(test_screens_main DIR screens/main DEPS screens platform)
if(TARGET test_screens_main)
  target_link_libraries(test_screens_main PRIVATE quorlin_test_http)
endif()
