// What each previous-generation operation asks of the chip: the name of the command feature
// that runs it and its parameter list. The "2" variants and the address forms depend on
// whether the chip is the wide-address (generic) chip.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <cstdint>
#include <vector>

namespace Kavrel {

struct CommandRequest {
    const wchar_t* name = L"";
    std::vector<_variant_t> parameters;
};

namespace requests {

CommandRequest debugOn();
CommandRequest debugOff();
// The low byte of the code.
CommandRequest reset(std::uint32_t code);
// Ordinary chips take the address as the text "0X%X" and only up to 0xFFFF (a larger one
// throws EEngineImplementation); the wide-address chip as a number, "2" beyond 0xFFFF.
CommandRequest registerRead(std::uint32_t address, bool wide);
CommandRequest registerWrite(std::uint32_t address, std::uint32_t value, bool wide);
CommandRequest runCode(std::uint32_t address, bool wide);
// Ordinary chips only within the first 64 KiB (else EEngineImplementation); the wide-address
// chip uses "RAMRead2" / "RAMWrite2" when address + size passes 0xFFFF.
CommandRequest ramRead(std::uint32_t address, std::uint32_t size, bool wide);
// image: a memory image array (VT_ARRAY | VT_VARIANT), copied into the list.
CommandRequest ramWrite(const _variant_t& image, std::uint32_t address, std::uint32_t size, bool wide);
CommandRequest flashRead(std::uint32_t address, std::uint32_t size);
CommandRequest flashWrite(const _variant_t& image);
CommandRequest fastFlashWrite(const _variant_t& image);
CommandRequest flashCrc(std::uint32_t address, std::uint32_t size);
CommandRequest flashId();
CommandRequest flashErase(std::uint32_t sector);
CommandRequest nvramRead(std::uint32_t address, std::uint32_t size);
CommandRequest nvramWrite(const _variant_t& image);
CommandRequest appsTest(std::uint32_t test);
CommandRequest appsTestParam(std::uint32_t index, std::uint32_t value);
CommandRequest forceSa(std::uint32_t timeout);
CommandRequest forceSa(std::uint32_t timeout, std::uint8_t send);
CommandRequest forceSa(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive);
CommandRequest forceSa2(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive);
// bytes: an array of VARIANT (else _com_error E_INVALIDARG); the list holds a copy.
CommandRequest i2cWrite(std::uint32_t device, std::uint32_t registerAddress, SAFEARRAY* bytes);
CommandRequest i2cRead(std::uint32_t device, std::uint32_t registerAddress, std::uint32_t count);
CommandRequest smtSend(std::uint32_t port, const VARIANT& request);

} // namespace requests

// A new parameter array (lower bound 0) holding copies of the values; the caller destroys it.
SAFEARRAY* parameterArray(const std::vector<_variant_t>& values);

// The element at index 0 of a command's results: _com_error E_FAIL without results,
// E_INVALIDARG when they are no VARIANT array holding index 0.
_variant_t firstResult(SAFEARRAY* results);
// The first result as a 32-bit number; an integer type that holds one is taken as its value,
// anything else is DISP_E_TYPEMISMATCH.
std::uint32_t resultNumber(SAFEARRAY* results);
// The array the first result holds (a copy the caller owns); E_INVALIDARG when it holds none.
SAFEARRAY* resultArray(SAFEARRAY* results);

} // namespace Kavrel
