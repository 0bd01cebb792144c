# GoogleTest for the cross build, compiled from the sources of Debian's googletest package,
# offering the same targets as the native package (GTest::gtest, GTest::gtest_main, GTest::gmock).
set(GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources to build for the target")

if(NOT TARGET GTest::gtest)
  if(NOT EXISTS "${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    set(GTest_FOUND FALSE)
    set(GTest_NOT_FOUND_MESSAGE "no GoogleTest sources at GOOGLETEST_SOURCE_DIR='${GOOGLETEST_SOURCE_DIR}' (Debian's googletest package)")
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(_gtest_target gtest gtest_main gmock gmock_main)
    target_compile_options(${_gtest_target} PRIVATE -w)
  endforeach()
endif()
set(GTest_FOUND TRUE)
