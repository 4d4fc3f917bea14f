/*
 * Gives access to the properties of registers and bit fields and does the bit arithmetic on their
 * values. RegisterFacts copies an object's properties in one call and answers from that copy,
 * going back to the object only for a name it lacks. Elements that serve "GetProperties" through
 * IDispatch are read that way first, and their IKV_DatabaseObject interface is obtained only when
 * needed. The mask, extract and merge helpers work from the StartBit and EndBit found in those
 * facts.
 */
#include "RegisterObjects.h"

#include "ChainLinks.h"
#include "NumberText.h"

#include <kcl/Exception.h>
#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel::registerobjects {

long countOf(SAFEARRAY* array)
{
    if (!array)
        return 0;
    LONG lower = 0;
    LONG upper = -1;
    checked(SafeArrayGetLBound(array, 1, &lower));
    checked(SafeArrayGetUBound(array, 1, &upper));
    // Both bounds are inclusive, so bounds 0 and 2 give 3, and an empty array with bounds 0 and -1
    // gives 0.
    return upper - lower + 1;
}

// Returns the same array, not a copy, so ownership stays with the caller. The check lets callers
// index from 0 and treat each element as a VARIANT.
SAFEARRAY* zeroBased(SAFEARRAY* array)
{
    VARTYPE type = VT_EMPTY;
    LONG lower = 0;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT ||
        FAILED(SafeArrayGetLBound(array, 1, &lower)) || lower != 0)
        _com_issue_error(E_INVALIDARG);
    return array;
}

// No reference is added: the VARIANT only borrows the object. It must not be cleared, and whoever
// keeps it must copy it with VariantCopy.
VARIANT dispatchValue(IKV_DatabaseObject* object)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_DISPATCH;
    V_DISPATCH(&value) = object;
    return value;
}

IKV_DatabaseObjectPtr databaseObjectOf(const VARIANT& element)
{
    const VARTYPE type = V_VT(&element);
    if (type != VT_DISPATCH && type != VT_UNKNOWN)
        return nullptr;
    IKV_DatabaseObjectPtr object;
    // The result code is not needed, as a failed query leaves the pointer null, which tells the
    // caller that the element is no database object.
    if (V_UNKNOWN(&element))
        V_UNKNOWN(&element)->QueryInterface(IID_IKV_DatabaseObject, reinterpret_cast<void**>(&object));
    return object;
}

_bstr_t propertyOf(IKV_DatabaseObject* object, const wchar_t* name)
{
    if (!object)
        throw kcl::Exception::invalidParameter();
    BSTR text = nullptr;
    chain::check(object->GetProperty(_bstr_t(name), &text), object, IID_IKV_DatabaseObject);
    // Passing false attaches the string instead of copying it, so the _bstr_t frees what
    // GetProperty allocated.
    return _bstr_t(text, false);
}

long signedPropertyOf(IKV_DatabaseObject* object, const wchar_t* name)
{
    return parseSigned(chain::textOf(propertyOf(object, name)));
}

} // namespace CKavrel::registerobjects

namespace CKavrel {
namespace {

// A property name without its flag prefix ("[readonly,caseinsensitive]Mode" is "Mode").
std::wstring bareName(const wchar_t* name)
{
    const std::wstring text = name ? name : L"";
    if (!text.empty() && text[0] == L'[') {
        const size_t end = text.find(L']');
        // A bracket that is never closed is no prefix, and the name is then kept whole.
        if (end != std::wstring::npos)
            return text.substr(end + 1);
    }
    return text;
}

bool hasObjectType(const RegisterFacts& object, const wchar_t* type)
{
    // The has test comes first because text would ask the object for a missing property and could
    // throw; here a missing type simply means false.
    return object.has(L"ObjectType") && object.text(L"ObjectType") == type;
}

// The object's property pairs through IDispatch, or nothing when it serves no "GetProperties"
// or the call fails (the caller then asks through IKV_DatabaseObject, which raises the error).
std::optional<_variant_t> propertiesByDispatch(IDispatch* object)
{
    wchar_t name[] = L"GetProperties";
    LPOLESTR names[] = {name};
    DISPID member = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member)))
        return std::nullopt;
    DISPPARAMS noArguments{};
    _variant_t pairs;
    EXCEPINFO exception{};
    const HRESULT hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &noArguments, &pairs,
                                      &exception, nullptr);
    // The caller of Invoke must free these strings. SysFreeString accepts null, so this also holds
    // when no exception was filled in.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    if (FAILED(hr) || (V_VT(&pairs) != (VT_ARRAY | VT_VARIANT) && V_VT(&pairs) != VT_EMPTY))
        return std::nullopt;
    return pairs;
}

} // namespace

RegisterFacts::RegisterFacts(IKV_DatabaseObject* object) : m_object(object)
{
    if (!object)
        throw kcl::Exception::invalidParameter();
    SAFEARRAY* pairs = nullptr;
    chain::check(object->GetProperties(&pairs), object, IID_IKV_DatabaseObject);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(pairs);
    takeProperties(pairs);
}

std::optional<RegisterFacts> RegisterFacts::ofElement(const VARIANT& element)
{
    if (V_VT(&element) == VT_DISPATCH && V_DISPATCH(&element)) {
        if (std::optional<_variant_t> pairs = propertiesByDispatch(V_DISPATCH(&element))) {
            RegisterFacts facts;
            facts.m_dispatch = V_DISPATCH(&element);
            // An empty result means an object without properties, passed on as null. Otherwise the
            // _variant_t still owns the array, and takeProperties copies the texts out before it
            // is freed.
            facts.takeProperties(V_VT(&*pairs) == VT_EMPTY ? nullptr : V_ARRAY(&*pairs));
            return facts;
        }
    }
    const IKV_DatabaseObjectPtr object = registerobjects::databaseObjectOf(element);
    if (!object)
        return std::nullopt;
    return RegisterFacts(object);
}

IKV_DatabaseObject* RegisterFacts::object() const
{
    if (!m_object) {
        // Fills m_object on first need and keeps it, so facts read through IDispatch ask for this
        // interface only when a caller goes back to the object.
        m_object = m_dispatch;
        if (!m_object)
            throw kcl::Exception::invalidParameter();
    }
    return m_object;
}

void RegisterFacts::takeProperties(SAFEARRAY* pairs)
{
    if (!pairs)
        return;
    const kcl::detail::VariantArrayReader list(pairs);
    // Names and values alternate. A last name without a value is dropped: 5 elements give two
    // pairs.
    for (long i = 0; i + 1 < list.count(); i += 2) {
        const _bstr_t name = kcl::detail::toText(list.at(i));
        const _bstr_t value = kcl::detail::toText(list.at(i + 1));
        m_properties.emplace(bareName(name), chain::textOf(value));
    }
}

bool RegisterFacts::has(const wchar_t* name) const
{
    return m_properties.count(name) != 0;
}

std::wstring RegisterFacts::text(const wchar_t* name) const
{
    const auto found = m_properties.find(name);
    if (found != m_properties.end())
        return found->second;
    return chain::textOf(registerobjects::propertyOf(object(), name));
}

long RegisterFacts::number(const wchar_t* name) const
{
    return parseSigned(text(name).c_str());
}

bool RegisterAccessorImpl::isRegister(const RegisterFacts& object)
{
    return hasObjectType(object, L"Register");
}

bool RegisterAccessorImpl::isBitfield(const RegisterFacts& object)
{
    return hasObjectType(object, L"Bitfield");
}

unsigned long RegisterAccessorImpl::mask(const RegisterFacts& bitfield)
{
    const long start = bitfield.number(L"StartBit");
    const long end = bitfield.number(L"EndBit");
    unsigned long bits = 0;
    // Both ends are inclusive: StartBit 4 and EndBit 7 give 0xF0. Bits outside 0 to 31 are left
    // out, which also keeps the shift valid, and an end below the start gives 0.
    for (long bit = start; bit <= end && bit < 32; ++bit)
        if (bit >= 0)
            bits |= 1ul << bit;
    return bits;
}

unsigned long RegisterAccessorImpl::fieldValue(const RegisterFacts& bitfield, unsigned long registerValue)
{
    // With bits 4 to 7, 0x1234 is masked to 0x30 and shifted down to 3.
    return (registerValue & mask(bitfield)) >> bitfield.number(L"StartBit");
}

unsigned long RegisterAccessorImpl::mergedValue(const RegisterFacts& bitfield, unsigned long registerValue,
                                                unsigned long fieldValue)
{
    // With bits 4 to 7, register value 0x1234 and field value 0x1A, the shifted 0x1A0 is cut to
    // 0xA0 and the result is 0x12A4.
    const unsigned long bits = mask(bitfield);
    // A field value wider than the field would spill into the neighbouring bits: cut it.
    return (registerValue & ~bits) | ((fieldValue << bitfield.number(L"StartBit")) & bits);
}

RegisterFacts RegisterAccessorImpl::holder(const RegisterFacts& bitfield)
{
    IKV_DatabaseObjectPtr holding;
    chain::check(bitfield.object()->GetReferencedObject(_bstr_t(L"Register"), &holding), bitfield.object(),
                 IID_IKV_DatabaseObject);
    // The call can succeed and still give no object, so a bit field without a register is raised
    // as an error before its facts are read.
    if (!holding)
        _com_issue_error(E_POINTER);
    return RegisterFacts(holding);
}

} // namespace CKavrel
