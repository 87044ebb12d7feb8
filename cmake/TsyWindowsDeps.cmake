# Libraries the Windows builds link statically, compiled from Debian's source packages that
# scripts/windows.sh unpacks under build/third_party (they are never part of the repository).
set(TSY_GLEW_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/third_party/glew" CACHE PATH "Unpacked glew source package")
set(TSY_TINYXML_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/third_party/tinyxml" CACHE PATH
    "Unpacked tinyxml source package")
foreach(f "${TSY_GLEW_SOURCE_DIR}/src/glew.c" "${TSY_TINYXML_SOURCE_DIR}/tinyxml.cpp")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "${f} is missing: run scripts/windows.sh, which fetches Debian's glew and tinyxml sources")
  endif()
endforeach()

# <windows.h> without its min and max macros and its rarely used headers, so portable code compiles unchanged.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

find_package(OpenGL REQUIRED)

# OpenGL 2.0 and the frame-buffer-object entry points: Windows' own opengl32 exports only OpenGL 1.1.
add_library(glew STATIC "${TSY_GLEW_SOURCE_DIR}/src/glew.c")
target_include_directories(glew SYSTEM PUBLIC "${TSY_GLEW_SOURCE_DIR}/include")
target_compile_definitions(glew PUBLIC GLEW_STATIC)
target_compile_options(glew PRIVATE -w)
target_link_libraries(glew PUBLIC OpenGL::GL)

# The same library as Debian's libtinyxml-dev: Debian's patches applied, built with its STL interface.
add_library(tinyxml STATIC
  "${TSY_TINYXML_SOURCE_DIR}/tinyxml.cpp" "${TSY_TINYXML_SOURCE_DIR}/tinystr.cpp"
  "${TSY_TINYXML_SOURCE_DIR}/tinyxmlerror.cpp" "${TSY_TINYXML_SOURCE_DIR}/tinyxmlparser.cpp")
target_include_directories(tinyxml SYSTEM PUBLIC "${TSY_TINYXML_SOURCE_DIR}")
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL)
target_compile_options(tinyxml PRIVATE -w)
