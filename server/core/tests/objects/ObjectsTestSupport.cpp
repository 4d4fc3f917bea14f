/*
 * Builds the text arrays that tests pass to the server's objects and takes apart what the calls
 * return. Both TextArray constructors go through newTextArray, and the holder destroys its array.
 * takeTexts and takeObjects take over the array they are given and destroy it, so a caller must
 * not use it afterwards. failureOf has to run right after the failed call, while the thread still
 * holds that call's error information.
 */
#include "CKavrel7.h"
#include "ObjectsTestSupport.h"

#include <kcl/VariantArray.h>

namespace servertest {
namespace {

SAFEARRAY* newTextArray(const std::vector<std::wstring>& texts)
{
    kcl::detail::NewVariantArray array(static_cast<long>(texts.size()));
    VARIANT* element = array.elements();
    for (const std::wstring& text : texts) {
        V_VT(element) = VT_BSTR;
        // Allocating by length keeps empty texts and embedded null characters; the array owns the
        // string from here on.
        V_BSTR(element) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        ++element;
    }
    return array.release();
}

} // namespace

TextArray::TextArray(std::initializer_list<const wchar_t*> texts)
    : m_array(newTextArray(std::vector<std::wstring>(texts.begin(), texts.end())))
{
}

TextArray::TextArray(const std::vector<std::wstring>& texts) : m_array(newTextArray(texts)) {}

TextArray::~TextArray()
{
    SafeArrayDestroy(m_array);
}

std::vector<std::wstring> takeTexts(SAFEARRAY* array)
{
    std::vector<std::wstring> texts;
    {
        // The inner block ends the reader before the array under it is destroyed.
        kcl::detail::VariantArrayReader reader(array);
        for (long i = 0; i < reader.count(); ++i)
            texts.push_back(static_cast<const wchar_t*>(kcl::detail::toText(reader.at(i))));
    }
    SafeArrayDestroy(array);
    return texts;
}

std::vector<IUnknown*> takeObjects(SAFEARRAY* array)
{
    std::vector<IUnknown*> objects;
    {
        kcl::detail::VariantArrayReader reader(array);
        for (long i = 0; i < reader.count(); ++i) {
            const VARIANT& element = reader.at(i);
            EXPECT_EQ(VT_DISPATCH, V_VT(&element));
            IUnknown* identity = nullptr;
            V_DISPATCH(&element)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
            identity->Release(); // the test's own references keep the objects alive
            objects.push_back(identity);
        }
    }
    SafeArrayDestroy(array);
    return objects;
}

Failure failureOf(HRESULT code)
{
    // Without error information the id stays GUID_NULL and the description empty.
    Failure failure{code, GUID_NULL, L""};
    if (const auto info = takeErrorInfo()) {
        failure.guid = info->guid;
        failure.description = info->description;
    }
    return failure;
}

std::wstring propertyOf(IKV_Properties* object, const wchar_t* name)
{
    BSTR value = nullptr;
    EXPECT_EQ(S_OK, object->GetProperty(_bstr_t(name), &value)) << name;
    // A null BSTR reads as empty text, so callers cannot tell the two apart.
    const std::wstring text = value ? value : L"";
    SysFreeString(value);
    return text;
}

} // namespace servertest
