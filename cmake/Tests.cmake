# The tests: every GoogleTest case is a ctest entry of its own, so that one
# case can be run with `ctest -R`.
include(GoogleTest)
find_package(Threads REQUIRED)

# The tests see no per-user configuration file of whoever runs them.
set(SELKORA_TEST_ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-config-home")

# The layers hold: no include in the wrong direction.
add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR}
                             -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_layers.cmake)
set_tests_properties(layers PROPERTIES LABELS unit)

# Unit tests: each beside its module.
add_executable(selkora_tests
  platform/ascii_test.cpp
  platform/capture_test.cpp
  platform/console_test.cpp
  platform/display_map_test.cpp
  platform/dos_test.cpp
  platform/input_chain_test.cpp
  platform/keys_test.cpp
  platform/modes_test.cpp
  platform/out_text_test.cpp
  platform/painter_exit_test.cpp
  platform/painter_test.cpp
  platform/parameters_test.cpp
  platform/screen_model_test.cpp
  platform/screen_model_write_test.cpp
  platform/sjis_test.cpp
  platform/std_streams_test.cpp
  platform/locale_test.cpp
  platform/terminfo_test.cpp
  src/block_source_test.cpp
  src/loader_test.cpp
  src/main_events_test.cpp
  src/main_test.cpp
  src/ops_test.cpp
  src/options_test.cpp
  src/output_test.cpp
  src/pieces_test.cpp
  src/reading_choice_test.cpp
  src/screen_test.cpp
  src/sjis_reading_test.cpp
  src/store_test.cpp
  src/utf8_reading_test.cpp
)
target_link_libraries(selkora_tests PRIVATE selkora_app selkora_testing GTest::gtest GTest::gtest_main util
  Threads::Threads)
target_include_directories(selkora_tests PRIVATE ${SELKORA_TERM_H_DIR})
gtest_discover_tests(selkora_tests
  PROPERTIES ENVIRONMENT "${SELKORA_TEST_ENVIRONMENT}" LABELS unit)

# A small console program that drives the platform layer in a real terminal.
add_executable(selkora_probe tests/probe.cpp)
target_link_libraries(selkora_probe PRIVATE selkora_platform)

# An allocator that fails from the Nth call on, preloaded by the tests of
# running out of memory.
add_library(selkora_fail_malloc MODULE tests/fail_malloc.c)

# End-to-end tests: the real binary in a private tmux server. Without tmux
# each case reports itself as skipped.
add_executable(selkora_e2e
  tests/tmux.cpp
  tests/terminal_text_test.cpp
  tests/processes.cpp
  tests/e2e_needs_tmux.cpp
  tests/e2e_platform_test.cpp
  tests/e2e_startup_test.cpp
  tests/e2e_list_test.cpp
  tests/e2e_dialogs_test.cpp
  tests/e2e_command_line_test.cpp
  tests/e2e_terminals_test.cpp
  tests/e2e_memory_test.cpp
  tests/e2e_faults_test.cpp
  tests/e2e_loader_test.cpp
  tests/e2e_messages_test.cpp
  tests/e2e_modes_test.cpp
  tests/e2e_mouse_test.cpp
  tests/e2e_height_test.cpp
)
target_link_libraries(selkora_e2e PRIVATE selkora_testing GTest::gtest GTest::gtest_main util)
target_compile_definitions(selkora_e2e PRIVATE
  SELKORA_BINARY="$<TARGET_FILE:selkora>"
  SELKORA_PROBE="$<TARGET_FILE:selkora_probe>"
  SELKORA_FAIL_MALLOC="$<TARGET_FILE:selkora_fail_malloc>"
  SELKORA_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  SELKORA_VERSION_TEXT="${PROJECT_VERSION}")
if(SELKORA_SANITIZE)
  target_compile_definitions(selkora_e2e PRIVATE SELKORA_SANITIZED)
endif()
add_dependencies(selkora_e2e selkora selkora_probe selkora_fail_malloc)
gtest_discover_tests(selkora_e2e
  PROPERTIES ENVIRONMENT "${SELKORA_TEST_ENVIRONMENT}" TIMEOUT 120 LABELS e2e)

# End-to-end tests in a real xterm on a private Xvfb display; each case
# reports itself as skipped where xterm, Xvfb or xdotool is missing.
add_executable(selkora_e2e_xterm
  tests/xterm.cpp
  tests/processes.cpp
  tests/e2e_xterm_test.cpp
  tests/e2e_xterm_euc_test.cpp
)
target_link_libraries(selkora_e2e_xterm PRIVATE selkora_testing GTest::gtest GTest::gtest_main)
target_compile_definitions(selkora_e2e_xterm PRIVATE
  SELKORA_BINARY="$<TARGET_FILE:selkora>"
  SELKORA_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
add_dependencies(selkora_e2e_xterm selkora)
gtest_discover_tests(selkora_e2e_xterm DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  PROPERTIES ENVIRONMENT "${SELKORA_TEST_ENVIRONMENT}" TIMEOUT 120 LABELS e2e)

# The manuals format cleanly and carry the version.
foreach(page en:doc/selkora.1 ja:doc/ja/selkora.1)
  string(REPLACE ":" ";" page "${page}")
  list(GET page 0 language)
  list(GET page 1 file)
  add_test(NAME manual.${language}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/${file}
            -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckManual.cmake)
  set_tests_properties(manual.${language} PROPERTIES
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" LABELS manual)
endforeach()
