# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 and runs the
# results through Wine. Serves the wxWidgets build, the program and its tests.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<where wxWidgets for Windows is installed> ...

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
# The -posix compilers: the default win32-thread ones have no std::thread or
# std::mutex in GCC 12.
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)

# Look for headers, libraries and packages in the target's tree and in the
# given prefixes only, never in the host's /usr; programs come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_triplet} ${CMAKE_PREFIX_PATH})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable carries its C and C++ runtimes and winpthread, so it runs
# with nothing but system DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run through Wine, in the environment that cmake/wine.env sets for
# every Windows program the project runs. WINEPREFIX is taken from the
# environment when set.
find_program(TALLYWICK_WINE NAMES wine wine64)
if(TALLYWICK_WINE)
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/wine.env" _wine_env
        REGEX "^[A-Z_]+=")
    set(CMAKE_CROSSCOMPILING_EMULATOR env ${_wine_env} ${TALLYWICK_WINE})
endif()
