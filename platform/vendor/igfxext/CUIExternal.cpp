/*
 * Turns the COM calls into calls on the one SimulatedIgfx and its answers into HRESULTs. The two
 * device data methods share serve and differ only in the direction they pass; the exact error goes
 * out through the error pointer, while the HRESULT tells only success from failure.
 */
#include "CUIExternal.h"

#include "SimulatedIgfx.h"

#include <cstring>

HRESULT STDMETHODCALLTYPE CUIExternal::DescribeDisplay(BSTR deviceName, long index, long* displayId, long* displayType,
                                                       long* flags)
{
    if (displayId == nullptr || displayType == nullptr || flags == nullptr)
        return E_POINTER;
    // A null BSTR counts as an empty name, since a wstring cannot be built from a null pointer.
    const std::wstring name = deviceName != nullptr ? deviceName : L"";
    return SimulatedIgfx::instance().describe(name, index, displayId, displayType, flags) ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE CUIExternal::GetDeviceData(GUID request, DWORD size, BYTE* data, long* error)
{
    if (data == nullptr || error == nullptr)
        return E_POINTER;
    *error = serve(true, request, size, data);
    return *error == igfx::errorNone ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CUIExternal::SetDeviceData(GUID request, DWORD size, BYTE* data, long* error)
{
    if (data == nullptr || error == nullptr)
        return E_POINTER;
    *error = serve(false, request, size, data);
    return *error == igfx::errorNone ? S_OK : E_FAIL;
}

long CUIExternal::serve(bool readMethod, const GUID& request, DWORD size, BYTE* data)
{
    if (request != igfx::auxRequestGuid)
        return igfx::errorUnsupportedGuid;
    // The size must be exactly 32 bytes before the copy below reads that many from the caller's
    // buffer.
    if (size != sizeof(igfx::AuxRequest))
        return igfx::errorCorruptBuffer;
    igfx::AuxRequest auxRequest;
    std::memcpy(&auxRequest, data, sizeof auxRequest);
    const long error = SimulatedIgfx::instance().request(readMethod, auxRequest);
    // Copied back whatever the error, which is how read bytes reach the caller; a failed request
    // has left the record as it came.
    std::memcpy(data, &auxRequest, sizeof auxRequest);
    return error;
}
