# Run by cpack (its External generator) once the program is installed and
# stripped in the staging folder: makes the .deb with dpkg-deb and the
# .tar.gz with tar, as distributions make them, so that both are the same
# bytes for the same SOURCE_DATE_EPOCH whatever the build folder, the umask
# or the order in which the file system lists a folder. Needs dpkg-deb and
# dpkg-shlibdeps (Debian: dpkg-dev), GNU tar and gzip.

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/linux-packages")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
include("${CMAKE_CURRENT_LIST_DIR}/package-common.cmake")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed: ${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The same permissions whatever the umask: programs 755, other files 644.
file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
list(SORT files)
same_permissions("${stage}" "^usr/bin/" ".;${files}")

# The same times, whenever the files were made.
same_times(touch "${stage}" "${files};.")

# Installed-Size as dpkg counts it: each file in KiB rounded up, and one
# KiB for each folder.
set(kibibytes 0)
set(md5sums "")
foreach(path IN LISTS files)
  if(IS_DIRECTORY "${stage}/${path}")
    math(EXPR kibibytes "${kibibytes} + 1")
  else()
    file(SIZE "${stage}/${path}" size)
    math(EXPR kibibytes "${kibibytes} + (${size} + 1023) / 1024")
    file(MD5 "${stage}/${path}" md5)
    string(APPEND md5sums "${md5}  ${path}\n")
  endif()
endforeach()

# Depends, from the libraries that the program links.
file(MAKE_DIRECTORY "${work}/shlibdeps/debian")
file(WRITE "${work}/shlibdeps/debian/control" "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
execute_process(COMMAND dpkg-shlibdeps -O "${stage}/usr/bin/chessboard" WORKING_DIRECTORY "${work}/shlibdeps"
                RESULT_VARIABLE failed OUTPUT_VARIABLE shlibs ERROR_VARIABLE errors)
if(failed OR NOT shlibs MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps (Debian: dpkg-dev) could not tell the package's Depends: ${errors}")
endif()
set(depends "${CMAKE_MATCH_1}")

run(dpkg --print-architecture)
string(STRIP "${output}" architecture)
string(REPLACE "\n" "\n " description "${CPACK_PACKAGE_DESCRIPTION}")
file(MAKE_DIRECTORY "${stage}/DEBIAN")
file(WRITE "${stage}/DEBIAN/control"
  "Package: ${CPACK_PACKAGE_NAME}\n"
  "Version: ${CPACK_PACKAGE_VERSION}\n"
  "Architecture: ${architecture}\n"
  "Maintainer: ${CPACK_PACKAGE_CONTACT}\n"
  "Installed-Size: ${kibibytes}\n"
  "Depends: ${depends}\n"
  "Section: ${CPACK_DEBIAN_PACKAGE_SECTION}\n"
  "Priority: optional\n"
  "Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
  " ${description}\n")
file(WRITE "${stage}/DEBIAN/md5sums" "${md5sums}")
foreach(control control md5sums)
  file(CHMOD "${stage}/DEBIAN/${control}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(CHMOD "${stage}/DEBIAN" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                         WORLD_READ WORLD_EXECUTE)
set(deb "${work}/${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_${architecture}.deb")
run(dpkg-deb --root-owner-group -Zxz --build "${stage}" "${deb}")
file(REMOVE_RECURSE "${stage}/DEBIAN")

# The same files under one folder, relative to the prefix, for unpacking anywhere.
set(top "${CPACK_PACKAGE_FILE_NAME}")
set(tgz "${work}/${top}.tar.gz")
run(tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@${epoch} --format=gnu
        --transform "s,^[.],${top}," -C "${stage}/usr" -cf "${work}/${top}.tar" .)
run(gzip -9n "${work}/${top}.tar")

set(CPACK_EXTERNAL_BUILT_PACKAGES "${deb}" "${tgz}")
