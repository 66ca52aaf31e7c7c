# Cross-build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, so that
# std::thread, std::mutex and std::condition_variable work as on Linux). The C and C++
# runtimes and winpthread are linked statically: the programs run on a plain Windows (and
# under wine) without extra DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMETRA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMETRA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMETRA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMETRA_MINGW_PREFIX}-windres)
set(CMAKE_AR ${LUMETRA_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${LUMETRA_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

# Headers and libraries of the target only; programs (the host's cmake helpers) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMETRA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and programs run under wine on the build machine.
find_program(LUMETRA_WINE NAMES wine64 wine)
if(LUMETRA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMETRA_WINE})
endif()
