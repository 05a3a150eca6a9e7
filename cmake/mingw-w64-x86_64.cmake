# Cross-compiling for 64-bit Windows with Debian's mingw-w64, the posix thread model (std::thread
# and std::mutex need it). Used for the cross Qt and, chained behind Qt's own toolchain file, for
# the programs (scripts/build-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(vx16t_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vx16t_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vx16t_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${vx16t_mingw}-windres)

# Libraries and headers only from the cross tree (and the prefixes added to it, such as the
# cross Qt's); programs that run during the build from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${vx16t_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
