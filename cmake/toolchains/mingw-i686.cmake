# 32-bit Windows (the Tessaly_x86 deliverable), built with Debian's MinGW-w64. Compiled and linked only: there is
# no 32-bit Wine to run its programs.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TSY_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
