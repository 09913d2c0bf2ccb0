# Packages: on Linux a .deb and a .tar.gz (cmake/package-linux.cmake), on
# Windows a .zip (cmake/package-windows.cmake), both made so that they are
# reproducible; a .tar.gz elsewhere. `cmake --build <build> --target
# packages` puts them, and nothing else, in <build>/packages; cpack itself
# works in <build>/cpack.
set(CPACK_PACKAGE_VENDOR "the chessboard authors")
set(CPACK_PACKAGE_CONTACT "${CHESSBOARD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "chessboard greets the user in Chinese, offers a menu of five colours and a
farewell, and reads one choice. For a colour it switches the terminal to that
colour and draws an 8 x 8 board of filled and empty squares. It reads right in
any terminal, whatever its charset.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)

# The processor the program is built for, as Windows users know it.
function(windows_architecture result)
  if(MSVC)
    string(TOLOWER "${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}" processor)
  else()
    string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
  endif()
  if(processor MATCHES "^(x64|amd64|x86_64)$")
    set(processor x86_64)
  elseif(processor MATCHES "^(x86|i[3-6]86)$")
    set(processor i686)
  elseif(processor MATCHES "^(arm64|aarch64)$")
    set(processor arm64)
  endif()
  set(${result} "${processor}" PARENT_SCOPE)
endfunction()

if(WIN32)
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/package-windows.cmake")
  windows_architecture(architecture)
  set(CPACK_SYSTEM_NAME "windows-${architecture}")
  find_program(ZIP_PROGRAM zip)
  find_program(TOUCH_PROGRAM touch)
  set(CPACK_ZIP_PROGRAM "${ZIP_PROGRAM}")
  set(CPACK_TOUCH_PROGRAM "${TOUCH_PROGRAM}")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/package-linux.cmake")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)

# The Linux packages install in /usr, where the program must look for its
# translations: a build for them is configured for that prefix.
if(CPACK_PACKAGING_INSTALL_PREFIX AND NOT CMAKE_INSTALL_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  add_custom_target(packages
                    COMMAND "${CMAKE_COMMAND}" -E echo
                            "The packages install in ${CPACK_PACKAGING_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX}"
                    COMMAND "${CMAKE_COMMAND}" -E false
                    VERBATIM)
  return()
endif()
add_custom_target(packages
                  COMMAND "${CMAKE_CPACK_COMMAND}" --config "${PROJECT_BINARY_DIR}/CPackConfig.cmake"
                          -B "${PROJECT_BINARY_DIR}/cpack"
                  COMMAND "${CMAKE_COMMAND}" -D "FROM=${PROJECT_BINARY_DIR}/cpack" -D "TO=${PROJECT_BINARY_DIR}/packages"
                          -P "${PROJECT_SOURCE_DIR}/cmake/collect-packages.cmake"
                  COMMENT "Making the packages in ${PROJECT_BINARY_DIR}/packages"
                  VERBATIM)
add_dependencies(packages chessboard)
if(TARGET documents)
  add_dependencies(packages documents)
endif()
