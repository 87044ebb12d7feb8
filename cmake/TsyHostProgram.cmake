# tsy_host_program(<target>)
# Marks an executable as a program that hosts the plug-in (loads it, or renders its graphs). Such a program runs
# on the allocator a production host brings, jemalloc from Debian, configured in the program itself
# (host/HostAllocator.cpp): on Mesa's software renderer every texture lives in the process heap, and the plug-in
# releases its render-size textures at the end of every frame and makes them again at the next, which the C
# library's allocator answers with fresh pages and a growing heap. The plug-in library itself never links an
# allocator: it uses whatever its host runs on. Sanitizer and fuzzer builds keep the sanitizer's allocator.
find_package(PkgConfig REQUIRED)
if(NOT TSY_SANITIZE AND NOT TSY_FUZZ)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
endif()

function(tsy_host_program target)
  if(TSY_SANITIZE OR TSY_FUZZ)
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/host/HostAllocator.cpp)
  target_link_libraries(${target} PRIVATE PkgConfig::JEMALLOC)
  # Tells a test program that it should find jemalloc in force.
  target_compile_definitions(${target} PRIVATE TSY_HOST_ALLOCATOR)
endfunction()
