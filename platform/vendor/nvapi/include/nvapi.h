// NVAPI as the DisplayPort AUX plug-in uses it: the one export that hands out the functions by
// interface id, the ids, the functions' types and the records they exchange.
#pragma once

#include <cstdint>

typedef void* (*NVAPI_QUERYINTERFACE)(uint32_t interfaceId);

namespace nvapi {

// Statuses: 0 for success, negative failures.
using Status = int;
constexpr Status ok = 0;
constexpr Status error = -1;
constexpr Status notInitialized = -4;
constexpr Status invalidArgument = -5;
constexpr Status endEnumeration = -7;
constexpr Status invalidHandle = -8;
constexpr Status incompatibleVersion = -9;

using DisplayHandle = void*;
// A short text: 64 characters with the terminator.
using ShortText = char[64];

struct DisplayPortInfo {
    uint32_t version;     // infoVersion before the call
    uint8_t fields[36];
    uint32_t flags;       // bit 0: the output is DisplayPort
};
static_assert(sizeof(DisplayPortInfo) == 44);
constexpr uint32_t infoVersion = 0x1002C;
constexpr uint32_t infoIsDisplayPort = 0x1;

struct AuxTransaction {
    uint32_t version;     // auxVersion
    uint32_t outputId;
    uint32_t operation;
    uint32_t address;     // DPCD address, or the 7-bit I2C address
    uint8_t data[16];
    uint32_t countMinusOne;
    uint32_t reply;       // written by NVAPI
};
static_assert(sizeof(AuxTransaction) == 40);
constexpr uint32_t auxVersion = 0x10028;

enum AuxOperation : uint32_t {
    dpcdWrite = 0,
    dpcdRead = 1,
    i2cWriteLast = 2,
    i2cReadLast = 3,
    i2cWriteMore = 5,
    i2cReadMore = 6,
};
enum AuxReply : uint32_t { replyAck = 0, replyNack = 1, replyDefer = 2, replyTimeout = 255 };

// The ids nvapi_QueryInterface takes, and the function types they give.
constexpr uint32_t idInitialize = 0x0150E828;
constexpr uint32_t idEnumDisplayHandle = 0x9ABDD40D;
constexpr uint32_t idOutputId = 0xD995937E;
constexpr uint32_t idDisplayPortInfo = 0xC64FF367;
constexpr uint32_t idDisplayName = 0x22A78B05;
constexpr uint32_t idAuxTransaction = 0x8EB56969;
constexpr uint32_t idErrorMessage = 0x6C2D048C;

typedef Status (*Initialize)();
typedef Status (*EnumDisplayHandle)(int index, DisplayHandle* handle);
typedef Status (*OutputId)(DisplayHandle handle, uint32_t* outputId);
typedef Status (*GetDisplayPortInfo)(DisplayHandle handle, uint32_t outputId, DisplayPortInfo* info);
typedef Status (*DisplayName)(DisplayHandle handle, ShortText name);
typedef Status (*AuxTransact)(DisplayHandle handle, AuxTransaction* transaction, uint32_t size);
typedef Status (*ErrorMessage)(Status status, ShortText text);

} // namespace nvapi
