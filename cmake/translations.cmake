# The program's messages in other languages: po/LINGUAS names them, and
# po/LANGUAGE.po translates po/chessboard.pot (`cmake --build build --target
# pot` extracts it again from the sources). On POSIX each becomes a gettext
# catalogue, checked by msgfmt and installed in the locale folder; where the
# C library has no gettext (macOS, some BSDs) or msgfmt is missing (Debian:
# gettext), the messages stay English. Windows builds its string table from
# the same files (cmake/string-table.cmake).
file(STRINGS po/LINGUAS languages REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS po/LINGUAS)

find_program(XGETTEXT_PROGRAM xgettext)
if(XGETTEXT_PROGRAM)
  file(GLOB_RECURSE translated_sources RELATIVE "${PROJECT_SOURCE_DIR}" CONFIGURE_DEPENDS src/*.cpp)
  set(xgettext_options --language=C++ --keyword=Translate --from-code=UTF-8 --add-comments=TRANSLATORS:
                       --package-name=${PROJECT_NAME} --package-version=${PROJECT_VERSION}
                       --msgid-bugs-address=${bug_address} "--copyright-holder=the chessboard authors")
  add_custom_target(pot COMMAND "${XGETTEXT_PROGRAM}" ${xgettext_options} -o po/chessboard.pot ${translated_sources}
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" VERBATIM)
endif()

if(WIN32)
  include(cmake/string-table.cmake)
  return()
endif()

include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <libintl.h>\nint main() { return dgettext(\"d\", \"m\") == nullptr; }"
                          CHESSBOARD_HAVE_GETTEXT)
option(CHESSBOARD_NLS "Translate the program's messages with the C library's gettext" ${CHESSBOARD_HAVE_GETTEXT})
target_compile_definitions(chessboard_sources PRIVATE CHESSBOARD_NLS=$<BOOL:${CHESSBOARD_NLS}>
                                              CHESSBOARD_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")
find_program(MSGFMT_PROGRAM msgfmt)
set(catalogues "")
if(CHESSBOARD_NLS AND MSGFMT_PROGRAM)
  foreach(language IN LISTS languages)
    set(catalogue "${PROJECT_BINARY_DIR}/messages/${language}/LC_MESSAGES/chessboard.mo")
    get_filename_component(folder "${catalogue}" DIRECTORY)
    add_custom_command(OUTPUT "${catalogue}"
                       COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
                       COMMAND "${MSGFMT_PROGRAM}" --check -o "${catalogue}" "${PROJECT_SOURCE_DIR}/po/${language}.po"
                       DEPENDS po/${language}.po
                       COMMENT "Checking and compiling the ${language} messages"
                       VERBATIM)
    list(APPEND catalogues "${catalogue}")
    install(FILES "${catalogue}" DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endforeach()
  add_custom_target(translations ALL DEPENDS ${catalogues})
  add_dependencies(chessboard translations)  # so that installing what was built installs them too
elseif(CHESSBOARD_NLS)
  message(STATUS "msgfmt not found: the messages are not translated (Debian: gettext)")
else()
  message(STATUS "no gettext in the C library: the messages are not translated")
endif()
