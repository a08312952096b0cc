# quorlin-server: its library in-process on loopback, and the built executable end to end.
pkg_check_modules(SERVER_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SERVER_TEST_LIBPQ REQUIRED IMPORTED_TARGET libpq)
quorlin_test(test_server DIR server DEPS server_lib PkgConfig::SERVER_TEST_HTTPLIB PkgConfig::SERVER_TEST_LIBPQ)
if(TARGET test_server)
  add_dependencies(test_server quorlin-server quorlin-load)
  target_compile_definitions(test_server PRIVATE QUORLIN_SERVER_EXE="$<TARGET_FILE:quorlin-server>"
    QUORLIN_LOAD_EXE="$<TARGET_FILE:quorlin-load>")
  # The same tests once more on PostgreSQL: one process, so one throw-away cluster for them all
  # (each test takes a database of its own). Skipped test by test where PostgreSQL is missing.
  add_test(NAME server_on_postgresql COMMAND test_server)
  set_tests_properties(server_on_postgresql PROPERTIES ENVIRONMENT "QUORLIN_TEST_DB=postgresql" TIMEOUT 900
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
