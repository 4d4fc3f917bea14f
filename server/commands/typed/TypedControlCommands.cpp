/*
 * Turns control calls into short byte requests for the board: test runs, debug on and off, resets
 * and starting code at an address. Each method names its operation, builds the bytes with
 * typedRequest and sends them through the messenger base, which wants an acknowledgement except
 * for the last message of the default reset. Variant codes and addresses are converted before the
 * operation starts, so a value that doesn't fit ends the call before anything is sent.
 */
#include "TypedControlCommands.h"

#include <windows.h>

namespace CKavrel {
namespace {

// The value converted as VariantChangeType does; its failure (DISP_E_OVERFLOW, a type
// mismatch) is the operation's.
unsigned long convertedTo(const VARIANT& value, VARTYPE type)
{
    // The conversion goes into a separate variant, so the caller's value keeps its type. The
    // target type also sets the range: 300 as VT_UI1 overflows and throws instead of being cut to
    // 44.
    _variant_t converted;
    _variant_t source(value);
    converted.ChangeType(type, &source);
    switch (type) {
    case VT_UI1:
        return V_UI1(&converted);
    case VT_UI2:
        return V_UI2(&converted);
    default:
        return V_UI4(&converted);
    }
}

// The time the chip takes to restart after the default reset's second message.
constexpr DWORD kResetDefaultPauseMs = 500;

} // namespace

STDMETHODIMP AppsTestCommandImp::RunAppsTest(IKV_Transaction* transaction, long testNumber, SAFEARRAY* parameters)
{
    return comOperation(IID_IKV_AppsTest, [&] {
        // Tested ahead of runOperation, so a number that doesn't fit in one byte sends no
        // parameters either.
        if (testNumber > 255)
            throw kcl::Exception::invalidParameter();
        runOperation(transaction, {L"AppsTest started", L"AppsTest ended"}, [&](IKV_Transaction* running) {
            // A null array means a test without parameters, and only the run request is sent.
            if (parameters) {
                const kcl::detail::VariantArrayReader values(parameters);
                for (long i = 0; i < values.count(); ++i) {
                    const unsigned long value = convertedTo(values.at(i), VT_UI4);
                    // Parameters are numbered from 1 and sent high byte first; typedRequest keeps
                    // the low 8 bits of each shifted value. A first parameter of 0x01020304 goes
                    // out as 0x11, 1, 1, 2, 3, 4.
                    sendAcknowledged(running, typedRequest({0x11, static_cast<unsigned long>(i + 1), value >> 24,
                                                            value >> 16, value >> 8, value})
                                                  .get());
                }
            }
            // Comes last, so the parameters have been acknowledged before the test starts. If one
            // is refused, the exception leaves the loop and the test isn't run.
            sendAcknowledged(running, typedRequest({0x12, static_cast<unsigned long>(testNumber)}).get());
        });
    });
}

STDMETHODIMP DebugCommandImp::DebugOn(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Debug, [&] {
        runOperation(transaction, {L"DebugOn started", L"DebugOn ended"},
                     [&](IKV_Transaction* running) { sendAcknowledged(running, typedRequest({0x09}).get()); });
    });
}

STDMETHODIMP DebugCommandImp::DebugOff(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Debug, [&] {
        runOperation(transaction, {L"DebugOff started", L"DebugOff ended"},
                     [&](IKV_Transaction* running) { sendAcknowledged(running, typedRequest({0x0A}).get()); });
    });
}

STDMETHODIMP ResetCommandImp::Reset(IKV_Transaction* transaction, VARIANT code)
{
    return comOperation(IID_IKV_Reset, [&] {
        const unsigned long byte = convertedTo(code, VT_UI1);
        runOperation(transaction, {L"Reset started", L"Reset ended"},
                     [&](IKV_Transaction* running) { sendAcknowledged(running, typedRequest({0x20, byte}).get()); });
    });
}

STDMETHODIMP ResetCommandImp::ResetDefault(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Reset, [&] {
        runOperation(transaction, {L"Reset started", L"Reset ended"}, [&](IKV_Transaction* running) {
            sendAcknowledged(running, typedRequest({0x07, 0x00, 0x05, 0x00, 0x59}, true).get());
            // Sent without asking for an acknowledgement, since this message makes the chip
            // restart. The order matters: the register write before it must be acknowledged while
            // the chip still answers.
            send(running, typedRequest({0x07, 0x22, 0x03}, true).get());
            // The pause is part of the operation, so the call returns only after it and a
            // following command doesn't meet a chip that is still starting. It blocks the calling
            // thread.
            Sleep(kResetDefaultPauseMs);
        });
    });
}

STDMETHODIMP RunCode16CommandImp::RunCode(IKV_Transaction* transaction, VARIANT address)
{
    return comOperation(IID_IKV_RunCode, [&] {
        // VT_UI2 limits the address to 0xFFFF; 0x10000 overflows here. An address of 0x1234 is
        // sent as 0x1D, 0x12, 0x34.
        const unsigned long start = convertedTo(address, VT_UI2);
        runOperation(transaction, {L"Run code 16 started", L"Run code 16 ended"}, [&](IKV_Transaction* running) {
            sendAcknowledged(running, typedRequest({0x1D, start >> 8, start}).get());
        });
    });
}

STDMETHODIMP RunCode32CommandImp::RunCode(IKV_Transaction* transaction, VARIANT address)
{
    return comOperation(IID_IKV_RunCode, [&] {
        const unsigned long start = convertedTo(address, VT_UI4);
        runOperation(transaction, {L"Run code 32 started", L"Run code 32 ended"}, [&](IKV_Transaction* running) {
            // The four address bytes go high byte first: 0x00012345 is sent as 0x54, 0x00, 0x01,
            // 0x23, 0x45.
            sendAcknowledged(running, typedRequest({0x54, start >> 24, start >> 16, start >> 8, start}).get());
        });
    });
}

} // namespace CKavrel
