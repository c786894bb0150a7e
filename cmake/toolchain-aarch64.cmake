# Cross build for 64-bit ARM Linux with Debian's cross compiler and multiarch packages
# (tools/install-deps installs both), and Bullet from the prefix tools/build-deps arm64 makes;
# TARVO_AARCH64_PREFIX names it (tools/build arm64 passes it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# try_compile projects read this file again; they need the prefix as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVO_AARCH64_PREFIX)
if(NOT TARVO_AARCH64_PREFIX)
  message(FATAL_ERROR "TARVO_AARCH64_PREFIX is not set: run tools/build-deps arm64 and pass the prefix it prints")
endif()

# Libraries and packages come from the prefix and the arm64 multiarch folders only; programs
# (pkg-config, python3) from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${TARVO_AARCH64_PREFIX} /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# The native pkg-config would hand out x86-64 libraries; Debian's cross pkg-config reads only
# the arm64 .pc files, the prefix's first, so its Bullet stands in for Debian's. Set in the
# environment too, since FindPkgConfig runs it from there.
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
set(ENV{PKG_CONFIG_LIBDIR}
    ${TARVO_AARCH64_PREFIX}/lib/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Tests and the programs the build runs start under user-mode emulation.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

# x86-64 without FMA rounds every product: fusing a multiply into an add here would change the
# picture's bits, which must be the same on every processor.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)
