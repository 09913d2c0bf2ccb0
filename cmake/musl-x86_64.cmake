# Building the program against musl (Debian: musl-tools), to keep it free of
# glibc's extensions. musl has no C++ library of its own; the program needs
# none, so the C++ headers come from the system's libstdc++ and nothing of
# it is linked: musl's own C compiler driver links the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
set(musl_include /usr/include/x86_64-linux-musl)
execute_process(COMMAND g++ -dumpversion OUTPUT_VARIABLE gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -dumpmachine OUTPUT_VARIABLE gcc_machine OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -print-file-name=include OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
# libstdc++'s headers ask for glibc's version; musl has none to give.
set(CMAKE_CXX_FLAGS_INIT "-nostdinc \"-D__GLIBC_PREREQ(major,minor)=0\" -fno-exceptions -fno-rtti \
-isystem /usr/include/c++/${gcc_version} -isystem /usr/include/${gcc_machine}/c++/${gcc_version} \
-isystem ${musl_include} -isystem ${gcc_include}")
set(CMAKE_CXX_LINK_EXECUTABLE "musl-gcc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/lib/x86_64-linux-musl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
