# Shared part of the MinGW-w64 cross toolchains; the including file sets TSY_MINGW_TRIPLE and the processor.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The posix thread model: its C++ runtime has std::mutex and std::thread, which GoogleTest needs. The plug-in
# starts no threads; the runtime's thread library is linked in statically like the rest.
set(CMAKE_C_COMPILER ${TSY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TSY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TSY_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TSY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host loads the plug-in into its own process: link the compiler's runtime in, so the DLL needs only the
# system's own libraries.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
