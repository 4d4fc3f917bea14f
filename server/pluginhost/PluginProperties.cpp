/*
 * Sets properties through an object's SetProperty, turning a failed HRESULT into an exception and
 * putting a flag in front of names that bring none.
 */
#include "PluginProperties.h"

#include <comdef.h>

namespace CKavrel {

void setObjectProperty(IKV_Properties* object, const wchar_t* name, const std::wstring& value)
{
    const HRESULT hr = object->SetProperty(_bstr_t(name), _bstr_t(value.c_str()));
    if (FAILED(hr))
        _com_issue_errorex(hr, object, IID_IKV_Properties);
}

void setReportedProperty(PropertyImp& object, const std::wstring& name, const std::wstring& value)
{
    // "Speed" becomes "[connectrequired]Speed", while "[x]Speed" passes unchanged.
    const std::wstring flagged = !name.empty() && name[0] == L'[' ? name : L"[connectrequired]" + name;
    setObjectProperty(&object, flagged.c_str(), value);
}

} // namespace CKavrel
