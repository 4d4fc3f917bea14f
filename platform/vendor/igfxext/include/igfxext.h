// The Intel graphics COM object "Igfxext.CUIExternal" as the DisplayPort AUX plug-in uses it:
// the interface with the three functions it calls at their positions in the function table,
// the request it hands over and the errors the object writes.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

namespace igfx {

constexpr wchar_t progId[] = L"Igfxext.CUIExternal";
// {F932C038-6484-45CA-8FA1-7C8C279F7AEE}
constexpr IID iidExternal = {0xf932c038, 0x6484, 0x45ca, {0x8f, 0xa1, 0x7c, 0x8c, 0x27, 0x9f, 0x7a, 0xee}};
// The request GUID of AUX and I2C requests: {BFB9816C-AEB0-434B-99F3-0F94E6BEBF0D}
constexpr GUID auxRequestGuid = {0xbfb9816c, 0xaeb0, 0x434b, {0x99, 0xf3, 0x0f, 0x94, 0xe6, 0xbe, 0xbf, 0x0d}};

struct AuxRequest {
    uint32_t displayId;
    uint32_t operation;
    uint32_t count;      // 1 to 16
    uint32_t address;    // the DPCD address, or the 8-bit I2C address
    uint8_t data[16];
};
static_assert(sizeof(AuxRequest) == 32);

enum Operation : uint32_t {
    i2cWriteLast = 0,
    i2cReadLast = 1,
    i2cWriteMore = 4,
    i2cReadMore = 5,
    dpcdWrite = 8,
    dpcdRead = 9,
};

// What the display walk reports of a DisplayPort display that is attached.
constexpr long displayTypeDisplayPort = 3;
constexpr long displayAttached = 0x2;

// Errors the object writes (0 for none).
enum Error : long {
    errorNone = 0,
    errorCorruptBuffer = 4,
    errorUnsupportedGuid = 5,
    errorFailure = 37,
    errorInvalidOperationType = 54,
    errorInvalidBusDevice = 57,
    errorInvalidAuxDevice = 67,
    errorInvalidAuxAddress = 68,
    errorInvalidAuxDataSize = 69,
    errorAuxDefer = 70,
    errorAuxTimeout = 71,
};

} // namespace igfx

#define IGFX_RESERVED(n) virtual HRESULT STDMETHODCALLTYPE Reserved##n() = 0;

// Positions 0 to 2 are IUnknown's; the plug-in calls positions 12, 43 and 44.
struct ICUIExternal : public IUnknown {
    IGFX_RESERVED(3) IGFX_RESERVED(4) IGFX_RESERVED(5) IGFX_RESERVED(6) IGFX_RESERVED(7)
    IGFX_RESERVED(8) IGFX_RESERVED(9) IGFX_RESERVED(10) IGFX_RESERVED(11)
    // 12: the display at `index` of a display device; a non-zero result means none there.
    virtual HRESULT STDMETHODCALLTYPE DescribeDisplay(BSTR deviceName, long index, long* displayId,
                                                      long* displayType, long* flags) = 0;
    IGFX_RESERVED(13) IGFX_RESERVED(14) IGFX_RESERVED(15) IGFX_RESERVED(16) IGFX_RESERVED(17)
    IGFX_RESERVED(18) IGFX_RESERVED(19) IGFX_RESERVED(20) IGFX_RESERVED(21) IGFX_RESERVED(22)
    IGFX_RESERVED(23) IGFX_RESERVED(24) IGFX_RESERVED(25) IGFX_RESERVED(26) IGFX_RESERVED(27)
    IGFX_RESERVED(28) IGFX_RESERVED(29) IGFX_RESERVED(30) IGFX_RESERVED(31) IGFX_RESERVED(32)
    IGFX_RESERVED(33) IGFX_RESERVED(34) IGFX_RESERVED(35) IGFX_RESERVED(36) IGFX_RESERVED(37)
    IGFX_RESERVED(38) IGFX_RESERVED(39) IGFX_RESERVED(40) IGFX_RESERVED(41) IGFX_RESERVED(42)
    // 43 and 44: a read request and a write request of `size` bytes.
    virtual HRESULT STDMETHODCALLTYPE GetDeviceData(GUID request, DWORD size, BYTE* data, long* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDeviceData(GUID request, DWORD size, BYTE* data, long* error) = 0;
};

#undef IGFX_RESERVED
