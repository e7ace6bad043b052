# The unit tests: one program per subsystem folder of tests/, on that subsystem's library, and the
# fakes of tests/support they share.
#
# A folder's own files are tested on both hosts; those of tests/<area>/posix/ and
# tests/<area>/windows/ (tests/support/<host>/ likewise) on that host only.
enable_testing()
if(KORVELIN_HOST STREQUAL windows)
  # GoogleTest built from Debian's sources with the cross compiler.
  set(KORVELIN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KORVELIN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The sources of tests/<folder> for the host built for.
function(korvelin_test_sources out folder)
  file(GLOB shared CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  file(GLOB own CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/${KORVELIN_HOST}/*.cpp)
  set(${out} ${shared} ${own} PARENT_SCOPE)
endfunction()

korvelin_test_sources(support_sources support)
add_library(korvelin_test_support STATIC ${support_sources})
# Here the fake console reports a scripted check that never ran as a failure of the test.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/fake_console.cpp PROPERTIES
                            COMPILE_DEFINITIONS KORVELIN_FAKE_CONSOLE_GTEST)
target_include_directories(korvelin_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests
                                                         ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvelin_test_support PUBLIC korvelin_platform korvelin_samples
                                                   GTest::gtest GTest::gmock)
# GCC 12 at -O3 warns, falsely, of overlapping copies in std::string's operator+ with a literal
# before a temporary (gone in GCC 13), and with the sanitizers of uninitialized std::function
# members inside std::regex. The program's own code is written around both; the code of the
# tests and benchmarks, which all build on this library, need not be.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(korvelin_test_support PUBLIC -Wno-restrict)
  if(KORVELIN_SANITIZE)
    target_compile_options(korvelin_test_support PUBLIC -Wno-maybe-uninitialized)
  endif()
endif()

# On Windows the test programs run under wine in a pseudo-terminal (make windows-test), not
# through ctest.
foreach(area platform screen forms picker game cli app)
  korvelin_test_sources(test_sources ${area})
  if(test_sources)
    add_executable(${area}_tests ${test_sources})
    target_link_libraries(${area}_tests PRIVATE korvelin_${area} korvelin_test_support
                                                GTest::gtest_main)
    if(KORVELIN_HOST STREQUAL posix)
      gtest_discover_tests(${area}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
    endif()
    list(APPEND unit_test_programs ${area}_tests)
  endif()
endforeach()
add_custom_target(unit_tests DEPENDS ${unit_test_programs})

# The command table is checked against the man page (under wine, the Unix root is drive Z:).
if(KORVELIN_HOST STREQUAL windows)
  target_compile_definitions(cli_tests PRIVATE KORVELIN_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}")
else()
  target_compile_definitions(cli_tests PRIVATE KORVELIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# F1's scan timed alike in both builds, for the Windows build's figures under wine beside Linux's
# (bench/hosts/scan_hosts.sh: make bench-windows).
add_executable(scan_hosts EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/hosts/scan_hosts.cpp)
target_link_libraries(scan_hosts PRIVATE korvelin_app korvelin_test_support)
