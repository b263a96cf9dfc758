// The two marks of the secret-independence check. mark_secret says that bytes are secret from
// here on; declassify says that a value computed from secrets is public by design, so code may
// branch on it or index with it. In the library both do nothing and cost nothing; the check's
// build (TB_SECRET_CHECK) turns them into memcheck's client requests, and every branch or address
// that depends on secret bytes not passed through declassify is reported. Each declassify call
// says why the value is public; docs/threat-model.md lists them all.
#pragma once

#include <cstddef>

namespace tindlebox {

#if defined(TB_SECRET_CHECK)
void mark_secret(const void* data, std::size_t size) noexcept;
void declassify(const void* data, std::size_t size) noexcept;
#else
inline void mark_secret(const void*, std::size_t) noexcept {}
inline void declassify(const void*, std::size_t) noexcept {}
#endif

// The value of a verdict or size computed from secrets, declassified.
template <class T>
T declassified(T value) noexcept {
  declassify(&value, sizeof value);
  return value;
}

}  // namespace tindlebox
