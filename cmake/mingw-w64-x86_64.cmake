# Cross build for 64-bit Windows with Debian's MinGW-w64, posix threads variant (the win32 variant
# has no std::thread or std::mutex). The libraries come from the prefix tools/build-deps windows
# makes; TARVO_MINGW_PREFIX names it (tools/build windows passes it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again; they need the prefix as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVO_MINGW_PREFIX)
if(NOT TARVO_MINGW_PREFIX)
  message(FATAL_ERROR "TARVO_MINGW_PREFIX is not set: run tools/build-deps windows and pass the prefix it prints")
endif()

# Headers, libraries and packages only from the target's own trees, programs only from the host.
set(CMAKE_FIND_ROOT_PATH ${TARVO_MINGW_PREFIX} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# MinGW-w64's math.h defines some maths functions inline in terms of others (powf as pow, in
# double), which would bypass the C library's maths that every program links (glibc-maths).
set(CMAKE_C_FLAGS_INIT "-D__CRT__NO_INLINE")
set(CMAKE_CXX_FLAGS_INIT "-D__CRT__NO_INLINE")

# Every library is linked in statically, so the program is one .exe beside the archive: the
# runtime (libgcc, libstdc++, winpthread) too, and zlib from its static archive, not zlib1.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config reads only the prefix's .pc files, never the host's, and with --static, so the
# system libraries a static SDL2 needs (winmm, setupapi, ...) come along.
set(PKG_CONFIG_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/pkg-config CACHE FILEPATH "")
set(ENV{PKG_CONFIG_LIBDIR} ${TARVO_MINGW_PREFIX}/lib/pkgconfig:${TARVO_MINGW_PREFIX}/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# ctest and GoogleTest's discovery run the test programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run ${CMAKE_BINARY_DIR}/wineprefix)
