# Fails if the binary FILE has a symbol of NAMES (a list; each may stand
# with a C library's prefix or version, as in __poll or poll@GLIBC_2.2.5):
# among those it needs from elsewhere if UNDEFINED, otherwise among all.
# WHAT says what such a symbol would mean. NM lists the symbols.
if(UNDEFINED)
  set(which -u)
else()
  set(which "")
endif()
execute_process(COMMAND "${NM}" ${which} "${FILE}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${FILE}")
endif()
set(found "")
foreach(name IN LISTS NAMES)
  string(REGEX MATCH "(^|[ \n_])${name}(@[^\n]*)?\n" hit "${symbols}")
  if(hit)
    string(STRIP "${hit}" hit)
    list(APPEND found "${hit}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${WHAT}: ${found}")
endif()
