# Cross-compiling up2cl.exe with Debian's mingw-w64 (the posix thread model:
# GoogleTest needs its std::thread and std::mutex). Linked statically, so the
# program needs no DLLs; tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
find_program(UP2CL_WINE NAMES wine wine64)
if(UP2CL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UP2CL_WINE})
endif()
# GoogleTest is built from Debian's source package by this compiler.
set(UP2CL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
