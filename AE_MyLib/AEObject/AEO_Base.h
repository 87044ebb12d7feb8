// AEO::ObjectBase: the root of every host-object wrapper, and the sticky-error host call that every wrapper method
// is built on.
//
// A wrapper keeps the code of the first host call that failed in `err`; from then on its methods return neutral
// results without touching the host, until a caller sets `err` back to 0. A method initialises its out-values to
// their neutral results and makes one hostCall:
//
//   void* Memory::Lock() const {
//     void* p = nullptr;
//     hostCall(memorySuite, &AEGP_MemorySuite1::AEGP_LockMemHandle, mem, &p);
//     return p;
//   }
//
// The first argument says where the suite comes from:
//   member                 a Suite<T> member: acquired once, kept; when the host lacks it, `err` gets the code.
//   withFallback(member)   the member, else the per-call context's suite handler (throws 516 when missing).
//   fromHandler<T>()       always the per-call context's suite handler (throws 516 when missing).
//   Suite<T>(basic)        a temporary holder: acquired for this one call and released right after it.
//   HandlerSuite{h, name, version}  a suite handler of the caller's own, under the name and version given there
//                          (throws 516 when missing); for code that takes a suite at another version than the
//                          wrappers do.
#pragma once
#include <utility>

#include "AEGP_SuiteHandler.h"
#include "AEO_Suite.h"
#include "aeLibInit.h"

namespace AEO {

template <class T>
struct Fallback {
  const Suite<T>& member;
};
template <class T>
Fallback<T> withFallback(const Suite<T>& member) {
  return Fallback<T>{member};
}

template <class T>
struct Handler {};
template <class T>
Handler<T> fromHandler() {
  return Handler<T>{};
}

struct HandlerSuite {
  AEGP_SuiteHandler& handler;
  const char* name;
  int version;
};

namespace detail {

// The current call's suite handler's copy of a suite; throws 516 when there is no call or no such suite.
const void* handlerSuite(const char* name, int version);
// The same for destructors: null instead of throwing.
const void* handlerSuiteNoThrow(const char* name, int version) noexcept;

template <class T>
const T* find(const Suite<T>& s, A_Err& err) {
  const T* p = s.suite();
  if (!p) err = s.missingError();
  return p;
}
template <class T>
const T* find(Fallback<T> f, A_Err&) {
  if (const T* p = f.member.suite()) return p;
  return static_cast<const T*>(handlerSuite(SuiteInfo<T>::name, SuiteInfo<T>::version));
}
template <class T>
const T* find(Handler<T>, A_Err&) {
  return static_cast<const T*>(handlerSuite(SuiteInfo<T>::name, SuiteInfo<T>::version));
}

// A suite table whose type the host function being called decides.
struct AnySuite {
  const void* table;
  template <class T>
  operator const T*() const {
    return static_cast<const T*>(table);
  }
};

inline AnySuite find(HandlerSuite h, A_Err&) { return AnySuite{h.handler.acquire(h.name, h.version)}; }

template <class T>
const T* findNoThrow(const Suite<T>& s) noexcept {
  return s.suite();
}
template <class T>
const T* findNoThrow(Fallback<T> f) noexcept {
  if (const T* p = f.member.suite()) return p;
  return static_cast<const T*>(handlerSuiteNoThrow(SuiteInfo<T>::name, SuiteInfo<T>::version));
}
template <class T>
const T* findNoThrow(Handler<T>) noexcept {
  return static_cast<const T*>(handlerSuiteNoThrow(SuiteInfo<T>::name, SuiteInfo<T>::version));
}

inline AnySuite findNoThrow(HandlerSuite h) noexcept { return AnySuite{h.handler.tryAcquire(h.name, h.version)}; }

}  // namespace detail

class ObjectBase {
 public:
  // The code of the first failing host call; 0 while none has failed. Callers may read it and set it back to 0.
  mutable A_Err err = 0;

  ObjectBase() = default;
  virtual ~ObjectBase() = default;

 protected:
  ObjectBase(const ObjectBase&) = default;
  ObjectBase& operator=(const ObjectBase&) = default;

  // The sticky call. True when the host function was called and returned 0.
  template <class Source, class T, class R, class... P, class... A>
  bool hostCall(Source&& source, R (*T::*fn)(P...), A&&... args) const {
    if (err) return false;
    const T* s = detail::find(std::forward<Source>(source), err);
    if (!s) return false;
    err = static_cast<A_Err>((s->*fn)(std::forward<A>(args)...));
    return err == 0;
  }

  // For destructors giving back what the wrapper owns: ignores and leaves `err`, never throws, and skips the call
  // when the suite cannot be had.
  template <class Source, class T, class R, class... P, class... A>
  void disposeCall(Source&& source, R (*T::*fn)(P...), A&&... args) const noexcept {
    if (const T* s = detail::findNoThrow(std::forward<Source>(source))) (s->*fn)(std::forward<A>(args)...);
  }
};

// Acquires a suite for the work of one function and releases it afterwards, whatever the work returned. Without
// the suite nothing runs and the result is why it could not be had (516 when the host gave no code).
template <class T, class Work>
A_Err withSuiteOnce(const SPBasicSuite& basic, Work&& work) {
  Suite<T> holder(basic);
  const T* s = holder.suite();
  if (!s) return holder.missingError();
  return static_cast<A_Err>(work(*s));
}

// One host call through a suite acquired for it alone; the call's code.
template <class T, class R, class... P, class... A>
A_Err callOnce(const SPBasicSuite& basic, R (*T::*fn)(P...), A&&... args) {
  return withSuiteOnce<T>(basic, [&](const T& s) { return (s.*fn)(std::forward<A>(args)...); });
}

}  // namespace AEO
