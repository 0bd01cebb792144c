# Tests of the Windows module, run from the Linux build: cross-build it with MinGW-w64, check
# the file, and run the Windows programs under Wine in a session of their own (its prefix and
# a virtual display, in the build tree).
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
find_program(MINGW_WINDRES x86_64-w64-mingw32-windres)
find_program(WINE_PROGRAM NAMES wine wine64)
find_program(WINESERVER_PROGRAM wineserver)
find_program(XVFB_PROGRAM Xvfb)
foreach(tool MINGW_CXX MINGW_OBJDUMP MINGW_WINDRES WINE_PROGRAM WINESERVER_PROGRAM XVFB_PROGRAM)
  if(NOT ${tool})
    list(APPEND missing ${tool})
  endif()
endforeach()
if(missing)
  # Skipped, not failed: without the cross compiler or Wine there is nothing to run them on.
  string(REPLACE ";" ", " missing "${missing}")
  message(STATUS "Windows module tests skipped: not found: ${missing} (scripts/install-deps.sh installs them)")
  add_test(NAME windows_module_tests_skipped
           COMMAND ${CMAKE_COMMAND} -E echo "skipped: no MinGW-w64 cross compiler, Wine or Xvfb (${missing})")
  set_tests_properties(windows_module_tests_skipped PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
  return()
endif()

set(WIN64_DIR ${CMAKE_BINARY_DIR}/win64)
set(WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(WIN64_BUNDLE ${WIN64_DIR}/Zorvalith.vst3)
set(WIN64_TESTS ${WIN64_DIR}/tests/windows)
set(WINE_SESSION sh ${CMAKE_CURRENT_SOURCE_DIR}/wine-session.sh)
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)

# The cross build: the module and the Windows programs below.
set(windows_programs
  zorvalith_vst3 zorvalith-render module_entry_tests editor_window_tests sndfile_wav_tests
  parameter_tests zorvalith_dsp_units_test zorvalith_engine_test zorvalith_engine_oracle_test
  editor_control_tests editor_tests)
string(REPLACE ";" "," windows_programs "${windows_programs}")
add_test(NAME windows_cross_build
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${WIN64_DIR}
                 -DSDK_ROOT=${VST3_SDK_ROOT} -DJOBS=${jobs}
                 -DTARGETS=${windows_programs}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cross-build.cmake)
set_tests_properties(windows_cross_build PROPERTIES FIXTURES_SETUP windows_build TIMEOUT 1200)

# Wine's first start builds the prefix; it and the display live until the last Wine test ends.
# It follows the build: Wine's services end when idle, and starting them again costs seconds.
add_test(NAME windows_wine_start COMMAND ${WINE_SESSION} start ${WINE_DIR})
add_test(NAME windows_wine_stop COMMAND ${WINE_SESSION} stop ${WINE_DIR})
set_tests_properties(windows_wine_start PROPERTIES FIXTURES_SETUP wine FIXTURES_REQUIRED windows_build TIMEOUT 300)
set_tests_properties(windows_wine_stop PROPERTIES FIXTURES_CLEANUP wine)

# windows_wine_test(NAME PROGRAM [ARGS...]): a Windows program run under Wine.
function(windows_wine_test name)
  add_test(NAME ${name} COMMAND ${WINE_SESSION} run ${WINE_DIR} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "windows_build;wine" TIMEOUT 300)
endfunction()

add_test(NAME windows_module_file
         COMMAND ${CMAKE_COMMAND} -DBUNDLE=${WIN64_BUNDLE} -DOBJDUMP=${MINGW_OBJDUMP} -DWINDRES=${MINGW_WINDRES}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check-module-file.cmake)
set_tests_properties(windows_module_file PROPERTIES FIXTURES_REQUIRED windows_build)

# The platform-neutral suites, built for Windows: parameters, the engine's units and its
# comparison with the reference engine, the controls and the editor.
windows_wine_test(windows_parameter_tests ${WIN64_DIR}/tests/parameter/parameter_tests.exe)
windows_wine_test(windows_dsp_unit_tests ${WIN64_DIR}/tests/dsp/zorvalith_dsp_units_test.exe)
windows_wine_test(windows_engine_oracle_tests ${WIN64_DIR}/tests/dsp/zorvalith_engine_oracle_test.exe)
# The pinned output bits come from glibc's sinf, cosf and powf, whose last bits the Windows
# runtime's do not share: the render comparison below measures that difference instead. The
# pattern takes in the test on every lane path.
windows_wine_test(windows_engine_tests ${WIN64_DIR}/tests/dsp/zorvalith_engine_test.exe
                  --gtest_filter=-*EngineOutput.MatchesPinnedBitsInEveryScenario*)
windows_wine_test(windows_editor_control_tests ${WIN64_DIR}/tests/gui/editor/editor_control_tests.exe)
windows_wine_test(windows_editor_tests ${WIN64_DIR}/tests/gui/editor/editor_tests.exe)
windows_wine_test(windows_module_entry ${WIN64_TESTS}/module_entry_tests.exe)
windows_wine_test(windows_wav_files ${WIN64_TESTS}/sndfile_wav_tests.exe)
# The editor in a window of a small host on the virtual display; its screenshots (the editor,
# and with the credits open) are kept.
windows_wine_test(windows_editor_window ${WIN64_TESTS}/editor_window_tests.exe ${WIN64_BUNDLE}
                  ${CMAKE_CURRENT_BINARY_DIR}/editor-screenshot.png)

# The same scenario through the Linux renderer and bundle and through the Windows renderer and
# module under Wine.
add_executable(compare_renders compare_renders.cpp)
target_compile_options(compare_renders PRIVATE ${ZORVALITH_WARNINGS})
add_test(NAME windows_render_matches_linux
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/render-comparison.sh ${WINE_DIR}
                 $<TARGET_FILE:zorvalith-render> $<TARGET_FILE:zorvalith_vst3>
                 ${WIN64_DIR}/zorvalith-render.exe ${WIN64_BUNDLE} $<TARGET_FILE:compare_renders>
                 ${CMAKE_CURRENT_BINARY_DIR}/renders)
set_tests_properties(windows_render_matches_linux PROPERTIES FIXTURES_REQUIRED "windows_build;wine" TIMEOUT 600)
