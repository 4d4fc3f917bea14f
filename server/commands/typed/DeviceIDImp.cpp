/*
 * Asks the board for an identification text over the messenger and returns it as a BSTR.
 * ReadDeviceId sends the request within a transaction, idTextOf checks the echo and collects the
 * characters, and fromAnsi turns them into wide text. The caller's pointer is written only after
 * the operation has ended successfully, so a failure leaves it untouched.
 */
#include "DeviceIDImp.h"

#include <windows.h>

#include <string>

namespace CKavrel {
namespace {

constexpr unsigned long kDeviceIdCommand = 0x30;

// The reply's text: after the echo, each element as a signed character ("Unexpected command
// reply" for an empty reply or another echo; a byte above 0x7F fails the conversion).
std::string idTextOf(SAFEARRAY* reply)
{
    const kcl::detail::VariantArrayReader elements(reply);
    if (elements.count() == 0 || kcl::detail::toByte(elements.at(0)) != kDeviceIdCommand)
        throw EDeviceID(TypedErrors<EDeviceID>::unexpectedReply);
    std::string text;
    // Starts at 1 to skip the echo: a reply of 0x30, 0x41, 0x42 gives "AB", and an echo alone
    // gives an empty text.
    for (long i = 1; i < elements.count(); ++i) {
        _variant_t character;
        _variant_t element(elements.at(i));
        character.ChangeType(VT_I1, &element);
        text.push_back(V_I1(&character));
    }
    return text;
}

_bstr_t fromAnsi(const std::string& text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so an empty text is answered here.
    if (text.empty())
        return _bstr_t(L"");
    // The first call only measures. The source length is passed explicitly, so no terminator is
    // counted and the second call fills exactly this many characters.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return _bstr_t(wide.c_str());
}

} // namespace

STDMETHODIMP DeviceIDImp::ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id)
{
    return comOperation(IID_IKV_DeviceID, [&] {
        _bstr_t text;
        runOperation(transaction, {L"DeviceID started", L"DeviceID ended"}, [&](IKV_Transaction* running) {
            // Checked within the operation, so a bad argument still fails the running transaction;
            // nothing has been sent by then.
            if (address > 255 || !id)
                throw kcl::Exception::invalidParameter();
            const TypedReply reply(exchange(running, typedRequest({kDeviceIdCommand, static_cast<unsigned long>(address)}, true).get()));
            text = fromAnsi(idTextOf(reply.get()));
        });
        *id = text.copy();
    });
}

STDMETHODIMP DeviceIDImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_DeviceID, [&] { joinMessenger(transaction); });
}

} // namespace CKavrel
