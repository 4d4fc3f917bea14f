/*
 * Implements the electronic component: a map of features by uid, an instance id kept as a
 * property, and a table of commands for late-bound callers. The feature methods work on m_features
 * under m_featureLock, and most COM methods run inside guarded(), so their bodies throw and the
 * caller gets an HRESULT. A feature enters through AddFeature(), which gives it the project and
 * then the component, and leaves through RemoveFeature() or Dispose(). Late-bound names go from
 * DispatchNameFallback() to the command table, and the ids it returns come back through
 * DispatchInvokeFallback() to callCommand().
 */
#include "ElectronicComponentImp.h"

#include "ComOperation.h"
#include "CommandCall.h"
#include "FeatureSearch.h"
#include "ServerErrors.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/VariantArray.h>

#include <cstdint>

namespace CKavrel {
namespace {

// The plain name used for lookups; FinalConstruct() sets the same property with a bracketed
// prefix.
const _bstr_t kInstanceId(L"OBJECT_INSTANCE_ID");

// Widened to 64 bits because the %llx in the traces expects that size in 32-bit builds too.
unsigned long long addressOf(const void* object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}

_bstr_t uidOf(IKV_ElectronicComponentFeature* feature)
{
    BSTR uid = nullptr;
    const HRESULT hr = feature->get_Uid(&uid);
    if (FAILED(hr))
        _com_issue_errorex(hr, feature, IID_IKV_ElectronicComponentFeature);
    // The false takes over the BSTR from get_Uid, so it is freed once and not copied.
    return _bstr_t(uid, false);
}

// A null _bstr_t converts to a null pointer, which %s must not get. The returned pointer belongs
// to the argument and is valid only as long as that string lives.
const wchar_t* textOf(const _bstr_t& text)
{
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

// Returns null for a null object or a missing interface instead of throwing, so optional
// interfaces can be tested with a plain if.
template <class Interface>
_com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> queried(IUnknown* object)
{
    _com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> result;
    if (object)
        object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&result));
    return result;
}

void dispose(IKV_Disposable* disposable)
{
    const HRESULT hr = disposable->Dispose();
    if (FAILED(hr))
        _com_issue_errorex(hr, disposable, IID_IKV_Disposable);
}

SAFEARRAY* toDispatchArray(const FeatureMap::Features& features)
{
    kcl::detail::NewVariantArray array(static_cast<long>(features.size()));
    VARIANT* element = array.elements();
    for (const IKV_ElectronicComponentFeaturePtr& feature : features) {
        V_VT(element) = VT_DISPATCH;
        // The temporary copy adds a reference and Detach hands it to the element, so the array
        // holds one reference for each feature, independent of the map.
        V_DISPATCH(element) = IKV_ElectronicComponentFeaturePtr(feature).Detach();
        ++element;
    }
    return array.release();
}

} // namespace

ElectronicComponentImp::ElectronicComponentImp()
{
    withProperties([](kcl::PropertyHelper& bag) { bag.setProperty(L"[private,nonpersist]CommandTimeout", L"1000"); });
}

// ATL calls this after the constructor. A failed GUID does not stop creation, as the property is
// then set to an empty text, but a failed SetProperty makes CreateInstance fail and create()
// throw.
HRESULT ElectronicComponentImp::FinalConstruct()
{
    std::wstring guid;
    try {
        guid = kcl::createGuidString();
    } catch (...) {
        // an empty instance id
    }
    return SetProperty(_bstr_t(L"[private]OBJECT_INSTANCE_ID"), _bstr_t(guid.c_str()));
}

// Only traces what is still in the map; disposing the features is the work of Dispose().
void ElectronicComponentImp::FinalRelease()
{
    ztk::single_lock lock(m_featureLock, true);
    kcl::Log::trace(5, kcl::format(L"[electronic component 0x%llx] FinalRelease() called; feature num: %d",
                                   addressOf(this), static_cast<int>(m_features.size()))
                           .c_str());
    m_features.forEach([&](BSTR uid, const IKV_ElectronicComponentFeaturePtr& feature) {
        kcl::Log::trace(5, kcl::format(L"[electronic component 0x%llx] FinalRelease() feature: %s ptr 0x%llx",
                                       addressOf(this), uid ? uid : L"", addressOf(feature.GetInterfacePtr()))
                               .c_str());
    });
}

IKV_ElectronicComponentPtr ElectronicComponentImp::create()
{
    ATL::CComObject<ElectronicComponentImp>* object = nullptr;
    const HRESULT hr = ATL::CComObject<ElectronicComponentImp>::CreateInstance(&object);
    if (FAILED(hr))
        throw kcl::Exception(L"Could not create a COM electronic component object", hr);
    // CreateInstance returns the object with a reference count of zero; the smart pointer adds the
    // first reference.
    return IKV_ElectronicComponentPtr(static_cast<IKV_ElectronicComponent*>(object));
}

// Since this is noexcept, an operation reports failure by throwing inside comOperation(), which
// supplies the HRESULT.
template <class Operation>
HRESULT ElectronicComponentImp::guarded(Operation&& operation) noexcept
{
    return comOperation(CLSID_ElectronicComponent, std::forward<Operation>(operation));
}

STDMETHODIMP ElectronicComponentImp::LoadFromDatabaseObject(IKV_DatabaseObject* databaseObject)
{
    return comOperation(IID_IKV_ProjectObject, [&] { loadFromDatabaseObject(databaseObject, this); });
}

// Adding under a uid chosen by the caller is not supported; the overload with one argument uses
// the feature's own uid.
STDMETHODIMP ElectronicComponentImp::AddFeature(BSTR, IKV_ElectronicComponentFeature*)
{
    return E_NOTIMPL;
}

STDMETHODIMP ElectronicComponentImp::RemoveFeature(IKV_ElectronicComponentFeature* feature)
{
    return guarded([&] {
        if (!feature)
            throw kcl::Exception::invalidParameter();
        const _bstr_t uid = uidOf(feature);
        ztk::single_lock lock(m_featureLock, true);
        // The lookup goes by uid, so the object disposed and erased is the stored one, even if the
        // caller passed another object with the same uid.
        const IKV_ElectronicComponentFeaturePtr stored = m_features.find(uid);
        if (!stored)
            throw EEC(errors::ecFeatureNotFound, L": RemoveFeature(%s)", textOf(uid));
        // Disposal comes before the erase: if it fails, the exception leaves the feature in the
        // map. A feature without IKV_Disposable is simply erased.
        if (const IKV_DisposablePtr disposable = queried<IKV_Disposable>(stored))
            dispose(disposable);
        m_features.erase(uid);
    });
}

STDMETHODIMP ElectronicComponentImp::GetFeature(BSTR uid, IKV_ElectronicComponentFeature** feature)
{
    return guarded([&] {
        requireArgument(feature);
        ztk::single_lock lock(m_featureLock, true);
        IKV_ElectronicComponentFeaturePtr found = m_features.find(uid);
        // An unknown uid is an error here, and the output pointer is not written.
        if (!found)
            throw EEC(errors::ecFeatureNotFound, L" : %s", uid ? uid : L"");
        *feature = found.Detach();
    });
}

STDMETHODIMP ElectronicComponentImp::FindFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature)
{
    // The filter runs over the features under the lock, and preferredFeature() then picks one of
    // the matches. Detach passes its reference to the caller.
    return guarded([&] {
        requireArgument(feature);
        ztk::single_lock lock(m_featureLock, true);
        *feature = preferredFeature(matchingFeatures(m_features.features(), filter)).Detach();
    });
}

STDMETHODIMP ElectronicComponentImp::FindFeatures(SAFEARRAY* filter, SAFEARRAY** features)
{
    return guarded([&] {
        requireArgument(features);
        ztk::single_lock lock(m_featureLock, true);
        *features = toDispatchArray(matchingFeatures(m_features.features(), filter));
    });
}

STDMETHODIMP ElectronicComponentImp::GetFeatures(SAFEARRAY** features)
{
    return guarded([&] {
        requireArgument(features);
        ztk::single_lock lock(m_featureLock, true);
        *features = toDispatchArray(m_features.features());
    });
}

STDMETHODIMP ElectronicComponentImp::get_InstanceId(BSTR* id)
{
    return guarded([&] {
        requireArgument(id);
        // Held across the check and the read, so put_InstanceId() cannot change the value between
        // them.
        ztk::single_lock lock(m_instanceLock, true);
        // A missing property is an error for COM callers, whereas instanceIdText() answers it with
        // an empty text.
        const bool known = withProperties([](kcl::PropertyHelper& bag) { return bag.hasProperty(kInstanceId); });
        if (!known)
            throw EEC(errors::ecPropertyNotFound, L": %s", static_cast<const wchar_t*>(kInstanceId));
        *id = instanceIdText().copy();
    });
}

STDMETHODIMP ElectronicComponentImp::put_InstanceId(BSTR id)
{
    return guarded([&] {
        ztk::single_lock lock(m_instanceLock, true);
        const HRESULT hr = SetProperty(kInstanceId, id);
        if (FAILED(hr))
            _com_issue_errorex(hr, static_cast<IKV_Properties*>(this), IID_IKV_Properties);
    });
}

STDMETHODIMP ElectronicComponentImp::JoinTransaction(IKV_Transaction* transaction)
{
    return guarded([&] {
        // The copied list holds references, so a feature removed meanwhile stays alive until the
        // loop ends. One added meanwhile is not joined.
        FeatureMap::Features features;
        {
            ztk::single_lock lock(m_featureLock, true);
            features = m_features.features();
        }
        // Joining may wait for another transaction: the feature lock is not held meanwhile.
        for (const IKV_ElectronicComponentFeaturePtr& feature : features) {
            const IKV_ResourcePtr resource = queried<IKV_Resource>(feature);
            // Features that are no resources take no part in transactions and are skipped.
            if (!resource)
                continue;
            const HRESULT hr = resource->JoinTransaction(transaction);
            // The first failure ends the loop; features already joined are not undone here.
            if (FAILED(hr))
                _com_issue_errorex(hr, resource, IID_IKV_Resource);
        }
    });
}

STDMETHODIMP ElectronicComponentImp::Dispose()
{
    return guarded([&] {
        ztk::single_lock lock(m_featureLock, true);
        kcl::Log::trace(5, kcl::format(L"starting electronic component 0x%llx Dispose(); feature num %d",
                                       addressOf(this), static_cast<int>(m_features.size()))
                               .c_str());
        // A feature's disposal may release the last reference of the project, which disposes
        // its components again: walk a copy.
        const FeatureMap features = m_features;
        features.forEach([&](BSTR uid, const IKV_ElectronicComponentFeaturePtr& feature) {
            if (const IKV_DisposablePtr disposable = queried<IKV_Disposable>(feature))
                dispose(disposable);
            else
                kcl::Log::trace(5, kcl::format(L"feature with uid='%s' does not implement Disposable", uid ? uid : L"")
                                       .c_str());
        });
        // Reached only when no disposal failed. After a failure the features and the project stay
        // in place, and another Dispose() starts again with the first feature.
        m_features.clear();
        setProject(nullptr);
        kcl::Log::trace(5, kcl::format(L"ending electronic component 0x%llx Dispose()", addressOf(this)).c_str());
    });
}

// A feature that cannot be added is disposed before the error is passed on, so the caller should
// not go on using it. A null feature ends in E_POINTER with nothing to dispose.
STDMETHODIMP ElectronicComponentImp::AddFeature(IKV_ElectronicComponentFeature* feature)
{
    return guarded([&] {
        try {
            const IKV_ProjectObjectPtr projectObject = queried<IKV_ProjectObject>(feature);
            if (!projectObject)
                _com_issue_error(E_POINTER);
            // The project is set first, so the feature already has it when it enters the map and
            // is given its component.
            const HRESULT hr = projectObject->putref_Project(project());
            if (FAILED(hr))
                _com_issue_errorex(hr, projectObject, IID_IKV_ProjectObject);
            if (!addFeature(feature))
                throw EEC(errors::ecDuplicatedFeature, L": %s", textOf(uidOf(feature)));
        } catch (...) {
            // The result of this disposal is ignored so that the original error reaches the
            // caller.
            if (const IKV_DisposablePtr disposable = queried<IKV_Disposable>(feature))
                disposable->Dispose();
            throw;
        }
    });
}

// Returns false only for a duplicate uid, in which case the feature stored first stays; other
// failures throw. AddFeature() turns the false into an exception.
bool ElectronicComponentImp::addFeature(IKV_ElectronicComponentFeature* feature)
{
    const _bstr_t uid = uidOf(feature);
    {
        ztk::single_lock lock(m_featureLock, true);
        if (!m_features.insert(uid, feature)) {
            kcl::Log::error(5, kcl::format(L"Cannot add a new feature to electronic component with UID=%s: "
                                           L"duplicated feature UID %s",
                                           textOf(instanceIdText()), textOf(uid))
                                   .c_str());
            return false;
        }
    }
    // Called after the lock is released, so the feature's own code does not run under it.
    const HRESULT hr = feature->putref_ElectronicComponent(this);
    if (FAILED(hr))
        _com_issue_errorex(hr, feature, IID_IKV_ElectronicComponentFeature);
    return true;
}

// Serves log messages as well as get_InstanceId(), so it gives an empty text rather than an error
// when the property is missing.
_bstr_t ElectronicComponentImp::instanceIdText()
{
    return withProperties([](kcl::PropertyHelper& bag) {
        return bag.hasProperty(kInstanceId) ? bag.getProperty(kInstanceId) : _bstr_t(L"");
    });
}

// ComponentCommands has no way to remove an entry, so removing a feature does not take its command
// out of the table.
void ElectronicComponentImp::registerCommand(const _bstr_t& name, IKV_Command* command)
{
    m_commands.add(name, command);
}

HRESULT ElectronicComponentImp::getCommandId(LPOLESTR* names, UINT count, DISPID* ids)
{
    if (count == 0 || !names || !ids)
        return DISP_E_UNKNOWNNAME;
    // Only the first name, the member's, is looked up; any argument names after it are not
    // resolved.
    const std::wstring name = names[0] ? names[0] : L"";
    return m_commands.idOf(name, ids[0]) ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT ElectronicComponentImp::invokeCustom(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    // The counted pointer keeps the entry alive during the call, after find() has released the
    // table's lock.
    const ComponentCommandInfoPtr command = m_commands.find(id);
    if (!command)
        return DISP_E_MEMBERNOTFOUND;
    return callCommand(*command, project(), flags, params, result, exception, argError);
}

// Nothing may leave a noexcept method, so whatever the lookup throws, typically a failed
// allocation, becomes E_OUTOFMEMORY.
HRESULT ElectronicComponentImp::DispatchNameFallback(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept
{
    try {
        return getCommandId(names, count, ids);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ElectronicComponentImp::DispatchInvokeFallback(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                                       UINT* argError) noexcept
{
    // callCommand() reports its own failures through the EXCEPINFO, so this handler covers only
    // the steps before it, such as finding the command and getting the project.
    try {
        return invokeCustom(id, iid, lcid, flags, params, result, exception, argError);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Writes the reference count and the number of features to the debugger output, under the lock so
// that the map cannot change meanwhile.
void ElectronicComponentImp::dump()
{
    ztk::single_lock lock(m_featureLock, true);
    OutputDebugStringW(L"");
    OutputDebugStringW(kcl::format(L"ElectronicComponent 0x%llx debug information. Ref count=%d\n", addressOf(this),
                                   static_cast<int>(m_dwRef))
                           .c_str());
    OutputDebugStringW(L"");
    OutputDebugStringW(kcl::format(L"Feature num: %d. \n", static_cast<int>(m_features.size())).c_str());
}

} // namespace CKavrel
