// Work on a thread of a chosen stack size, as a host's render thread may be small: what recurses deeper than that
// stack holds ends the process there instead of passing unseen on the main thread's.
#pragma once
#include <pthread.h>

#include <cstddef>
#include <functional>

// Runs `work` on a new thread with a stack of `bytes` and waits for it; false when no such thread could be made.
inline bool runOnStack(size_t bytes, const std::function<void()>& work) {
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
}
