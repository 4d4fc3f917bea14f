/*
 * Puts a failure's text and interface id into the calling thread's COM error information and hands
 * back the HRESULT, so a caller can report and return in one statement.
 */
#include "ComErrorReporting.h"

#include "vod/TextEncoding.h"

#include <oleauto.h>

namespace dbo {

HRESULT reportComError(const std::wstring& message, HRESULT code, const GUID& guid) noexcept
{
    ICreateErrorInfo* created = nullptr;
    if (FAILED(CreateErrorInfo(&created)) || !created)
        return E_FAIL;
    created->SetGUID(guid);
    created->SetDescription(const_cast<LPOLESTR>(message.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        // SetErrorInfo keeps its own reference, so the local one is given up here.
        info->Release();
    }
    created->Release();
    return code;
}

std::wstring messageOf(const std::exception& failure)
{
    return vod::from_ansi(failure.what());
}

} // namespace dbo
