# The manual page and the notes, installed as distributions install them:
# compressed with `gzip -9n` (the same bytes on every build), and the
# licence in a machine-readable copyright file.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed "${PROJECT_BINARY_DIR}/compressed")
foreach(document docs/chessboard.1 CHANGELOG)
  get_filename_component(name "${document}" NAME)
  add_custom_command(OUTPUT "${compressed}/${name}.gz"
                     COMMAND "${CMAKE_COMMAND}" -E make_directory "${compressed}"
                     COMMAND "${GZIP_PROGRAM}" -9n -c "${PROJECT_SOURCE_DIR}/${document}" > "${compressed}/${name}.gz"
                     DEPENDS "${document}"
                     VERBATIM)
  list(APPEND compressed_documents "${compressed}/${name}.gz")
endforeach()
add_custom_target(documents ALL DEPENDS ${compressed_documents})

# The copyright file says in its own format what LICENSE says.
file(READ LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )?([^\n]*)\n\n" "" licence_text "${licence}")
set(holder "${CMAKE_MATCH_2}")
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

install(FILES "${compressed}/chessboard.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${compressed}/CHANGELOG.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog.gz)
install(FILES README.md "${PROJECT_BINARY_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README shows it from docs/.
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
