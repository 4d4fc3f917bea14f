/*
 * Restarts the board or starts code on it, using short byte requests. ResetImp sends a single
 * acknowledged request for a specific code, or else goes through resetByDefaultSequence, whose
 * last request goes straight to the messenger because no acknowledgement will follow. RunCodeImp
 * picks one of two request formats by the working mode.
 */
#include "ResetAndRunCode.h"

#include "ChainLinks.h"
#include "ControlFrame.h"

namespace CKavrel {
namespace {

// Stands for a missing code, so passing 255 explicitly also selects the default sequence and is
// not sent as a code.
constexpr unsigned char kDefaultReset = 0xFF;
constexpr DWORD kAfterResetMs = 500;

} // namespace

void ResetImp::describeParameters()
{
    describe({{.name = L"[code]", .type = 1, .maxValue = 255, .isOptional = true}}, {});
}

void ResetImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"Reset");
    const kcl::detail::VariantArrayReader values(arguments);
    const unsigned char code = values.count() > 0 ? control::byteOf(values.at(0)) : kDefaultReset;
    if (code == kDefaultReset)
        resetByDefaultSequence(transaction);
    else
        control::exchangeAcknowledged(this, transaction, control::requestOf({0x20, code}).get());
    control::endRun(transaction, results);
}

void ResetImp::resetByDefaultSequence(IKV_Transaction* transaction)
{
    // If this request isn't acknowledged, the exception ends the run before the restart request is
    // sent. The temporary array lives until the end of the statement and so outlasts the exchange.
    control::exchangeAcknowledged(this, transaction, control::integerRequestOf({0x07, 0x00, 0x05, 0x00, 0x59}).get());
    const long timeout =
        static_cast<long>(numberProperty(componentProperties(component()), L"CommandTimeout"));
    const IKV_MessengerPtr messenger = communicationFeature();
    if (!messenger)
        _com_issue_error(E_POINTER);
    // The board restarts on this request and sends no reply.
    chain::check(messenger->SendMessage(transaction, timeout, control::integerRequestOf({0x07, 0x22, 0x03}).get()),
                 messenger, IID_IKV_Messenger);
    // Holds the run open after the restart request, so the transaction doesn't report completion
    // before this time has passed.
    Sleep(kAfterResetMs);
}

void RunCodeImp::describeParameters()
{
    describe({{.name = L"address", .type = 1, .maxValue = 4294967295.0}}, {});
}

void RunCodeImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"Run");
    const kcl::detail::VariantArrayReader values(arguments);
    const unsigned long address = control::unsignedOf(values.at(0));
    // The property is tested first because it may be absent, in which case the 32-bit form is
    // used.
    const bool sixteenBit =
        chain::hasProperty(this, L"WorkingMode") && chain::propertyText(this, L"WorkingMode") == _bstr_t(L"16bit");
    const auto byte = [address](int shift) { return static_cast<unsigned char>(address >> shift); };
    // Address 0x00012345 goes out as 1D 23 45 in 16-bit mode, losing its upper half, and as 54 00
    // 01 23 45 otherwise.
    const auto request = sixteenBit ? control::requestOf({0x1D, byte(8), byte(0)})
                                    : control::requestOf({0x54, byte(24), byte(16), byte(8), byte(0)});
    control::exchangeAcknowledged(this, transaction, request.get());
    control::endRun(transaction, results);
}

} // namespace CKavrel
