// A bridge that lacks one of the ten exports (_THUNK_sepdcrec).
#include <cstdint>

extern "C" {
// The two stubs that return pointers give null and the others give 0, except _THUNK_sbpurcvx,
// which gives 3. None reads or writes through its arguments, so a caller's out parameters keep
// their old values.
void* _THUNK_sbpibegt(void*) { return nullptr; }
std::int32_t _THUNK_sbpiberl(void*) { return 0; }
std::int32_t _THUNK_sbpuinit(const char*, const char*, void*, void*) { return 0; }
std::int32_t _THUNK_sbpurcvx(void**, std::uint32_t*, std::uint32_t) { return 3; }
std::int32_t _THUNK_sbpusend(void*) { return 0; }
std::int32_t _THUNK_sbputerm() { return 0; }
void* _THUNK_sepdbubl(std::uint32_t) { return nullptr; }
std::int32_t _THUNK_sepdburl(void*) { return 0; }
std::int32_t _THUNK_sepdrout(void*) { return 0; }
}
