/*
 * Implements the property accessors of the value description over plain member fields. The
 * getters, and the setters of name and type, run inside comOperation, which turns a null
 * out-pointer, a bad type or a failed allocation into an HRESULT; the remaining setters just
 * store. The name crosses the interface as a copy in both directions, so object and caller each
 * free their own string.
 */
#include "ValueDescriptionImp.h"

#include "ComOperation.h"
#include "ServerErrors.h"

namespace CKavrel {
namespace {

// A copy of the same byte length; null stays null.
BSTR copyOf(BSTR text)
{
    if (!text)
        return nullptr;
    // Copying by byte length keeps embedded null characters. The length comes from the prefix of a
    // BSTR, so a plain wide literal must not be passed.
    BSTR copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
    if (!copy)
        _com_issue_error(E_OUTOFMEMORY);
    return copy;
}

} // namespace

ValueDescriptionImp::~ValueDescriptionImp()
{
    SysFreeString(m_name);
}

template <class T>
HRESULT ValueDescriptionImp::read(T* out, const T& field) noexcept
{
    return comOperation(CLSID_ValueDescription, [&] {
        requireArgument(out);
        *out = field;
    });
}

STDMETHODIMP ValueDescriptionImp::get_Name(BSTR* name)
{
    return comOperation(CLSID_ValueDescription, [&] {
        requireArgument(name);
        *name = copyOf(m_name);
    });
}

STDMETHODIMP ValueDescriptionImp::put_Name(BSTR name)
{
    return comOperation(CLSID_ValueDescription, [&] {
        // The copy is made before the old name is freed: if it fails, the old name stays, and
        // passing the stored string itself also works.
        BSTR copy = copyOf(name);
        SysFreeString(m_name);
        m_name = copy;
    });
}

STDMETHODIMP ValueDescriptionImp::get_Type(LONG* type)
{
    return read(type, m_type);
}

STDMETHODIMP ValueDescriptionImp::put_Type(LONG type)
{
    return comOperation(CLSID_ValueDescription, [&] {
        // Both ends are accepted: 1 and 6 are stored, while 0 and 7 throw and leave the former
        // type in place.
        if (type < 1 || type > 6)
            throw EParameter(errors::parameterInvalidType);
        m_type = type;
    });
}

STDMETHODIMP ValueDescriptionImp::get_MinValue(double* value) { return read(value, m_minimum); }
// The limits are not compared with each other, so they can be put in either order.
STDMETHODIMP ValueDescriptionImp::put_MinValue(double value) { return m_minimum = value, S_OK; }
STDMETHODIMP ValueDescriptionImp::get_MaxValue(double* value) { return read(value, m_maximum); }
STDMETHODIMP ValueDescriptionImp::put_MaxValue(double value) { return m_maximum = value, S_OK; }
STDMETHODIMP ValueDescriptionImp::get_IsArray(VARIANT_BOOL* value) { return read(value, m_isArray); }
STDMETHODIMP ValueDescriptionImp::put_IsArray(VARIANT_BOOL value) { return m_isArray = value, S_OK; }
STDMETHODIMP ValueDescriptionImp::get_AllowEmpty(VARIANT_BOOL* value) { return read(value, m_allowEmpty); }
STDMETHODIMP ValueDescriptionImp::put_AllowEmpty(VARIANT_BOOL value) { return m_allowEmpty = value, S_OK; }
STDMETHODIMP ValueDescriptionImp::get_IsOptional(VARIANT_BOOL* value) { return read(value, m_isOptional); }
STDMETHODIMP ValueDescriptionImp::put_IsOptional(VARIANT_BOOL value) { return m_isOptional = value, S_OK; }
STDMETHODIMP ValueDescriptionImp::get_IsRepeatable(VARIANT_BOOL* value) { return read(value, m_isRepeatable); }
STDMETHODIMP ValueDescriptionImp::put_IsRepeatable(VARIANT_BOOL value) { return m_isRepeatable = value, S_OK; }

} // namespace CKavrel
