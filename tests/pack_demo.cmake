# The demo catalogue, made from assets/demo by quorlin-pack at build time. Only optimised
# builds make it (rendering under the sanitizers is slow and proves nothing more), and only
# when its sources or the tool changed.
set(_quorlin_release_types Release RelWithDebInfo MinSizeRel)
if(NOT QUORLIN_SANITIZE AND CMAKE_BUILD_TYPE IN_LIST _quorlin_release_types)
  set(QUORLIN_DEMO_CATALOGUE_DIR ${CMAKE_BINARY_DIR}/demo-catalogue)
  file(GLOB_RECURSE _quorlin_demo_sources CONFIGURE_DEPENDS ${QUORLIN_ASSETS_DIR}/demo/*)
  add_custom_command(
    OUTPUT ${QUORLIN_DEMO_CATALOGUE_DIR}/catalogue.json
    COMMAND quorlin-pack catalogue ${QUORLIN_ASSETS_DIR}/demo ${QUORLIN_DEMO_CATALOGUE_DIR} --jobs 2
    DEPENDS quorlin-pack ${_quorlin_demo_sources}
    COMMENT "Building the demo catalogue"
    VERBATIM)
  add_custom_target(demo_catalogue ALL DEPENDS ${QUORLIN_DEMO_CATALOGUE_DIR}/catalogue.json)
  if(TARGET test_pack)
    add_dependencies(test_pack demo_catalogue)
    target_compile_definitions(test_pack PRIVATE QUORLIN_DEMO_CATALOGUE_DIR="${QUORLIN_DEMO_CATALOGUE_DIR}")
  endif()
endif()
