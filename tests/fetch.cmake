# The content tests download from the loopback test server.
if(TARGET test_content)
  target_link_libraries(test_content PRIVATE quorlin_test_http)
endif()
