# tsy_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> SEEDS <folders...> [MAX_LEN <bytes>])
# A libFuzzer executable (clang only) and a CTest entry that fuzzes it for a bounded time from our seed folders.
# New inputs go to a folder in the build tree; the seed folders are only read. A finding fails the test and leaves
# its input in the build folder as crash-*, leak-* or timeout-*.
set(TSY_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz test runs")
add_custom_target(tsy_fuzzers)

function(tsy_add_fuzzer name)
  cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(tsy_fuzzers ${name})
  tsy_add_fuzz_run(${name} ${name} SEEDS ${F_SEEDS} MAX_LEN ${F_MAX_LEN})
endfunction()

# tsy_add_fuzz_run(<test> <fuzzer> SEEDS <folders...> [MAX_LEN <bytes>])
# One bounded run of a fuzzer from these seed folders, with inputs of at most MAX_LEN bytes (16384 unless given;
# libFuzzer cuts longer seeds to that length). A fuzzer can have several runs, so that seeds far longer than the
# rest get a run of their own and do not slow the mutation of short inputs.
function(tsy_add_fuzz_run test fuzzer)
  cmake_parse_arguments(F "" "MAX_LEN" "SEEDS" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 16384)
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${test}-work)
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME ${test}
    COMMAND ${fuzzer} -max_total_time=${TSY_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=${F_MAX_LEN}
      -print_final_stats=1 -artifact_prefix=${work}/ ${work}/corpus ${F_SEEDS})
  math(EXPR limit "${TSY_FUZZ_SECONDS} + 120")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit} LABELS fuzz)
endfunction()
