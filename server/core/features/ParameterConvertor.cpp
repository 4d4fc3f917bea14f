/*
 * Creates the helper's convertor by its ProgID, passes it a command with the argument values, and
 * returns the array it produces. That array is accepted only if it exists and holds VARIANT
 * elements.
 */
#include "ParameterConvertor.h"

namespace CKavrel {
namespace {

const wchar_t kConvertorProgId[] = L"CKavrelHelper7.ParameterConvertor";

// Null when any step fails.
IKV_ParameterConvertorPtr createParameterConvertor() noexcept
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(kConvertorProgId, &clsid)))
        return nullptr;
    IUnknownPtr object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))))
        return nullptr;
    // Puts the object into the running state before the convertor interface is requested from it.
    if (FAILED(OleRun(object)))
        return nullptr;
    IKV_ParameterConvertorPtr convertor;
    if (FAILED(object->QueryInterface(IID_IKV_ParameterConvertor, reinterpret_cast<void**>(&convertor))))
        return nullptr;
    return convertor;
}

} // namespace

void requireVariantArray(SAFEARRAY* array)
{
    if (!array)
        return;
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
        _com_issue_error(DISP_E_TYPEMISMATCH);
}

SafeArrayOwner convertParameters(IKV_Command* command, SAFEARRAY* values)
{
    const IKV_ParameterConvertorPtr convertor = createParameterConvertor();
    if (!convertor)
        _com_issue_error(E_POINTER);
    SAFEARRAY* converted = nullptr;
    const HRESULT hr = convertor->ConvertParameters(command, values, &converted);
    if (FAILED(hr))
        _com_issue_errorex(hr, convertor, IID_IKV_ParameterConvertor);
    // Ownership is taken before the checks, so an array they refuse is still destroyed.
    SafeArrayOwner owner = ownedArray(converted);
    // requireVariantArray lets null through, so a missing result is refused here.
    if (!converted)
        _com_issue_error(DISP_E_TYPEMISMATCH);
    requireVariantArray(converted);
    return owner;
}

} // namespace CKavrel
