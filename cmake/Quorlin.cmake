# Shared build settings and the small helpers every layer uses.

set(QUORLIN_WARNINGS -Wall -Wextra)
if(QUORLIN_WERROR)
  list(APPEND QUORLIN_WARNINGS -Werror)
endif()

if(QUORLIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(QUORLIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(QUORLIN_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)

# quorlin_library(NAME DIR <dir> [DEPS ...] [PRIVATE_DEPS ...])
# Globs the .cpp files of one directory (not recursive) into a static library.
# Sources are globbed so that adding a file needs no CMake edit.
function(quorlin_library name)
  cmake_parse_arguments(Q "" "DIR" "DEPS;PRIVATE_DEPS;SUBDIRS" ${ARGN})
  set(dirs ${Q_DIR} ${Q_SUBDIRS})
  set(srcs)
  foreach(d IN LISTS dirs)
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${QUORLIN_ROOT})
    target_link_libraries(${name} INTERFACE ${Q_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${QUORLIN_ROOT})
  target_compile_options(${name} PRIVATE ${QUORLIN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${Q_DEPS} PRIVATE ${Q_PRIVATE_DEPS})
endfunction()

# quorlin_test(NAME DIR <dir> DEPS ...): one gtest executable from a test directory.
function(quorlin_test name)
  cmake_parse_arguments(Q "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${Q_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${QUORLIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUORLIN_ASSETS_DIR="${QUORLIN_ASSETS_DIR}"
    QUORLIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${Q_DIR}/data")
  # The tests' default data folder is the build tree's own, never the user's (and not shared by
  # the release and sanitizer builds): what one run saves there cannot change the next.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QUORLIN_DATA_DIR=${CMAKE_BINARY_DIR}/test-data-dir")
endfunction()
