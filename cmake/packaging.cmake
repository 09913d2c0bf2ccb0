# Packages made by `cpack` in a build tree: on Linux a .deb and a .tar.gz,
# made by cmake/package-linux.cmake so that they are reproducible; a .zip of
# the Windows build; a .tar.gz elsewhere.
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

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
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
