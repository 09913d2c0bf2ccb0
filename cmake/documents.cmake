# The documents as each platform installs them. Windows: the notes beside
# the program, as text files Windows opens (.txt) with CR LF line ends. Elsewhere,
# as distributions install them: the manual page and the changelog
# compressed with `gzip -9n` (the same bytes on every build), and the
# licence in a machine-readable copyright file. Without gzip they are
# installed as they are. Either way the README's link to the licence points
# at the file installed beside it.
set(installed_documents "${PROJECT_BINARY_DIR}/installed-documents")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md README.zh-CN.md HACKING.md LICENSE CHANGELOG)

# Copies `source` to `name` among the installed documents, with its links
# to LICENSE pointing at `licence` and, where `crlf`, CR LF line ends.
function(installed_document source name licence crlf)
  file(READ "${source}" text)
  string(REPLACE "](LICENSE)" "](${licence})" text "${text}")
  if(crlf)
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE "${installed_documents}/${name}" "${text}")
endfunction()

# The READMEs, English and Chinese, which link to each other, and the
# developer's guide that the English one links to.
set(readmes README.md README.zh-CN.md HACKING.md)

if(WIN32)
  foreach(readme IN LISTS readmes)
    installed_document(${readme} ${readme} LICENSE.txt ON)
    list(APPEND notes "${installed_documents}/${readme}")
  endforeach()
  installed_document(LICENSE LICENSE.txt LICENSE.txt ON)
  installed_document(CHANGELOG CHANGELOG.txt LICENSE.txt ON)
  install(FILES ${notes} "${installed_documents}/LICENSE.txt" "${installed_documents}/CHANGELOG.txt" DESTINATION .)
  install(FILES docs/screenshot.png DESTINATION docs)
  return()
endif()

find_program(GZIP_PROGRAM gzip)
set(compressed "${PROJECT_BINARY_DIR}/compressed")
set(manual docs/chessboard.1)
set(chinese_manual docs/chessboard.zh_CN.1)
set(changelog CHANGELOG)
if(GZIP_PROGRAM)
  foreach(document manual chinese_manual changelog)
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
add_custom_target(documents ALL DEPENDS ${manual} ${chinese_manual} ${changelog})
add_dependencies(chessboard documents)  # so that installing what was built installs them too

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
get_filename_component(manual_suffix "${chinese_manual}" EXT)
string(REPLACE ".zh_CN" "" manual_suffix "${manual_suffix}")
install(FILES "${chinese_manual}" DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1 RENAME "chessboard${manual_suffix}")
get_filename_component(changelog_suffix "${changelog}" EXT)
install(FILES "${changelog}" DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME "changelog${changelog_suffix}")
foreach(readme IN LISTS readmes)
  installed_document(${readme} ${readme} copyright OFF)
  install(FILES "${installed_documents}/${readme}" DESTINATION ${CMAKE_INSTALL_DOCDIR})
endforeach()
install(FILES "${PROJECT_BINARY_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README shows it from docs/.
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
