/*
 * Frames a command's run and moves its data between C++ values and SAFEARRAYs of VARIANTs. A run
 * starts with startRun, builds a request with one of the two request builders, may pass it to
 * exchangeAcknowledged, and finishes with endRun or, when it has stored results itself, with
 * setProgress. Failures leave as exceptions, so nothing after a failed step runs.
 */
#include "ControlFrame.h"

#include "ChainLinks.h"
#include "ComOperation.h"

namespace CKavrel::control {
namespace {

_variant_t converted(const VARIANT& value, VARTYPE type)
{
    _variant_t result;
    const HRESULT hr = VariantChangeType(&result, const_cast<VARIANT*>(&value), 0, type);
    // A value that doesn't fit is raised, not cut: 256 asked for as VT_UI1 fails with an overflow
    // error.
    if (FAILED(hr))
        _com_issue_error(hr);
    return result;
}

} // namespace

void setProgress(IKV_Transaction* transaction, double progress)
{
    chain::check(transaction->put_Progress(progress), transaction, IID_IKV_Transaction);
}

void startRun(IKV_Transaction* transaction, const wchar_t* name)
{
    // Must come first, since setProgress calls through the pointer.
    requireArgument(transaction);
    setProgress(transaction, 0.0);
    chain::check(transaction->put_Name(_bstr_t(name)), transaction, IID_IKV_Transaction);
}

void endRun(IKV_Transaction* transaction, SAFEARRAY** results)
{
    *results = kcl::detail::NewVariantArray(0).release();
    setProgress(transaction, 1.0);
}

OwnedArray requestOf(const std::vector<unsigned char>& bytes)
{
    kcl::detail::NewVariantArray request(static_cast<long>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        VARIANT& element = request.elements()[i];
        // The first element is the command byte and differs in type from the rest: {0x20, 5}
        // becomes VT_I4 32, then VT_UI1 5.
        if (i == 0) {
            V_VT(&element) = VT_I4;
            V_I4(&element) = bytes[i];
        } else {
            V_VT(&element) = VT_UI1;
            V_UI1(&element) = bytes[i];
        }
    }
    return OwnedArray(request.release());
}

OwnedArray integerRequestOf(std::initializer_list<long> values)
{
    kcl::detail::NewVariantArray request(static_cast<long>(values.size()));
    long i = 0;
    for (const long value : values) {
        V_VT(&request.elements()[i]) = VT_I4;
        V_I4(&request.elements()[i++]) = value;
    }
    return OwnedArray(request.release());
}

void exchangeAcknowledged(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, SAFEARRAY* request)
{
    // Held by an owner so that the reply is freed even when the acknowledgement check throws.
    const OwnedArray reply(CommonCommandImp::exchange(command, transaction, request));
    CommonCommandImp::checkAcknowledgement(reply.get());
}

unsigned long unsignedOf(const VARIANT& value)
{
    return V_UI4(&converted(value, VT_UI4).GetVARIANT());
}

unsigned char byteOf(const VARIANT& value)
{
    return V_UI1(&converted(value, VT_UI1).GetVARIANT());
}

_variant_t arrayValue(SAFEARRAY* array)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&value) = array;
    // False attaches the array instead of copying it, so the caller must not destroy it
    // afterwards.
    return _variant_t(value, false);
}

SAFEARRAY* resultsOf(const _variant_t& value)
{
    kcl::detail::NewVariantArray results(1);
    // VariantCopy duplicates an array inside the value too, so the results stay valid after the
    // caller's value is destroyed.
    const HRESULT hr = VariantCopy(&results.elements()[0], const_cast<VARIANT*>(static_cast<const VARIANT*>(&value)));
    if (FAILED(hr))
        _com_issue_error(hr);
    return results.release();
}

} // namespace CKavrel::control
