// The parent's side of one measurement of the compiler sweep: this program started again as the child, watched
// from outside because what it measures can take the machine with it.
#pragma once
#include <cstddef>
#include <string>

#include "CompileChild.h"

namespace bench {

// A child still running after this long is killed ("timeout"); one whose resident memory passes this, too
// ("memory").
constexpr double kChildSeconds = 30;
constexpr size_t kChildMemory = size_t(4) << 30;

// Measures `dimension` at quantity n on a thread of `stackBytes` in a child process, killed after `seconds`;
// thread-safe.
Measurement measureInChild(const std::string& dimension, long n, size_t stackBytes, double seconds = kChildSeconds);
// The same for a kernel or graph file, killed after `seconds`.
Measurement measureFileInChild(const std::string& path, size_t stackBytes, double seconds = kChildSeconds);

}  // namespace bench
