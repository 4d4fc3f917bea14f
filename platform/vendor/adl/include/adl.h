// The AMD display library as the DisplayPort AUX plug-in uses it: the entry points it binds by
// name and the record layouts it reads and writes.
#pragma once

#include <cstdint>

// Every entry point returns an ADL status: 0 for success, negative failures, positive warnings.
typedef void* (*ADL_MAIN_MALLOC_CALLBACK)(int size);

typedef int (*ADL_MAIN_CONTROL_CREATE)(ADL_MAIN_MALLOC_CALLBACK allocate, int connectedAdaptersOnly);
typedef int (*ADL_MAIN_CONTROL_DESTROY)();
typedef int (*ADL_ADAPTER_NUMBEROFADAPTERS_GET)(int* count);
// Fills `size` bytes with consecutive adapter information records.
typedef int (*ADL_ADAPTER_ADAPTERINFO_GET)(void* records, int size);
// Allocates the display information records through the allocation callback.
typedef int (*ADL_DISPLAY_DISPLAYINFO_GET)(int adapter, int* count, void** records, int forceDetect);
typedef int (*ADL_ADAPTER_ACTIVE_GET)(int adapter, int* active);
typedef int (*ADL_DISPLAY_NATIVEAUXCHANNEL_ACCESS)(int adapter, int display, void* transaction);
typedef int (*ADL_DISPLAY_DDCBLOCKACCESS_GET)(int adapter, int display, int option, int commandIndex,
                                              int sendSize, char* send, int* receiveSize, char* receive);

namespace adl {

constexpr int ok = 0;
constexpr int errorGeneric = -1;
constexpr int errorNotInitialized = -2;
constexpr int errorInvalidParameter = -3;
constexpr int errorInvalidParameterSize = -4;
constexpr int errorInvalidAdapterIndex = -5;
constexpr int errorInvalidDisplayIndex = -7;
constexpr int errorNullPointer = -9;
constexpr int errorInvalidCallback = -11;

// Adapter information record.
constexpr int adapterInfoSize = 1572;
constexpr int adapterIndexOffset = 4;
constexpr int adapterDisplayNameOffset = 536;
constexpr int adapterDisplayNameSize = 256;

// Display information record.
constexpr int displayInfoSize = 552;
constexpr int displayIndexOffset = 0;
constexpr int displaySecondNumberOffset = 4;
constexpr int displayAdapterOffset = 8;
constexpr int displayMonitorNameOffset = 20;
constexpr int displayMonitorNameSize = 256;
constexpr int displayConnectorOffset = 540;
constexpr int displayInfoValueOffset = 548;
constexpr int32_t connectorDisplayPort = 15;
constexpr int32_t connectorEmbeddedDisplayPort = 16;
constexpr int32_t connectorHdmi = 12;
constexpr int32_t displayConnected = 0x1;
constexpr int32_t displayMapped = 0x2;

// AUX transaction record.
struct AuxTransaction {
    int32_t size;      // 36
    int32_t status;    // written by the library
    int32_t command;
    int32_t address;
    int32_t count;     // 1 to 16
    uint8_t data[16];
};
static_assert(sizeof(AuxTransaction) == 36);

constexpr int32_t auxWrite = 1;
constexpr int32_t auxRead = 0;
constexpr int32_t auxUnknown = 0;
constexpr int32_t auxDone = 1;
constexpr int32_t auxTimeout = 3;
constexpr int32_t auxNack = 5;
constexpr int32_t auxDeferred = 9;

} // namespace adl
