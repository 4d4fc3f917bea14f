// Helpers of the chip database library's tests: its classes created from the registered
// library, arrays in and out, the thread's error information, and the fixture chip databases.
#pragma once

#include <CKavrel7.h>
#include <CKavrelDatabase7.h>

#include "VodTestSupport.h"

#include "vod/TextEncoding.h"
#include "vod/VodFormat.h"

#include <atlbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbo::testing {

using Texts = std::vector<std::wstring>;

inline std::string narrow(const wchar_t* text)
{
    return vod::to_ansi(text ? text : L"");
}

inline std::wstring widen(const std::string& text)
{
    return vod::from_ansi(text);
}

template <class I>
ATL::CComPtr<I> create(const wchar_t* progId, const IID& iid)
{
    CLSID classId;
    ATL::CComPtr<I> created;
    if (SUCCEEDED(CLSIDFromProgID(progId, &classId)))
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&created));
    return created;
}

inline ATL::CComPtr<IKV_Database> createDatabase()
{
    return create<IKV_Database>(L"CKavrelDatabase7.Database", IID_IKV_Database);
}

inline ATL::CComPtr<IKV_MutableDatabaseObject> createMutable()
{
    return create<IKV_MutableDatabaseObject>(L"CKavrelDatabase7.MutableDatabaseObject",
                                             IID_IKV_MutableDatabaseObject);
}

// An array that the test owns: built from texts, or received from a call.
class Array {
public:
    Array() = default;
    explicit Array(const Texts& texts) : m_array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(texts.size())))
    {
        for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
            ATL::CComVariant text(texts[i].c_str());
            SafeArrayPutElement(m_array, &i, &text);
        }
    }
    ~Array()
    {
        if (m_array)
            SafeArrayDestroy(m_array);
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    SAFEARRAY* get() const { return m_array; }
    SAFEARRAY** out() { return &m_array; }

    std::vector<ATL::CComVariant> elements() const
    {
        std::vector<ATL::CComVariant> result;
        if (!m_array)
            return result;
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(m_array, 1, &lower);
        SafeArrayGetUBound(m_array, 1, &upper);
        for (LONG i = lower; i <= upper; ++i) {
            ATL::CComVariant element;
            SafeArrayGetElement(m_array, &i, &element);
            result.push_back(element);
        }
        return result;
    }
    // Text elements as they are.
    Texts texts() const
    {
        Texts result;
        for (const ATL::CComVariant& element : elements())
            result.push_back(element.vt == VT_BSTR && element.bstrVal ? element.bstrVal : L"<not a text>");
        return result;
    }
    // The uid of each object element.
    Texts uids() const;

private:
    SAFEARRAY* m_array = nullptr;
};

inline std::wstring uidOf(IKV_DatabaseObject* object)
{
    ATL::CComBSTR uid;
    if (!object || FAILED(object->get_Uid(&uid)))
        return L"<no uid>";
    return uid ? static_cast<const wchar_t*>(uid) : L"";
}

inline Texts Array::uids() const
{
    Texts result;
    for (const ATL::CComVariant& element : elements()) {
        ATL::CComQIPtr<IKV_DatabaseObject> object(element.vt == VT_DISPATCH ? element.pdispVal : nullptr);
        result.push_back(uidOf(object));
    }
    return result;
}

struct ErrorInfo {
    GUID guid = GUID_NULL;
    std::wstring description;
};

// The thread's error information, taken (so a later check cannot see a stale one).
inline ErrorInfo takeErrorInfo()
{
    ErrorInfo taken;
    ATL::CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return taken;
    info->GetGUID(&taken.guid);
    ATL::CComBSTR description;
    info->GetDescription(&description);
    taken.description = description ? static_cast<const wchar_t*>(description) : L"";
    return taken;
}

// A failed call: its HRESULT, and the description and GUID of its error information.
inline ::testing::AssertionResult failed(HRESULT hr, HRESULT expectedCode, const std::wstring& expectedText,
                                         const GUID& expectedGuid)
{
    const ErrorInfo info = takeErrorInfo();
    if (hr == expectedCode && info.description == expectedText && IsEqualGUID(info.guid, expectedGuid))
        return ::testing::AssertionSuccess();
    wchar_t guid[40] = {};
    StringFromGUID2(info.guid, guid, 40);
    return ::testing::AssertionFailure() << std::hex << "code 0x" << static_cast<unsigned long>(hr) << " '"
                                         << narrow(info.description.c_str()) << "' guid "
                                         << narrow(guid);
}

using vod::testing::scalerDatabase;
using vod::testing::timerDatabase;

} // namespace dbo::testing
