# The Windows programs that the Wine tests run (cross build).

# A module made of the Windows entry point alone, and the tests that load it.
add_library(entry_probe MODULE entry_probe.cpp)
target_link_libraries(entry_probe PRIVATE vst3sdk_entry)
target_compile_options(entry_probe PRIVATE ${ZORVALITH_WARNINGS})
set_target_properties(entry_probe PROPERTIES PREFIX "")
zorvalith_add_test(module_entry_tests SOURCES module_entry_test.cpp)
add_dependencies(module_entry_tests entry_probe)

# A small host that opens the editor in a window and drives it with synthetic input.
add_executable(editor_window_tests editor_window_test.cpp)
target_link_libraries(editor_window_tests PRIVATE zorvalith_host zorvalith_parameter GTest::gtest ole32 windowscodecs)
target_compile_options(editor_window_tests PRIVATE ${ZORVALITH_WARNINGS})

# The renderer's WAV files.
zorvalith_add_test(sndfile_wav_tests SOURCES sndfile_wav_test.cpp LIBS sndfile_wav)
