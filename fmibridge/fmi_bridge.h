/* The ten exports of libfmibridge.so, in the emulator's binding order. */
#ifndef ORVANE_FMIBRIDGE_FMI_BRIDGE_H
#define ORVANE_FMIBRIDGE_FMI_BRIDGE_H

#include "snaclient/fmi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* These types have to agree with the exports in fmi_bridge.cpp by hand, since dlsym returns an
   untyped address and the compiler cannot notice a mismatch. This one has four parameters because
   the bridge adds its own static storage. */
typedef int32_t (*FmiSbpuinitFn)(const char* application, const char* configFile, void* a3, void* a4);
typedef int32_t (*FmiSbputermFn)(void);
typedef FmiElement* (*FmiSbpibegtFn)(FmiMessage* msg);
typedef int32_t (*FmiSbpiberlFn)(FmiMessage* msg);
typedef int32_t (*FmiSbpurcvxFn)(FmiMessage** msg, uint32_t* waiting, uint32_t reserved);
typedef int32_t (*FmiSbpusendFn)(FmiMessage* msg);
typedef int32_t (*FmiSepdroutFn)(FmiReceiveRoutine routine);
typedef int32_t (*FmiSepdburlFn)(FmiMessage* msg);
typedef FmiMessage* (*FmiSepdbublFn)(uint32_t count);
typedef int32_t (*FmiSepdcrecFn)(void* block, uint32_t size, uint32_t* out);
/* Describes GetFmiReturnCode of the text library, not a bridge export; size is the capacity of
   buffer in bytes. */
typedef int32_t (*FmiGetReturnCodeFn)(uint32_t primary, uint32_t secondary, uint32_t size, char* buffer);

#ifdef __cplusplus
}
#endif

#endif
