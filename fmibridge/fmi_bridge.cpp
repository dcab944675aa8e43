// The FMI bridge: ten plain C exports that forward to the SNA client's dynamic access
// module, and the static storage the client's initialisation expects from its caller.
#include "snaclient/fmi.h"

#include <cstdint>

namespace {

// Zero at load; passed by address to every initialisation, never read or written here.
struct InitStorage {
    std::uint8_t InitWorkArea[3244];
    std::uint32_t InitCells[5];
};
InitStorage g_Init;

int32_t ForwardSbpuinit(const char* a1, const char* a2, void* a3, void* a4)
{
    return sbpuinit_dll(a1, a2, a3, g_Init.InitWorkArea, a4, &g_Init.InitCells[0], &g_Init.InitCells[1],
                        &g_Init.InitCells[2], &g_Init.InitCells[3], &g_Init.InitCells[4]);
}

} // namespace

extern "C" {

FmiElement* _THUNK_sbpibegt(FmiMessage* msg) { return sbpibegt(msg); }
int32_t _THUNK_sbpiberl(FmiMessage* msg) { return sbpiberl(msg); }
int32_t _THUNK_sbpuinit(const char* a1, const char* a2, void* a3, void* a4) { return ForwardSbpuinit(a1, a2, a3, a4); }
int32_t _THUNK_sbpurcvx(FmiMessage** msg, uint32_t* waiting, uint32_t reserved) { return sbpurcvx(msg, waiting, reserved); }
int32_t _THUNK_sbpusend(FmiMessage* msg) { return sbpusend(msg); }
int32_t _THUNK_sbputerm(void) { return sbputerm(); }
FmiMessage* _THUNK_sepdbubl(uint32_t count) { return sepdbubl(count); }
int32_t _THUNK_sepdburl(FmiMessage* msg) { return sepdburl(msg); }
int32_t _THUNK_sepdcrec(void* block, uint32_t size, uint32_t* out) { return sepdcrec(block, size, out); }
int32_t _THUNK_sepdrout(FmiReceiveRoutine routine) { return sepdrout(routine); }

} // extern "C"
