# Fails unless po/chessboard.pot holds every message of the sources and
# each po/LANGUAGE.po translates each, none untranslated or fuzzy. Run with
# -D SOURCE=<the project> -D XGETTEXT=... -D MSGCMP=... -D OPTIONS=<xgettext's options>
# -D OUT=<a folder>.
file(GLOB_RECURSE sources RELATIVE "${SOURCE}" "${SOURCE}/src/*.cpp")
execute_process(COMMAND "${XGETTEXT}" ${OPTIONS} -o "${OUT}/fresh.pot" ${sources} WORKING_DIRECTORY "${SOURCE}"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${MSGCMP}" --use-untranslated "${SOURCE}/po/chessboard.pot" "${OUT}/fresh.pot"
                RESULT_VARIABLE stale)
if(stale)
  message(FATAL_ERROR "po/chessboard.pot lacks messages of the sources: cmake --build build --target pot")
endif()
file(STRINGS "${SOURCE}/po/LINGUAS" languages REGEX "^[^#]")
foreach(language IN LISTS languages)
  execute_process(COMMAND "${MSGCMP}" "${SOURCE}/po/${language}.po" "${OUT}/fresh.pot" RESULT_VARIABLE incomplete)
  if(incomplete)
    message(FATAL_ERROR "po/${language}.po leaves messages untranslated or fuzzy")
  endif()
endforeach()
