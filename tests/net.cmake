# Loopback HTTP test server (cpp-httplib) shared by the network tests, and the platform/net tests.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(quorlin_test_http STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/TestHttpServer.cpp)
target_include_directories(quorlin_test_http PUBLIC ${QUORLIN_ROOT})
target_compile_options(quorlin_test_http PRIVATE ${QUORLIN_WARNINGS})
target_link_libraries(quorlin_test_http PUBLIC PkgConfig::CPP_HTTPLIB Threads::Threads nlohmann_json::nlohmann_json)

quorlin_test(test_platform_net DIR platform/net DEPS platform_net quorlin_test_http)
if(TARGET test_services)
  target_link_libraries(test_services PRIVATE quorlin_test_http)
endif()
