# The Linux build's checks beyond the unit tests: the include rule, the end-to-end tests, the
# Windows build's full-screen program driven from here, and the stress run.

# The dependency rule on the includes: the sources, and a tree that breaks it, so that the check
# is seen to fail.
set(check_includes ${CMAKE_SOURCE_DIR}/tests/layers/check_includes.cmake)
add_test(NAME include_layers
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${check_includes})
add_test(NAME include_layers_upward
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/layers/broken
                 -P ${check_includes})
set_tests_properties(include_layers_upward PROPERTIES
                     PASS_REGULAR_EXPRESSION "src/game/upward.h: includes app/app.h")
add_test(NAME include_layers_host
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/layers/broken
                 -P ${check_includes})
set_tests_properties(include_layers_host PROPERTIES
                     PASS_REGULAR_EXPRESSION "src/screen/host.cpp: includes the host header <unistd.h>")
foreach(case app_peek:src/app/peek.cpp:picker/picker_internal.h
             tests_peek:tests/cli/peek_test.cpp:forms/forms_internal.h)
  string(REPLACE ":" ";" case ${case})
  list(GET case 0 name)
  list(GET case 1 file)
  list(GET case 2 header)
  add_test(NAME include_layers_${name}
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/layers/broken
                   -P ${check_includes})
  set_tests_properties(include_layers_${name} PROPERTIES
                       PASS_REGULAR_EXPRESSION "${file}: includes ${header}, which is for")
endforeach()
set_tests_properties(include_layers include_layers_upward include_layers_host
                     include_layers_app_peek include_layers_tests_peek PROPERTIES LABELS unit)

# End to end: the real binary in a tmux server of its own.
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
if(e2e_sources)
  add_executable(e2e_tests ${e2e_sources})
  # The command line's tests compare its files with what the screen operations write.
  target_link_libraries(e2e_tests PRIVATE korvelin_app korvelin_cli korvelin_test_support
                                          GTest::gtest_main)
  target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(e2e_tests PRIVATE KORVELIN_BINARY="$<TARGET_FILE:korvelin>"
                             KORVELIN_SAMPLES="$<TARGET_FILE:korvelin-samples>"
                             KORVELIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(e2e_tests korvelin korvelin-samples)
  gtest_discover_tests(e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 120)
endif()

# The Windows build's full-screen program under wine in tmux: `make windows-test`, not ctest.
add_executable(windows_e2e_tests EXCLUDE_FROM_ALL
               ${CMAKE_SOURCE_DIR}/tests/e2e/windows/wine_e2e_test.cpp
               ${CMAKE_SOURCE_DIR}/tests/e2e/tmux_session.cpp
               ${CMAKE_SOURCE_DIR}/tests/e2e/pane_cells.cpp)
target_include_directories(windows_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(windows_e2e_tests PRIVATE korvelin_samples GTest::gtest_main)

# The way out, thousands of times under load with signals around it: `make stress`, not ctest.
add_executable(exit_stress EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/stress/exit_stress.cpp
                                             ${CMAKE_SOURCE_DIR}/tests/e2e/tmux_session.cpp)
target_include_directories(exit_stress PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(exit_stress PRIVATE util korvelin_samples)
