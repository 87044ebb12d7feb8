# tsy_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> SEEDS <folders...>)
# A libFuzzer executable (clang only) and a CTest entry that fuzzes it for a bounded time from our seed folders.
# New inputs go to a folder in the build tree; the seed folders are only read. A finding fails the test and leaves
# its input in the build folder as crash-*, leak-* or timeout-*.
set(TSY_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz test runs")
add_custom_target(tsy_fuzzers)

function(tsy_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(tsy_fuzzers ${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${TSY_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=16384
      -print_final_stats=1 -artifact_prefix=${work}/ ${work}/corpus ${F_SEEDS})
  math(EXPR limit "${TSY_FUZZ_SECONDS} + 120")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${limit} LABELS fuzz)
endfunction()
