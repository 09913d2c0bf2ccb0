# Run by the `packages` target: the packages that cpack made in FROM, and
# none of its working files, in TO.
file(REMOVE_RECURSE "${TO}")
file(GLOB made "${FROM}/*.deb" "${FROM}/*.tar.gz" "${FROM}/*.zip")
if(NOT made)
  message(FATAL_ERROR "cpack made no package in ${FROM}")
endif()
file(COPY ${made} DESTINATION "${TO}")
