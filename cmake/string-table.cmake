# Windows: the program's messages as string-table resources, English and
# each language of po/LINGUAS, generated from the .po files, so that each
# text is translated in one place. The resources are compiled into the
# program (windres, rc), and LoadStringW picks them by the user's interface
# language. `messages-win32.inc` lists the English texts in the order of
# their numbers, for the program to find a text's number by its English.

# The Windows language and sublanguage of each language of po/LINGUAS.
set(windows_language_zh_CN "LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED")

# CMake's lists split at semicolons: the texts hold this in their place
# until they are written.
string(ASCII 31 semicolon)

# The text of the message part `keyword` (msgid, msgstr) of a .po entry,
# as a C string literal's inside.
function(po_text entry keyword out)
  string(REGEX MATCH "(^|\n)${keyword} ((\"[^\n]*\"\n)+)" found "${entry}\n")
  string(REGEX REPLACE "\"\n\"" "" text "${CMAKE_MATCH_2}")  # `"text"` and a line end
  string(LENGTH "${text}" length)
  math(EXPR length "${length} - 3")
  string(SUBSTRING "${text}" 1 ${length} text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The messages of the .po file `po`: `ids` gets each English text, `texts`
# each translation (the English where there is none), as C string
# literals' insides. (The translations are checked complete on POSIX.)
function(read_po po ids texts)
  file(READ "${po}" content)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REGEX REPLACE "\n\n+" ";" entries "${content}")
  set(english "")
  set(translated "")
  foreach(entry IN LISTS entries)
    po_text("${entry}" msgid msgid)
    po_text("${entry}" msgstr msgstr)
    if(msgstr STREQUAL "")
      set(msgstr "${msgid}")
    endif()
    if(NOT msgid STREQUAL "")
      list(APPEND english "${msgid}")
      list(APPEND translated "${msgstr}")
    endif()
  endforeach()
  set(${ids} "${english}" PARENT_SCOPE)
  set(${texts} "${translated}" PARENT_SCOPE)
endfunction()

# One STRINGTABLE of `texts`, numbered from 1, for `language`.
function(string_table language texts out)
  set(table "LANGUAGE ${language}\nSTRINGTABLE\nBEGIN\n")
  set(number 1)
  foreach(text IN LISTS texts)
    string(REPLACE "\\\"" "\"\"" text "${text}")  # a quote is doubled in a resource script
    string(APPEND table "  ${number}, \"${text}\"\n")
    math(EXPR number "${number} + 1")
  endforeach()
  set(${out} "${table}END\n" PARENT_SCOPE)
endfunction()

set(resources "${PROJECT_BINARY_DIR}/messages.rc")
set(script "#include <windows.h>\n#pragma code_page(65001)\n")
foreach(language IN LISTS languages)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS po/${language}.po)
  read_po("${PROJECT_SOURCE_DIR}/po/${language}.po" english translated)
  if(NOT DEFINED windows_language_${language})
    message(FATAL_ERROR "cmake/string-table.cmake has no Windows language for ${language}")
  endif()
  string_table("${windows_language_${language}}" "${translated}" table)
  string(APPEND script "${table}")
endforeach()
string_table("LANG_ENGLISH, SUBLANG_ENGLISH_US" "${english}" table)
string(APPEND script "${table}")
string(REPLACE "${semicolon}" ";" script "${script}")
file(CONFIGURE OUTPUT "${resources}" CONTENT "${script}" @ONLY)
list(TRANSFORM english PREPEND "\"")
list(TRANSFORM english APPEND "\",")
string(REPLACE ";" "\n" listing "${english}")
string(REPLACE "${semicolon}" ";" listing "${listing}")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/messages-win32.inc" CONTENT "${listing}\n" @ONLY)
target_sources(chessboard PRIVATE "${resources}")  # resources are linked whole, not from a library
target_include_directories(chessboard_sources PRIVATE "${PROJECT_BINARY_DIR}")
