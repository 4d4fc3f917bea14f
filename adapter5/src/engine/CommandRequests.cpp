/*
 * Builds the name and parameter list of the chip commands and unpacks what a command returns. The
 * request functions choose between the plain and the "2" form of a name and give each parameter an
 * exact VARIANT type. parameterArray() then turns the list into the SAFEARRAY that is passed to
 * the command, and resultNumber() and resultArray() both go through firstResult() to read the
 * answer. Nothing here keeps state or talks to the chip. An address an ordinary chip cannot take
 * throws EEngineImplementation; bad arrays and results raise _com_error.
 */
#include "engine/CommandRequests.h"

#include "engine/EngineErrors.h"

#include <cwchar>

namespace Kavrel {
namespace {

// The largest 16-bit value. The tests use "greater than", so 0xFFFF still counts as narrow and
// 0x10000 does not.
constexpr std::uint32_t kWord = 0xFFFF;

// The type is set by hand because _variant_t's own constructor would tag an unsigned int as
// VT_UINT, not VT_UI4.
_variant_t ui4(std::uint32_t value)
{
    _variant_t v;
    V_VT(&v) = VT_UI4;
    V_UI4(&v) = value;
    return v;
}

_variant_t ui1(std::uint8_t value)
{
    _variant_t v;
    V_VT(&v) = VT_UI1;
    V_UI1(&v) = value;
    return v;
}

// Set by hand for the same reason as in ui4(): an int given to the constructor becomes VT_INT.
_variant_t i4(std::int32_t value)
{
    _variant_t v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// The register address as the chip takes it.
_variant_t registerAddress(std::uint32_t address, bool wide)
{
    if (wide)
        return ui4(address);
    // The limit is checked before formatting, so the text has at most four hex digits and fits the
    // buffer easily: 0x1A2B becomes 0X1A2B, and 0 becomes 0X0.
    if (address > kWord)
        throw EEngineImplementation(EEngineImplementation::addressBeyond16Bits);
    wchar_t text[16];
    std::swprintf(text, 16, L"0X%X", static_cast<unsigned>(address));
    return _variant_t(text);
}

// Whether address .. address + size - 1 reaches beyond the first 64 KiB.
bool beyondFirst64K(std::uint32_t address, std::uint32_t size)
{
    // Subtracting avoids the overflow that address + size could have; the first test guarantees
    // the difference is at least 1. With address 0xFF00 a size of 0x100 is still inside and 0x101
    // is beyond.
    return address > kWord || size > kWord + 1 - address;
}

// The wide-address chip's rule: the "2" form once address + size (unsigned 32-bit) passes 0xFFFF.
bool needsWideRange(std::uint32_t address, std::uint32_t size)
{
    // Compares the address after the last byte, so 0xFF00 with size 0x100 gives 0x10000 and takes
    // the "2" form, although the last byte lies at 0xFFFF.
    return static_cast<std::uint32_t>(address + size) > kWord;
}

// An ordinary chip gets the narrow name or an exception, never the wide name. For address 0xFF00
// and size 0x100 it gets RAMRead, while the wide-address chip gets RAMRead2.
const wchar_t* rangeCommand(const wchar_t* narrow, const wchar_t* wideName, std::uint32_t address, std::uint32_t size,
                            bool wide)
{
    if (!wide && beyondFirst64K(address, size))
        throw EEngineImplementation(EEngineImplementation::addressBeyond16Bits);
    return wide && needsWideRange(address, size) ? wideName : narrow;
}

CommandRequest imageWrite(const wchar_t* name, const _variant_t& image)
{
    return {name, {image, i4(0)}};
}

} // namespace

namespace requests {

CommandRequest debugOn() { return {L"DebugOn", {}}; }
CommandRequest debugOff() { return {L"DebugOff", {}}; }
// A code of 0x1234 is sent as the single byte 0x34.
CommandRequest reset(std::uint32_t code) { return {L"Reset", {ui1(static_cast<std::uint8_t>(code & 0xFF))}}; }

CommandRequest registerRead(std::uint32_t address, bool wide)
{
    return {wide && address > kWord ? L"RegisterRead2" : L"RegisterRead", {registerAddress(address, wide)}};
}

// On the wide-address chip a large value is enough to select the "2" form: address 0x10 with value
// 0x12345 runs RegisterWrite2. The value is sent as 32 bits in both forms.
CommandRequest registerWrite(std::uint32_t address, std::uint32_t value, bool wide)
{
    const bool variant2 = wide && (address > kWord || value > kWord);
    return {variant2 ? L"RegisterWrite2" : L"RegisterWrite", {registerAddress(address, wide), ui4(value)}};
}

// Unlike a register address, this one goes as a number to both kinds of chip.
CommandRequest runCode(std::uint32_t address, bool wide)
{
    return {wide && address > kWord ? L"Run2" : L"Run", {ui4(address)}};
}

CommandRequest ramRead(std::uint32_t address, std::uint32_t size, bool wide)
{
    return {rangeCommand(L"RAMRead", L"RAMRead2", address, size, wide), {ui4(address), ui4(size)}};
}

CommandRequest ramWrite(const _variant_t& image, std::uint32_t address, std::uint32_t size, bool wide)
{
    return imageWrite(rangeCommand(L"RAMWrite", L"RAMWrite2", address, size, wide), image);
}

CommandRequest flashRead(std::uint32_t address, std::uint32_t size) { return {L"FlashRead", {ui4(address), ui4(size)}}; }
CommandRequest flashWrite(const _variant_t& image) { return imageWrite(L"FlashWrite", image); }
CommandRequest fastFlashWrite(const _variant_t& image) { return imageWrite(L"FastFlashWrite", image); }
CommandRequest flashCrc(std::uint32_t address, std::uint32_t size) { return {L"FlashCRC", {ui4(address), ui4(size)}}; }
CommandRequest flashId() { return {L"FlashID", {}}; }
CommandRequest flashErase(std::uint32_t sector) { return {L"FlashErase", {ui4(sector)}}; }
CommandRequest nvramRead(std::uint32_t address, std::uint32_t size) { return {L"NVRAMRead", {ui4(address), ui4(size)}}; }
CommandRequest nvramWrite(const _variant_t& image) { return imageWrite(L"NVRAMWrite", image); }
CommandRequest appsTest(std::uint32_t test) { return {L"AppsTest", {ui4(test)}}; }

CommandRequest appsTestParam(std::uint32_t index, std::uint32_t value)
{
    return {L"AppsTestParam", {ui4(index), ui4(value)}};
}

CommandRequest forceSa(std::uint32_t timeout) { return {L"ForceSa", {ui4(timeout)}}; }
CommandRequest forceSa(std::uint32_t timeout, std::uint8_t send) { return {L"ForceSa", {ui4(timeout), ui1(send)}}; }

CommandRequest forceSa(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive)
{
    return {L"ForceSa", {ui4(timeout), ui1(send), ui1(receive)}};
}

CommandRequest forceSa2(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive)
{
    return {L"ForceSa2", {ui4(timeout), ui1(send), ui1(receive)}};
}

CommandRequest i2cWrite(std::uint32_t device, std::uint32_t registerAddress, SAFEARRAY* bytes)
{
    VARTYPE type = VT_EMPTY;
    // The dimension and element type are checked first, because the bounds read below are those of
    // dimension 1 and the copy is tagged with this type.
    if (!bytes || SafeArrayGetDim(bytes) != 1 || FAILED(SafeArrayGetVartype(bytes, &type)) || type != VT_VARIANT)
        _com_issue_error(E_INVALIDARG);
    LONG lower = 0;
    LONG upper = -1;
    HRESULT hr = SafeArrayGetLBound(bytes, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(bytes, 1, &upper);
    if (FAILED(hr))
        _com_issue_error(hr);
    _variant_t copy;
    // The copy is tagged as an array only once it exists. If copying fails, the variant is still
    // VT_EMPTY and its destructor has nothing to free.
    if (FAILED(hr = SafeArrayCopy(bytes, &V_ARRAY(&copy))))
        _com_issue_error(hr);
    V_VT(&copy) = VT_ARRAY | type;
    // Works for any lower bound: 0 to 3 and 1 to 4 both give 4, and an empty array, 0 to -1, gives
    // 0.
    const auto count = static_cast<std::uint32_t>(upper - lower + 1);
    // The count comes before the register address here, whereas I2CRead takes it last.
    return {L"I2CWrite", {ui4(device), ui4(count), ui4(registerAddress), copy}};
}

CommandRequest i2cRead(std::uint32_t device, std::uint32_t registerAddress, std::uint32_t count)
{
    return {L"I2CRead", {ui4(device), ui4(registerAddress), ui4(count)}};
}

CommandRequest smtSend(std::uint32_t port, const VARIANT& request)
{
    return {L"SMTSend", {ui4(port), _variant_t(request)}};
}

} // namespace requests

SAFEARRAY* parameterArray(const std::vector<_variant_t>& values)
{
    // An empty list gives an array with no elements, not a null pointer.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    for (LONG index = 0; index < static_cast<LONG>(values.size()); ++index) {
        // SafeArrayPutElement copies the VARIANT and does not change its source, so casting away
        // const is harmless.
        const HRESULT hr = SafeArrayPutElement(array, &index, const_cast<_variant_t*>(&values[index]));
        if (FAILED(hr)) {
            // Also frees the elements already copied; no holder owns the array at this point.
            SafeArrayDestroy(array);
            _com_issue_error(hr);
        }
    }
    return array;
}

_variant_t firstResult(SAFEARRAY* results)
{
    if (!results)
        _com_issue_error(E_FAIL);
    VARTYPE type = VT_EMPTY;
    LONG lower = 1;
    LONG upper = 0;
    // Index 0 must lie within the bounds: 0 to 2 passes, while 1 to 3 and the empty 0 to -1 are
    // refused.
    if (SafeArrayGetDim(results) != 1 || FAILED(SafeArrayGetVartype(results, &type)) || type != VT_VARIANT ||
        FAILED(SafeArrayGetLBound(results, 1, &lower)) || FAILED(SafeArrayGetUBound(results, 1, &upper)) ||
        lower > 0 || upper < 0)
        _com_issue_error(E_INVALIDARG);
    _variant_t first;
    LONG index = 0;
    // The element is copied out, so the returned value does not depend on the result array.
    const HRESULT hr = SafeArrayGetElement(results, &index, &first);
    if (FAILED(hr))
        _com_issue_error(hr);
    return first;
}

std::uint32_t resultNumber(SAFEARRAY* results)
{
    const _variant_t first = firstResult(results);
    switch (V_VT(&first)) {
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        // The 32 bits are taken as they are, so a signed -1 becomes 0xFFFFFFFF.
        return V_UI4(&first);
    case VT_I2:
        // Signed types are sign-extended first: a VT_I2 of -1 gives 0xFFFFFFFF, whereas a VT_UI2
        // of 0xFFFF gives 0x0000FFFF.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(V_I2(&first)));
    case VT_UI2:
        return V_UI2(&first);
    case VT_I1:
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(V_I1(&first)));
    case VT_UI1:
        return V_UI1(&first);
    case VT_I8:
    case VT_UI8: {
        const auto wide = static_cast<std::uint64_t>(V_UI8(&first));
        // A signed 64-bit value may lie anywhere from the lowest signed to the highest unsigned
        // 32-bit number: -1 gives 0xFFFFFFFF, and 0x100000000 is refused.
        const bool fits = V_VT(&first) == VT_UI8 ? wide <= 0xFFFFFFFFull
                                                 : V_I8(&first) >= -0x80000000ll && V_I8(&first) <= 0xFFFFFFFFll;
        if (fits)
            return static_cast<std::uint32_t>(wide);
        break;
    }
    default:
        break;
    }
    _com_issue_error(DISP_E_TYPEMISMATCH);
}

SAFEARRAY* resultArray(SAFEARRAY* results)
{
    const _variant_t first = firstResult(results);
    if ((V_VT(&first) & VT_ARRAY) == 0 || (V_VT(&first) & VT_BYREF) != 0 || !V_ARRAY(&first))
        _com_issue_error(E_INVALIDARG);
    SAFEARRAY* copy = nullptr;
    // The array inside the first result is destroyed with that variant on return, so the caller
    // needs a copy.
    const HRESULT hr = SafeArrayCopy(V_ARRAY(&first), &copy);
    if (FAILED(hr))
        _com_issue_error(hr);
    return copy;
}

} // namespace Kavrel
