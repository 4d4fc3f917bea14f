/*
 * Builds device id requests, checks the replies and converts between byte vectors and the
 * SAFEARRAYs that messengers exchange. The stream form carries a length byte and a checksum, and
 * both are verified; the DDC form is checked only for its size and command byte. A reply that
 * fails a check ends in the same EFactory error.
 */
#include "DeviceIdReply.h"

#include "PluginErrors.h"
#include "SerialOneFrame.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <memory>
#include <string>

namespace CKavrel {
namespace {

_bstr_t ansiText(const unsigned char* first, const unsigned char* last)
{
    // Going through c_str() ends the text at the first zero byte, so anything after a terminator
    // is dropped.
    const std::string text(first, last);
    return _bstr_t(text.c_str());
}

[[noreturn]] void invalidResponse()
{
    throw EFactory(errors::factoryInvalidResponse);
}

} // namespace

unsigned char serialOneChecksum(const unsigned char* bytes, size_t count)
{
    return serialone::checksum(bytes, count);
}

void requireDeviceIdAddress(long address)
{
    // A negative address has no one-byte form.
    if (address < 0 || address > 255)
        throw kcl::Exception::invalidParameter();
}

std::vector<unsigned char> streamDeviceIdRequest(long address)
{
    std::vector<unsigned char> request{0x04, 0x30, static_cast<unsigned char>(address)};
    request.push_back(serialOneChecksum(request.data(), request.size()));
    return request;
}

_bstr_t streamDeviceId(const std::vector<unsigned char>& reply)
{
    // The length byte counts itself and the checksum: 05 30 41 42 48 is five bytes long, its first
    // four add up to B8, and the id is "AB". The size test comes first because the later lines
    // index into the reply.
    if (reply.size() < 4 || reply[0] != reply.size())
        invalidResponse();
    const size_t last = reply.size() - 1;
    if (serialOneChecksum(reply.data(), last) != reply[last] || reply[1] != 0x30)
        invalidResponse();
    return ansiText(reply.data() + 2, reply.data() + last);
}

_bstr_t ddcDeviceId(const std::vector<unsigned char>& reply)
{
    if (reply.size() < 6 || reply[4] != 0x30)
        invalidResponse();
    return ansiText(reply.data() + 5, reply.data() + reply.size());
}

SAFEARRAY* integerMessage(const std::vector<unsigned char>& bytes)
{
    std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> array(
        SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(bytes.size())));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    for (LONG i = 0; i < static_cast<LONG>(bytes.size()); ++i) {
        // SafeArrayPutElement stores a copy of the variant, so this one may go out of scope each
        // round.
        _variant_t value(static_cast<long>(bytes[static_cast<size_t>(i)]));
        const HRESULT hr = SafeArrayPutElement(array.get(), &i, &value);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    // The caller now owns the array and must destroy it; until here a failure frees it.
    return array.release();
}

std::vector<unsigned char> messageBytes(SAFEARRAY* message)
{
    if (!message)
        return {};
    const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(message);
    return std::vector<unsigned char>(bytes->data(), bytes->data() + bytes->size());
}

} // namespace CKavrel
