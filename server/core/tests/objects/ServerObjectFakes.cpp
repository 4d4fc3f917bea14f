/*
 * Builds COM objects that stand in for a project, a database object, a transaction and features,
 * and gives them just enough behaviour for tests to observe. The create functions go through
 * createObject, which returns an unowned object, and wrap it in a smart pointer before using it
 * further; configured then fills in uid and properties where a feature has both. The project,
 * database object and transaction pass their IDispatch calls to NamedMethods, where a name is
 * first turned into an id and the id then into a call. The of functions go back from an interface
 * to the class, so that tests can reach its recorded state.
 */
#include "ServerObjectFakes.h"

#include <kcl/VariantArray.h>

#include <cwchar>
#include <functional>

namespace servertest {
namespace {

// The returned object has a reference count of zero and no owner, so the caller must put it in a
// smart pointer at once. Any creation failure is thrown as a _com_error with E_OUTOFMEMORY,
// whatever the original code was.
template <class T>
T* createObject()
{
    ATL::CComObject<T>* object = nullptr;
    if (FAILED(ATL::CComObject<T>::CreateInstance(&object)))
        _com_issue_error(E_OUTOFMEMORY);
    return object;
}

// Makes an array of variants with one string in each, in the order of the texts. No texts give an
// array without elements, not a null one.
_variant_t textArray(const std::vector<std::wstring>& texts)
{
    kcl::detail::NewVariantArray array(static_cast<long>(texts.size()));
    VARIANT* element = array.elements();
    for (const std::wstring& text : texts) {
        V_VT(element) = VT_BSTR;
        // The element owns this copy, which is freed when the array is destroyed. SysAllocString
        // stops at the first null character, so a text with one inside would be cut there.
        V_BSTR(element) = SysAllocString(text.c_str());
        ++element;
    }
    _variant_t result;
    // The type must be set along with the pointer: by it the variant knows that it owns an array
    // and has to destroy it, unless the caller detaches it.
    V_VT(&result) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&result) = array.release();
    return result;
}

template <class Feature>
IKV_ElectronicComponentFeaturePtr configured(Feature* feature, const wchar_t* uid,
                                             const std::vector<std::pair<std::wstring, std::wstring>>& properties)
{
    // The first reference is taken before any call on the object; otherwise a matching AddRef and
    // Release inside a call would bring the count back to zero and delete it.
    IKV_ElectronicComponentFeaturePtr result(static_cast<IKV_ElectronicComponentFeature*>(feature));
    result->put_Uid(_bstr_t(uid));
    // The lambda captures by reference, so it is valid only while this function runs and must not
    // be kept.
    feature->withProperties([&](kcl::PropertyHelper& bag) {
        for (const auto& [name, value] : properties)
            bag.setProperty(name.c_str(), value.c_str());
    });
    return result;
}

} // namespace

// The position in m_methods becomes the method's id, so methods are only appended. A repeated name
// is not refused, but the lookup finds the earlier one.
void NamedMethods::define(const wchar_t* name, Method method)
{
    m_methods.emplace_back(name, std::move(method));
}

HRESULT NamedMethods::idsOfNames(LPOLESTR* names, UINT count, DISPID* ids)
{
    // IDispatch passes the member name first and argument names after it. These methods have no
    // arguments, so more than one name cannot be resolved.
    if (count != 1)
        return DISP_E_UNKNOWNNAME;
    for (size_t i = 0; i < m_methods.size(); ++i)
        if (_wcsicmp(m_methods[i].first.c_str(), names[0]) == 0) {
            // Ids start at 1 because 0 is DISPID_VALUE, the default member: the method at index 0
            // gets 1, the next one 2.
            ids[0] = static_cast<DISPID>(i + 1);
            return S_OK;
        }
    return DISP_E_UNKNOWNNAME;
}

HRESULT NamedMethods::invoke(DISPID id, VARIANT* result)
{
    // With one method defined, 1 is accepted while 0 and 2 are refused. Testing for values below 1
    // first keeps a negative id from becoming a huge unsigned number.
    if (id < 1 || static_cast<size_t>(id) > m_methods.size())
        return DISP_E_MEMBERNOTFOUND;
    _variant_t value = m_methods[static_cast<size_t>(id - 1)].second();
    // The method has run even if the caller wants no result. Detach moves the value to the caller,
    // who must clear it; without it, the local variant would free a string or array that the
    // caller still uses.
    if (result)
        *result = value.Detach();
    return S_OK;
}

FakeProject::FakeProject()
{
    // Capturing this is sound because the function is stored in the object itself and cannot
    // outlive it.
    define(L"WeakReferences", [this] { return _variant_t(static_cast<long>(m_weak)); });
}

STDMETHODIMP FakeProject::AddWeakReference()
{
    ++m_weak;
    return S_OK;
}

STDMETHODIMP FakeProject::RemoveWeakReference()
{
    // Nothing stops the count at zero: a removal without an earlier addition shows as -1.
    --m_weak;
    ++m_removals;
    return S_OK;
}

IKV_ProjectPtr FakeProject::create()
{
    return IKV_ProjectPtr(static_cast<IKV_Project*>(createObject<FakeProject>()));
}

FakeProject& FakeProject::of(IKV_Project* project)
{
    return *static_cast<FakeProject*>(project);
}

STDMETHODIMP FakeProject::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP FakeProject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return idsOfNames(names, count, ids);
}

// The flags and arguments are ignored, so a script may read the name as a property or call it as a
// method with the same effect.
STDMETHODIMP FakeProject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    return invoke(id, result);
}

IKV_DatabaseObjectPtr FakeDatabaseObject::create(std::vector<std::wstring> properties,
                                                 std::vector<std::wstring> references)
{
    FakeDatabaseObject* object = createObject<FakeDatabaseObject>();
    IKV_DatabaseObjectPtr result(static_cast<IKV_DatabaseObject*>(object));
    object->m_properties = std::move(properties);
    object->m_references = std::move(references);
    return result;
}

// Each call builds a new array that the caller has to destroy. Detach keeps the temporary variant
// from destroying it on the way out.
STDMETHODIMP FakeDatabaseObject::GetProperties(SAFEARRAY** pairs)
{
    *pairs = textArray(m_properties).Detach().parray;
    return S_OK;
}

STDMETHODIMP FakeDatabaseObject::GetReferences(SAFEARRAY** pairs)
{
    *pairs = textArray(m_references).Detach().parray;
    return S_OK;
}

STDMETHODIMP FakeDatabaseObject::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP FakeDatabaseObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return idsOfNames(names, count, ids);
}

STDMETHODIMP FakeDatabaseObject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                        UINT*)
{
    return invoke(id, result);
}

IKV_TransactionPtr FakeTransaction::create()
{
    return IKV_TransactionPtr(static_cast<IKV_Transaction*>(createObject<FakeTransaction>()));
}

STDMETHODIMP FakeTransaction::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP FakeTransaction::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return idsOfNames(names, count, ids);
}

STDMETHODIMP FakeTransaction::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    return invoke(id, result);
}

IKV_ElectronicComponentFeaturePtr FakeFeature::create(
    const wchar_t* uid, const std::vector<std::pair<std::wstring, std::wstring>>& properties)
{
    return configured(createObject<FakeFeature>(), uid, properties);
}

FakeFeature& FakeFeature::of(IKV_ElectronicComponentFeature* feature)
{
    return *static_cast<FakeFeature*>(feature);
}

STDMETHODIMP FakeFeature::Connect()
{
    setConnected(true);
    return S_OK;
}

STDMETHODIMP FakeFeature::Disconnect()
{
    setConnected(false);
    return S_OK;
}

STDMETHODIMP FakeFeature::JoinTransaction(IKV_Transaction* transaction)
{
    // The refusal comes before the recording, so a refused transaction does not appear in joined.
    if (refuseJoin)
        return E_ACCESSDENIED;
    joined.push_back(transaction);
    return S_OK;
}

IKV_ElectronicComponentFeaturePtr FakeConnector::create(
    const wchar_t* uid, const std::vector<std::pair<std::wstring, std::wstring>>& properties)
{
    return configured(createObject<FakeConnector>(), uid, properties);
}

IKV_ElectronicComponentFeaturePtr BareFeature::create(const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr result(static_cast<IKV_ElectronicComponentFeature*>(createObject<BareFeature>()));
    result->put_Uid(_bstr_t(uid));
    return result;
}

// Returns a new string that the caller frees; before put_Uid has run it is null.
STDMETHODIMP BareFeature::get_Uid(BSTR* uid)
{
    *uid = m_uid.copy();
    return S_OK;
}

STDMETHODIMP BareFeature::put_Uid(BSTR uid)
{
    m_uid = uid;
    return S_OK;
}

STDMETHODIMP BareFeature::IsConnected(VARIANT_BOOL* connected)
{
    *connected = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP BareFeature::putref_ElectronicComponent(IKV_ElectronicComponent* component)
{
    m_component = component;
    return S_OK;
}

// The temporary pointer adds a reference and Detach passes it to the caller, who must release it.
// Without a component the result is null, still with S_OK.
STDMETHODIMP BareFeature::get_ElectronicComponent(IKV_ElectronicComponent** component)
{
    *component = IKV_ElectronicComponentPtr(m_component).Detach();
    return S_OK;
}

HRESULT addFeature(IKV_ElectronicComponent* component, IKV_ElectronicComponentFeature* feature)
{
    IKV_ElectronicComponentAccessor* accessor = nullptr;
    HRESULT hr = component->QueryInterface(IID_IKV_ElectronicComponentAccessor, reinterpret_cast<void**>(&accessor));
    // A component without the accessor interface ends here with the error of QueryInterface, and
    // there is nothing to release.
    if (FAILED(hr))
        return hr;
    hr = accessor->AddFeature(feature);
    // Balances the reference from QueryInterface whether or not AddFeature succeeded; its result
    // is already kept in hr.
    accessor->Release();
    return hr;
}

} // namespace servertest
