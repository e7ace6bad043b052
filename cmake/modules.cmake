# The program's libraries and the program itself, and the made-up game files of the demo and the
# tests.
#
# One static library per subsystem; the folders are the modules. Dependencies point downward:
# app -> picker, forms -> screen -> platform; app, cli -> game -> platform. Each test program
# links its own module's library only, so a call upward does not link; the include_layers test
# checks the includes.
function(korvelin_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  # The host's own half of a module sits in a folder named for the host.
  file(GLOB host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/${KORVELIN_HOST}/*.cpp)
  list(APPEND sources ${host_sources})
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(sources)
    add_library(korvelin_${name} STATIC ${sources})
    target_include_directories(korvelin_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(korvelin_${name} PUBLIC ${ARGN})
  else()
    add_library(korvelin_${name} INTERFACE)
    target_include_directories(korvelin_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(korvelin_${name} INTERFACE ${ARGN})
  endif()
endfunction()

if(KORVELIN_HOST STREQUAL posix)
  find_library(TINFO_LIBRARY NAMES tinfo ncursesw ncurses REQUIRED)
  korvelin_module(platform ${TINFO_LIBRARY})
else()
  korvelin_module(platform)
endif()
korvelin_module(screen korvelin_platform)
korvelin_module(forms korvelin_screen)
korvelin_module(picker korvelin_screen)
korvelin_module(game korvelin_platform)
# The version is the project's, in a header generated into the build tree.
configure_file(${CMAKE_SOURCE_DIR}/src/game/version.h.in
               ${CMAKE_BINARY_DIR}/generated/game/version.h @ONLY)
target_include_directories(korvelin_game PUBLIC ${CMAKE_BINARY_DIR}/generated)
korvelin_module(cli korvelin_game)
korvelin_module(app korvelin_forms korvelin_picker korvelin_game)

# main() picks the command line or the full-screen program.
add_executable(korvelin src/app/main.cpp)
target_link_libraries(korvelin PRIVATE korvelin_app korvelin_cli)
set_target_properties(korvelin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Made-up game files for the demo and the tests (tools/); built, never installed.
add_library(korvelin_samples STATIC ${CMAKE_SOURCE_DIR}/tools/samples.cpp)
target_include_directories(korvelin_samples PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(korvelin-samples ${CMAKE_SOURCE_DIR}/tools/make_samples.cpp)
target_link_libraries(korvelin-samples PRIVATE korvelin_samples)
set_target_properties(korvelin-samples PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
