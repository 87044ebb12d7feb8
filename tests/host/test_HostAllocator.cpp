// The programs that host the plug-in run on jemalloc with the settings compiled into them: freed pages are kept
// for the next frame's textures, and the libraries the plug-in and the driver allocate through reach it too.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Mallctl = int (*)(const char*, void*, size_t*, void*, size_t);

template <typename T>
T read(Mallctl mallctl, const char* name) {
  T value{};
  size_t size = sizeof value;
  EXPECT_EQ(mallctl(name, &value, &size, nullptr, 0), 0) << name;
  return value;
}

Mallctl hostAllocator() {
#ifndef TSY_HOST_ALLOCATOR
  return nullptr;
#else
  return reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
#endif
}

TEST(HostAllocator, KeepsFreedPagesAndServesTheLibraries) {
#ifndef TSY_HOST_ALLOCATOR
  GTEST_SKIP() << "sanitizer builds keep the sanitizer's allocator";
#endif
  const Mallctl mallctl = hostAllocator();
  ASSERT_NE(mallctl, nullptr) << "the program does not run on jemalloc";
  EXPECT_EQ(read<ssize_t>(mallctl, "opt.dirty_decay_ms"), -1);
  EXPECT_EQ(read<ssize_t>(mallctl, "opt.muzzy_decay_ms"), -1);

  // strdup allocates inside the C library, as the driver and the plug-in do from their own code.
  const std::string text(1 << 20, 'x');
  const uint64_t before = read<uint64_t>(mallctl, "thread.allocated");
  char* copy = strdup(text.c_str());
  const uint64_t after = read<uint64_t>(mallctl, "thread.allocated");
  std::free(copy);
  EXPECT_GE(after - before, text.size());
}

}  // namespace
