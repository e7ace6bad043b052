# The dependency rule, read off the includes of every file under ${SOURCE_DIR}/src:
#   app -> picker, forms -> screen -> platform;  app, cli -> game -> platform.
# A module includes its own headers and those of the modules below it, never one above or
# beside it; only main() (app/main.cpp) sees the command line, since it picks cli or app.
# Nothing outside platform/ includes a header of the host system. A module's own headers
# (NAME_detail.h, NAME_internal.h) are included only by that module and by its tests
# (tests/<module>/); the tests are read for that rule alone.
#
#   cmake -DSOURCE_DIR=<tree> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)

set(may_include_platform platform)
set(may_include_screen screen platform)
set(may_include_forms forms screen platform)
set(may_include_picker picker screen platform)
set(may_include_game game platform)
set(may_include_cli cli game platform)
set(may_include_app app forms picker screen game platform)
set(may_include_app/main.cpp ${may_include_app} cli)

# POSIX and Windows headers; the C and C++ standard headers are everyone's.
set(host_headers
    arpa/inet.h conio.h dirent.h direct.h dlfcn.h fcntl.h fnmatch.h glob.h grp.h io.h langinfo.h
    malloc.h netdb.h poll.h pthread.h pty.h pwd.h sched.h signal.h strings.h term.h termios.h
    unistd.h utmp.h windows.h winsock2.h)

set(own_header "^(([^/\"]+)/[^\"]*_(detail|internal)\\.h)$")

# Appends to errors the includes of path (under SOURCE_DIR, in module) of a module's own headers
# that belong to another module.
function(check_own_headers path module)
  file(STRINGS ${SOURCE_DIR}/${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(header MATCHES "${own_header}" AND NOT CMAKE_MATCH_2 STREQUAL module)
      string(APPEND errors "${path}: includes ${header}, which is for ${CMAKE_MATCH_2}/ and its tests only\n")
    endif()
  endforeach()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(errors "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" module "${file}")
  if(DEFINED may_include_${file})
    set(allowed ${may_include_${file}})
  elseif(DEFINED may_include_${module})
    set(allowed ${may_include_${module}})
  else()
    string(APPEND errors "src/${file}: not in a module of the dependency rule\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "include[ \t]*\"(([^/\"]+)/[^\"]*)\"")
      if(NOT CMAKE_MATCH_2 IN_LIST allowed)
        string(APPEND errors "src/${file}: includes ${CMAKE_MATCH_1}\n")
      endif()
    elseif(line MATCHES "include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      string(TOLOWER "${header}" lower)
      if(NOT module STREQUAL "platform" AND (lower IN_LIST host_headers OR lower MATCHES "^sys/"))
        string(APPEND errors "src/${file}: includes the host header <${header}>\n")
      endif()
    endif()
  endforeach()
  check_own_headers(src/${file} ${module})
endforeach()

# The tests of tests/<module>/ (the include rule's own trees aside).
file(GLOB_RECURSE test_files RELATIVE ${SOURCE_DIR}/tests ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/tests/*.cpp)
foreach(file IN LISTS test_files)
  string(REGEX MATCH "^[^/]+" area "${file}")
  if(NOT area STREQUAL "layers")
    check_own_headers(tests/${file} ${area})
  endif()
endforeach()

if(NOT files)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}/src")
endif()
if(errors)
  message(FATAL_ERROR "Includes against the dependency rule:\n${errors}")
endif()
