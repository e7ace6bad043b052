# The Windows build's program and its download (`make windows`).
target_link_options(korvelin PRIVATE -s)  # the download holds no symbols

# The download: korvelin.exe, a README.txt for Windows users and the licence, both with Windows
# line ends.
find_program(ZIP_PROGRAM zip REQUIRED)
set(zip_dir ${CMAKE_BINARY_DIR}/zip)
set(zip ${CMAKE_BINARY_DIR}/korvelin-${PROJECT_VERSION}-windows-x64.zip)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
               ${CMAKE_BINARY_DIR}/generated/README.txt @ONLY)
set(crlf ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake)
add_custom_command(
  OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_dir} ${zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:korvelin> ${zip_dir}/korvelin.exe
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_BINARY_DIR}/generated/README.txt
          -DOUT=${zip_dir}/README.txt -P ${crlf}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/LICENSE -DOUT=${zip_dir}/LICENSE.txt
          -P ${crlf}
  COMMAND ${ZIP_PROGRAM} -q -X -j ${zip} ${zip_dir}/korvelin.exe ${zip_dir}/README.txt
          ${zip_dir}/LICENSE.txt
  DEPENDS korvelin ${CMAKE_BINARY_DIR}/generated/README.txt ${CMAKE_SOURCE_DIR}/LICENSE ${crlf}
  VERBATIM)
add_custom_target(korvelin_zip DEPENDS ${zip})

# The exe's resources (packaging/windows/korvelin.rc.in): the icon, the manifest and the version,
# from the project's version ("1.01" is 1,1,0,0) and the licence's copyright line; built by
# MinGW's windres.
enable_language(RC)
math(EXPR korvelin_minor "${PROJECT_VERSION_MINOR}")
set(KORVELIN_RC_VERSION "${PROJECT_VERSION_MAJOR},${korvelin_minor},0,0")
set(KORVELIN_RC_DOTTED "${PROJECT_VERSION_MAJOR}.${korvelin_minor}.0.0")
set(KORVELIN_DESCRIPTION "KORVELIN: three- and four-player Panzer General II scenarios by e-mail")
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE KORVELIN_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(KORVELIN_ICON ${CMAKE_SOURCE_DIR}/packaging/windows/korvelin.ico)
set(KORVELIN_MANIFEST ${CMAKE_BINARY_DIR}/generated/korvelin.manifest)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/korvelin.manifest.in ${KORVELIN_MANIFEST}
               @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/korvelin.rc.in
               ${CMAKE_BINARY_DIR}/generated/korvelin.rc @ONLY)
target_sources(korvelin PRIVATE ${CMAKE_BINARY_DIR}/generated/korvelin.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/korvelin.rc PROPERTIES
                            OBJECT_DEPENDS "${KORVELIN_ICON};${KORVELIN_MANIFEST}")
