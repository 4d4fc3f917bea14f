// The calling thread's error information, as a test reads it.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace adaptertest {

struct ErrorReport {
    bool present = false;
    std::wstring description;
    std::wstring source;
    GUID guid = GUID_NULL;
};

// Takes the thread's error information (none afterwards).
inline ErrorReport takeError()
{
    ErrorReport report;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return report;
    report.present = true;
    BSTR text = nullptr;
    info->GetDescription(&text);
    report.description = text ? text : L"";
    SysFreeString(text);
    text = nullptr;
    info->GetSource(&text);
    report.source = text ? text : L"";
    SysFreeString(text);
    info->GetGUID(&report.guid);
    info->Release();
    return report;
}

} // namespace adaptertest
