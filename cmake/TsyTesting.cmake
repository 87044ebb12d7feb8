# tsy_add_test(<name> [HOST] SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>])
# One GoogleTest executable; every test case it holds is registered with CTest with its own timeout, so a hang
# fails the case instead of stalling the run. HOST marks a test program that hosts the plug-in or renders with its
# engine: it runs on the hosts' allocator (tsy_host_program).
find_package(GTest REQUIRED)
include(GoogleTest)

function(tsy_add_test name)
  cmake_parse_arguments(T "HOST" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads
    tsy_sanitizer_defaults)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(T_HOST)
    tsy_host_program(${name})
  endif()
  target_compile_definitions(${name} PRIVATE
    TSY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TSY_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

find_package(Threads REQUIRED)
