# The image-bytes tests encode their PNG and JPEG inputs through SDL_image.
if(TARGET test_platform_engine)
  target_link_libraries(test_platform_engine PRIVATE PkgConfig::SDL2)
endif()
