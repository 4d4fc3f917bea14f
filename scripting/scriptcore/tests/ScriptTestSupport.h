// A real "ScriptCore.ScriptInterpreter" from the registered library, with VBScript started,
// and the error information its calls leave behind.
#pragma once

#include <atlbase.h>
#include <ErrorInfoHook.h>

#include <ScriptInterpreter.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace scripttest {

struct ErrorText {
    std::wstring description;
    std::wstring source;
};

inline ErrorText takeErrorInfo()
{
    ErrorText text;
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return text;
    CComBSTR description;
    CComBSTR source;
    info->GetDescription(&description);
    info->GetSource(&source);
    text.description = description ? static_cast<const wchar_t*>(description) : L"";
    text.source = source ? static_cast<const wchar_t*>(source) : L"";
    return text;
}

// COM stays initialised for the whole program: under Wine, creating the Neutral class right
// after the process's last CoUninitialize fails now and then (class not registered, unknown
// interface) while the neutral apartment of the previous round is torn down.
inline void keepComInitialised()
{
    static const comsupp::ScopedComInit com;
    ASSERT_HRESULT_SUCCEEDED(com.result());
}

class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keepComInitialised();
        CLSID classId;
        ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"ScriptCore.ScriptInterpreter", &classId));
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IScriptInterpreter,
                                                  reinterpret_cast<void**>(&interpreter)));
        ASSERT_HRESULT_SUCCEEDED(interpreter->Create(CComBSTR(L"VBScript")));
        ASSERT_HRESULT_SUCCEEDED(interpreter->AddModule(module));
        folder = std::filesystem::temp_directory_path() /
                 (L"scriptcore-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(GetTickCount64()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (interpreter)
            interpreter->Close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::wstring writeFile(const wchar_t* name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.wstring();
    }
    HRESULT addCode(const wchar_t* code) { return interpreter->AddCode(module, CComBSTR(code)); }
    // Runs a procedure without arguments; its result as text.
    std::wstring call(const wchar_t* procedure, HRESULT* hr = nullptr)
    {
        CComVariant result;
        const HRESULT called = interpreter->ExecuteMethod(module, CComBSTR(procedure), nullptr, &result);
        if (hr)
            *hr = called;
        if (FAILED(called) || FAILED(result.ChangeType(VT_BSTR)))
            return L"";
        return result.bstrVal ? result.bstrVal : L"";
    }

    CComPtr<IScriptInterpreter> interpreter;
    CComBSTR module{L"CKAVRELMODULE"};
    std::filesystem::path folder;
};

} // namespace scripttest
