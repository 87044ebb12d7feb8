# tsy_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> SEEDS <folders...> [MAX_LEN <bytes>]
#                [TIMEOUT <seconds>] [RSS_MB <megabytes>] [MALLOC_MB <megabytes>])
# A libFuzzer executable (clang only) and a CTest entry that fuzzes it for a bounded time from our seed folders.
# New inputs go to a folder in the build tree; the seed folders are only read. A finding fails the test and leaves
# its input in the build folder as crash-*, leak-* or timeout-*.
set(TSY_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz test runs")
add_custom_target(tsy_fuzzers)

function(tsy_add_fuzzer name)
  cmake_parse_arguments(F "" "MAX_LEN;TIMEOUT;RSS_MB;MALLOC_MB" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(tsy_fuzzers ${name})
  tsy_add_fuzz_run(${name} ${name} SEEDS ${F_SEEDS} MAX_LEN ${F_MAX_LEN} TIMEOUT ${F_TIMEOUT} RSS_MB ${F_RSS_MB}
    MALLOC_MB ${F_MALLOC_MB})
endfunction()

# tsy_add_fuzz_run(<test> <fuzzer> SEEDS <folders...> [MAX_LEN <bytes>] [TIMEOUT <seconds>] [RSS_MB <megabytes>]
#                  [MALLOC_MB <megabytes>])
# One bounded run of a fuzzer from these seed folders, with inputs of at most MAX_LEN bytes (16384 unless given;
# libFuzzer cuts longer seeds to that length). A fuzzer can have several runs, so that seeds far longer than the
# rest get a run of their own and do not slow the mutation of short inputs. An input that takes longer than TIMEOUT
# (10 s unless given), holds more than RSS_MB (2048) or asks for MALLOC_MB at once (no limit unless given) is a
# finding.
function(tsy_add_fuzz_run test fuzzer)
  cmake_parse_arguments(F "" "MAX_LEN;TIMEOUT;RSS_MB;MALLOC_MB" "SEEDS" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 16384)
  endif()
  if(NOT F_TIMEOUT)
    set(F_TIMEOUT 10)
  endif()
  if(NOT F_RSS_MB)
    set(F_RSS_MB 2048)
  endif()
  set(malloc_limit "")
  if(F_MALLOC_MB)
    set(malloc_limit -malloc_limit_mb=${F_MALLOC_MB})
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${test}-work)
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME ${test}
    COMMAND ${fuzzer} -max_total_time=${TSY_FUZZ_SECONDS} -timeout=${F_TIMEOUT} -rss_limit_mb=${F_RSS_MB}
      ${malloc_limit} -max_len=${F_MAX_LEN} -print_final_stats=1 -artifact_prefix=${work}/ ${work}/corpus ${F_SEEDS})
  math(EXPR limit "${TSY_FUZZ_SECONDS} + 120")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit} LABELS fuzz)
endfunction()
