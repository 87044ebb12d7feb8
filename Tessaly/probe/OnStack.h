// Work on a thread of a chosen stack size, as a host's render thread may be small: what recurses deeper than that
// stack holds ends the process there instead of passing unseen on the main thread's.
#pragma once
#include <cstddef>
#include <functional>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#if defined(_WIN32)
namespace on_stack_detail {
// A thread's entry in the system's calling convention, which a lambda cannot take on 32-bit Windows.
inline DWORD WINAPI run(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}
}  // namespace on_stack_detail
#endif

// Runs `work` on a new thread with a stack of `bytes` and waits for it; false when no such thread could be made.
inline bool runOnStack(size_t bytes, const std::function<void()>& work) {
#if defined(_WIN32)
  // The size is what the thread may grow to (reserved), not only what it starts with (committed): without the flag
  // the program's own reservation, 1 MiB or more, would stand behind it.
  HANDLE thread = CreateThread(nullptr, bytes, on_stack_detail::run, const_cast<std::function<void()>*>(&work),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
#else
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  auto entry = [](void* w) -> void* {
    (*static_cast<const std::function<void()>*>(w))();
    return nullptr;
  };
  const bool made = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                    pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&work)) == 0;
  if (made) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return made;
#endif
}
