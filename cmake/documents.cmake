# The manual page and the notes, installed as distributions install them:
# compressed with `gzip -9n` (the same bytes on every build), and the
# licence in a machine-readable copyright file. Without gzip they are
# installed as they are.
find_program(GZIP_PROGRAM gzip)
set(compressed "${PROJECT_BINARY_DIR}/compressed")
set(manual docs/chessboard.1)
set(changelog CHANGELOG)
if(GZIP_PROGRAM)
  foreach(document manual changelog)
    get_filename_component(name "${${document}}" NAME)
    add_custom_command(OUTPUT "${compressed}/${name}.gz"
                       COMMAND "${CMAKE_COMMAND}" -E make_directory "${compressed}"
                       COMMAND "${GZIP_PROGRAM}" -9n -c "${PROJECT_SOURCE_DIR}/${${document}}" > "${compressed}/${name}.gz"
                       DEPENDS "${${document}}"
                       VERBATIM)
    set(${document} "${compressed}/${name}.gz")
  endforeach()
else()
  message(STATUS "gzip not found: the manual page and the changelog are installed uncompressed")
endif()
add_custom_target(documents ALL DEPENDS ${manual} ${changelog})

# The copyright file says in its own format what LICENSE says.
file(READ LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )?([^\n]*)\n\n" "" licence_text "${licence}")
set(holder "${CMAKE_MATCH_2}")
if(holder STREQUAL "")
  message(FATAL_ERROR "LICENSE does not start as an MIT licence with its copyright line")
endif()
string(REGEX REPLACE "\n+$" "" licence_text "${licence_text}")
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
file(WRITE "${PROJECT_BINARY_DIR}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     " ${licence_text}\n")

install(FILES "${manual}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
get_filename_component(changelog_suffix "${changelog}" EXT)
install(FILES "${changelog}" DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME "changelog${changelog_suffix}")
install(FILES README.md "${PROJECT_BINARY_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README shows it from docs/.
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
