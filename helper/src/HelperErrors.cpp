/*
 * Turns failures into COM error information and back. reportHelperError attaches a message to the
 * calling thread for an HRESULT, while checkCall picks up what another object left there and
 * raises it as an exception. Both use the thread's single error slot, so a later report replaces
 * an earlier one. The remaining functions build message text.
 */
#include "HelperErrors.h"

#include <objbase.h>

namespace CKavrel {
namespace {

std::wstring textOf(const _bstr_t& text)
{
    return text.length() ? std::wstring(static_cast<const wchar_t*>(text), text.length()) : std::wstring();
}

void appendLine(std::wstring& joined, const std::wstring& part)
{
    if (part.empty())
        return;
    // A break goes only between two non-empty parts, so a missing one leaves no blank line.
    if (!joined.empty())
        joined += L"\n";
    joined += part;
}

} // namespace

HRESULT reportHelperError(REFCLSID clsid, REFIID iid, HRESULT code, const std::wstring& message) noexcept
{
    ICreateErrorInfo* created = nullptr;
    if (FAILED(CreateErrorInfo(&created)) || !created)
        return code;
    created->SetGUID(iid);
    created->SetDescription(const_cast<LPOLESTR>(message.c_str()));
    LPOLESTR progId = nullptr;
    // A class without a registered ProgID still gets its error reported, just without a source.
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
        created->SetSource(progId);
        CoTaskMemFree(progId);
    }
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // The thread takes its own reference, so both local ones are released.
        SetErrorInfo(0, info);
        info->Release();
    }
    created->Release();
    return code;
}

std::wstring systemText(HRESULT code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r'))
        result.pop_back();
    return result;
}

std::wstring comErrorMessage(const _com_error& error)
{
    std::wstring joined;
    appendLine(joined, systemText(error.Error()));
    appendLine(joined, textOf(error.Description()));
    appendLine(joined, textOf(error.Source()));
    return joined;
}

void checkCall(HRESULT hr, IUnknown* object, REFIID iid)
{
    if (SUCCEEDED(hr))
        return;
    std::wstring description;
    ISupportErrorInfo* support = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
        const bool supported = support->InterfaceSupportsErrorInfo(iid) == S_OK;
        support->Release();
        IErrorInfo* info = nullptr;
        // The information counts only if the object vouches for this interface; otherwise it could
        // stem from an unrelated call. Reading it also clears it from the thread.
        if (supported && GetErrorInfo(0, &info) == S_OK && info) {
            BSTR text = nullptr;
            if (SUCCEEDED(info->GetDescription(&text)) && text)
                description.assign(text, SysStringLen(text));
            SysFreeString(text);
            info->Release();
        }
    }
    if (description.empty())
        description = systemText(hr);
    throw kcl::Exception(_bstr_t(description.c_str()), hr);
}

} // namespace CKavrel
