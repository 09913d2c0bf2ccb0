# Run by cpack (its External generator) once the program and its notes are
# installed and stripped in the staging folder: makes the .zip. With Info-ZIP's
# `zip` and `touch` at hand (Debian: zip), it is the same bytes for the same
# SOURCE_DATE_EPOCH whatever the build folder, the umask, the file system or
# the time zone: names in order, fixed permissions and times, and no extra
# fields (owners, access times). Otherwise CMake's own zip writer makes it.

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(zip "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")
file(REMOVE "${zip}")
include("${CMAKE_CURRENT_LIST_DIR}/package-common.cmake")

file(GLOB_RECURSE files RELATIVE "${stage}" "${stage}/*")
list(SORT files)
string(REPLACE ";" "\n" listing "${files}")
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/zip-listing" "${listing}\n")
same_permissions("${stage}" "[.]exe$" "${files}")

if(CPACK_ZIP_PROGRAM AND CPACK_TOUCH_PROGRAM)
  same_times("${CPACK_TOUCH_PROGRAM}" "${stage}" "${files}")
  # -X: no extra fields; -D: no folder entries. A zip's times are local
  # times: UTC makes them the same everywhere.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${CPACK_ZIP_PROGRAM}" -X -D -q "${zip}" -@
                  WORKING_DIRECTORY "${stage}" INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/zip-listing"
                  RESULT_VARIABLE failed ERROR_VARIABLE errors)
else()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip
                          "--files-from=${CPACK_TOPLEVEL_DIRECTORY}/zip-listing"
                  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE failed ERROR_VARIABLE errors)
endif()
if(failed)
  message(FATAL_ERROR "the zip could not be made: ${errors}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${zip}")
