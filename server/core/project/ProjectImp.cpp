/*
 * Holds a project's electronic components and serves COM calls on them: adding, removing,
 * searching, saving and opening transactions. COM methods that can fail work in lambdas that may
 * throw, and the outcome comes back as an HRESULT. The component list and the connected state
 * share the project lock in m_state; searches copy the list under it, then call the components
 * without it. The object also decides its own end: InternalRelease weighs the reference count
 * against the weak references, and disposeSelf takes the project down before ATL deletes it.
 */
#include "ProjectImp.h"

#include "ComObjectCreation.h"
#include "ComOperation.h"
#include "ConnectRequiredProperties.h"
#include "PcElectronicComponent.h"
#include "ProjectList.h"
#include "features/ElectronicComponentImp.h"
#include "factory/CreationStrings.h"
#include "features/FeatureSearch.h"
#include "projectfile/ObjectProperties.h"
#include "projectfile/ProjectFileText.h"
#include "projectfile/ProjectFileWriter.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/VariantArray.h>

#include <cstdint>
#include <cwchar>

namespace CKavrel {
namespace {

const _bstr_t kInstanceUid(L"Project instance uid");
const _bstr_t kKeepAlive(L"KeepAlive");

unsigned long long addressOf(const void* object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}

void trace(const wchar_t* format, const void* object)
{
    kcl::Log::trace(5, kcl::format(format, addressOf(object)).c_str());
}

// Null when the object is null or lacks the interface. The failure code is dropped, so callers
// have to test the result.
template <class Interface>
_com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> queried(IUnknown* object)
{
    _com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> result;
    if (object)
        object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&result));
    return result;
}

IUnknownPtr identityOf(IUnknown* object)
{
    return queried<IUnknown>(object);
}

// A filter as the project's searches take it: null, or a one-dimensional array of VARIANT.
void requireFilter(SAFEARRAY* filter)
{
    if (filter && SafeArrayGetDim(filter) != 1)
        _com_issue_error(E_INVALIDARG);
    if (filter)
        kcl::detail::VariantArrayReader check(filter);
}

// A component without properties is an error here, not a score of zero, so one such component
// fails the whole search.
double scoreOf(const IKV_ElectronicComponentPtr& component, SAFEARRAY* filter)
{
    const IKV_PropertiesPtr properties = queried<IKV_Properties>(component);
    if (!properties)
        throw EProject(errors::projectNoPropertiesInterfaces);
    double score = 0.0;
    const HRESULT hr = properties->MatchProperties(filter, &score);
    if (FAILED(hr))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
    return score;
}

// A copy of each pointer is detached into its element, so the array owns one count for it and
// `objects` keeps its own. A null entry becomes a VT_DISPATCH element holding null.
SAFEARRAY* toDispatchArray(const std::vector<IDispatchPtr>& objects)
{
    kcl::detail::NewVariantArray array(static_cast<long>(objects.size()));
    VARIANT* element = array.elements();
    for (const IDispatchPtr& object : objects) {
        V_VT(element) = VT_DISPATCH;
        V_DISPATCH(element) = IDispatchPtr(object).Detach();
        ++element;
    }
    return array.release();
}

// The elements of a component's feature array, each counted.
void appendElements(SAFEARRAY* features, std::vector<IDispatchPtr>& joined)
{
    // Takes ownership before anything can throw, so the array is destroyed on each way out.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(features);
    if (!features)
        return;
    kcl::detail::VariantArrayReader reader(features);
    for (long index = 0; index < reader.count(); ++index) {
        const VARIANT& element = reader.at(index);
        // An element of another type is kept as a null pointer, so the joined list has one entry
        // for each element found.
        joined.push_back(V_VT(&element) == VT_DISPATCH ? IDispatchPtr(V_DISPATCH(&element)) : IDispatchPtr());
    }
}

// COM promises a stable pointer per object only for IUnknown, so two differing interface pointers
// are compared by that identity. Two nulls are the same; null and an object are not.
bool sameObject(IUnknown* first, IUnknown* second)
{
    return first == second || identityOf(first).GetInterfacePtr() == identityOf(second).GetInterfacePtr();
}

} // namespace

// Bodies report failure by throwing. As this is noexcept, an exception that got past comOperation
// would end the process.
template <class Operation>
HRESULT ProjectImp::guarded(Operation&& operation) noexcept
{
    return comOperation(CLSID_Project, std::forward<Operation>(operation));
}

IKV_ProjectPtr ProjectImp::create()
{
    IKV_ProjectPtr project;
    createServerObject<ProjectImp>(project, L"Could not create a COM project object");
    return project;
}

HRESULT ProjectImp::FinalConstruct()
{
    // m_state comes first, because methods that take the project lock need it and the PC component
    // is given the project while it is built. The monitor starts once the rest is in place.
    return guarded([&] {
        trace(L"starting project FinalConstruct() 0x%llx", this);
        try {
            m_state = std::make_unique<ProjectState>();
            createPcElectronicComponent(this, m_components);
            std::wstring uid;
            // A failed GUID does not stop the project: the property is then set to an empty text,
            // which get_InstanceUid returns.
            try {
                uid = kcl::createGuidString();
            } catch (...) {
                // an empty instance uid
            }
            withProperties([&](kcl::PropertyHelper& bag) { bag.setProperty(kInstanceUid, uid.c_str()); });
            m_transactions.startMonitor();
        } catch (...) {
            // The components' links would keep a project that is never handed out.
            disposeComponents(m_components);
            throw;
        }
        // From here on InternalRelease may dispose the project. Earlier, a reference taken and
        // dropped during construction could meet the count rule and take down a half-built object.
        m_constructing = false;
        trace(L"ending project FinalConstruct() 0x%llx", this);
    });
}

// ATL calls this from the object's destructor, also after a failed FinalConstruct, so the state
// may be null and the monitor may never have started. The components are still held here and go
// with the members.
void ProjectImp::FinalRelease()
{
    trace(L"starting project FinalRelease() 0x%llx", this);
    try {
        m_transactions.stopMonitor();
    } catch (...) {
        // a monitor that never ran
    }
    m_state.reset();
    kcl::Log::trace(5, kcl::format(L"Project's electronic component num: %d", static_cast<int>(m_components.size()))
                           .c_str());
    for (const IKV_ElectronicComponentPtr& component : m_components)
        trace(L"electronic component ptr 0x%llx", component.GetInterfacePtr());
    trace(L"ending project FinalRelease() 0x%llx", this);
}

ULONG ProjectImp::InternalRelease()
{
    // Disposal makes others drop their references to the project. Those releases are not counted
    // and get 1, because ATL's Release deletes the object on 0, which would happen in the middle
    // of disposeSelf.
    if (m_shuttingDown)
        return 1;
    const LONG remaining = InterlockedDecrement(&m_dwRef);
    if (m_constructing)
        return static_cast<ULONG>(remaining);
    // Example: two weak references, the list's entry and one client make a count of 4. The
    // client's release leaves 3, which equals 2 + 1, so no outside holder remains. Exchanging 0
    // for 0 changes nothing and serves as an atomic read. The property is looked up only when the
    // count matches.
    if (remaining == InterlockedCompareExchange(&m_weakReferences, 0, 0) + 1 && !keptAlive())
        return disposeSelf();
    return static_cast<ULONG>(remaining);
}

bool ProjectImp::keptAlive()
{
    try {
        return withProperties([](kcl::PropertyHelper& bag) {
            if (!bag.hasProperty(kKeepAlive))
                return false;
            const _bstr_t value = bag.getProperty(kKeepAlive);
            // An exact match: "True" does not count. The length test also keeps a null string,
            // whose length is 0, away from wcscmp.
            return value.length() == 4 && std::wcscmp(static_cast<const wchar_t*>(value), L"true") == 0;
        });
    } catch (...) {
        // Properties that cannot be read count as no wish to stay alive; the exception must not
        // leave a release.
        return false;
    }
}

ULONG ProjectImp::disposeSelf()
{
    // A second release that finds the same count before the first has set the shutting-down
    // flag leaves the disposal to the first.
    if (InterlockedExchange(&m_disposalClaimed, 1) != 0)
        return 1;
    try {
        trace(L"Project 0x%llx is shutting down", this);
        // The holder lives in the try block, so the lock is given back before 0 is returned and
        // the object is deleted together with m_state.
        const ProjectLockHolder lock = m_state->lockOnly();
        m_shuttingDown = true;
        Disconnect(); // its result and failures are ignored
        disposeComponents(m_components);
        ProjectList::remove(static_cast<IKV_Project*>(this));
        trace(L"About to delete the project 0x%llx", this);
    } catch (...) {
        // Anything but 0 keeps ATL from deleting an object that may be only partly taken down.
        return 1;
    }
    return 0;
}

void ProjectImp::disposeComponents(const Components& components)
{
    for (const IKV_ElectronicComponentPtr& component : components)
        if (const IKV_DisposablePtr disposable = queried<IKV_Disposable>(component))
            disposable->Dispose(); // a failing component is skipped
}

// The copy holds a count on each component, so a search can go on without the lock while another
// thread changes the list. A component removed meanwhile can still turn up in that search.
ProjectImp::Components ProjectImp::copyComponents()
{
    const ProjectLockHolder lock = m_state->lockOnly();
    return m_components;
}

STDMETHODIMP ProjectImp::CreateElectronicComponent(IKV_DatabaseObject* databaseObject,
                                                   IKV_ElectronicComponent** component)
{
    return guarded([&] {
        if (!databaseObject)
            throw EProject(errors::projectNullDatabaseObject);
        requireArgument(component);
        kcl::Log::trace(5, L"starting CreateElectronicComponent()");
        {
            // Held to the end of the block, so the project cannot connect while the new component
            // is still being loaded.
            const ProjectLockHolder lock = m_state->lockAndCheck(ProjectState::Refusal::whileConnected);
            ATL::CComObject<ElectronicComponentImp>* created = nullptr;
            const HRESULT hr = ATL::CComObject<ElectronicComponentImp>::CreateInstance(&created);
            if (FAILED(hr))
                throw kcl::Exception(L"Could not create an electronic component object.", hr);
            // CreateInstance returns the object with a count of 0; this pointer takes the first
            // one and the list the second.
            const IKV_ElectronicComponentPtr added(static_cast<IKV_ElectronicComponent*>(created));
            m_components.push_back(added);
            HRESULT step = created->putref_Project(this);
            if (FAILED(step))
                _com_issue_errorex(step, static_cast<IKV_ProjectObject*>(created), IID_IKV_ProjectObject);
            if (FAILED(step = created->LoadFromDatabaseObject(databaseObject)))
                _com_issue_errorex(step, static_cast<IKV_ProjectObject*>(created), IID_IKV_ProjectObject);
            BSTR uid = nullptr;
            if (FAILED(step = databaseObject->get_Uid(&uid)))
                _com_issue_errorex(step, databaseObject, IID_IKV_DatabaseObject);
            // With false the wrapper takes over the BSTR without copying it and frees it, also
            // when a later step throws.
            const _bstr_t databaseUid(uid, false);
            if (FAILED(step = created->SetProperty(_bstr_t(L"[readonly,private]DBObjectUID"), databaseUid)))
                _com_issue_errorex(step, static_cast<IKV_Properties*>(created), IID_IKV_Properties);
            created->createFeatures(databaseObject);
            *component = IKV_ElectronicComponentPtr(added).Detach();
        }
        kcl::Log::trace(5, L"ending CreateElectronicComponent()");
    });
}

STDMETHODIMP ProjectImp::RemoveElectronicComponent(IKV_ElectronicComponent* component)
{
    return guarded([&] {
        if (!component)
            throw EProject(errors::projectNullElectronicComponent);
        kcl::Log::trace(5, L"starting RemoveElectronicComponent()");
        IKV_ElectronicComponentPtr removed; // released after the lock
        {
            // Only the list change runs under the lock; Dispose is called after it. If Dispose
            // fails, the component has already left the list and stays out.
            const ProjectLockHolder lock = m_state->lockAndCheck(ProjectState::Refusal::whileConnected);
            for (auto entry = m_components.begin(); entry != m_components.end(); ++entry)
                if (sameObject(*entry, component)) {
                    removed = *entry;
                    m_components.erase(entry);
                    break;
                }
        }
        // Only a component of this project is disposed: one of another project stays whole.
        if (removed)
            if (const IKV_DisposablePtr disposable = queried<IKV_Disposable>(component)) {
                const HRESULT hr = disposable->Dispose();
                if (FAILED(hr))
                    _com_issue_errorex(hr, disposable, IID_IKV_Disposable);
            }
        kcl::Log::trace(5, L"ending RemoveElectronicComponent()");
    });
}

STDMETHODIMP ProjectImp::GetElectronicComponent(BSTR instanceId, IKV_ElectronicComponent** component)
{
    return guarded([&] {
        requireArgument(component);
        const _bstr_t wanted(instanceId);
        const ProjectLockHolder lock = m_state->lockOnly();
        for (const IKV_ElectronicComponentPtr& entry : m_components) {
            BSTR id = nullptr;
            const HRESULT hr = entry->get_InstanceId(&id);
            if (FAILED(hr))
                _com_issue_errorex(hr, entry, IID_IKV_ElectronicComponent);
            const _bstr_t found(id, false);
            // Lengths first, then that many characters, so embedded null characters count too. A
            // null _bstr_t has length 0 and converts to a null pointer, hence the L"" in its
            // place; a null instanceId thus matches an empty id.
            if (found.length() == wanted.length() &&
                std::wmemcmp(static_cast<const wchar_t*>(found) ? static_cast<const wchar_t*>(found) : L"",
                             static_cast<const wchar_t*>(wanted) ? static_cast<const wchar_t*>(wanted) : L"",
                             wanted.length()) == 0) {
                *component = IKV_ElectronicComponentPtr(entry).Detach();
                return;
            }
        }
        throw EProject(errors::projectComponentNotFound, L"GetElectronicComponent(%s)", instanceId ? instanceId : L"");
    });
}

STDMETHODIMP ProjectImp::FindElectronicComponent(SAFEARRAY* filter, IKV_ElectronicComponent** component)
{
    return guarded([&] {
        requireArgument(component);
        requireFilter(filter);
        const FilterOrEmpty query(filter);
        IKV_ElectronicComponentPtr best;
        // Starting at 0 with a strict comparison keeps the earliest of equal scores: 0, 2, 2 and
        // 1.5 give the second component. When no score is above 0, the result is null and the call
        // still succeeds.
        double bestScore = 0.0;
        for (const IKV_ElectronicComponentPtr& entry : copyComponents()) {
            const double score = scoreOf(entry, query.get());
            if (score > bestScore) {
                best = entry;
                bestScore = score;
            }
        }
        *component = best.Detach();
    });
}

STDMETHODIMP ProjectImp::FindElectronicComponents(SAFEARRAY* filter, SAFEARRAY** components)
{
    return guarded([&] {
        requireArgument(components);
        requireFilter(filter);
        const FilterOrEmpty query(filter);
        std::vector<IDispatchPtr> matches;
        // The threshold is that of FindElectronicComponent. Matches keep the project's order, and
        // no match gives an empty array.
        for (const IKV_ElectronicComponentPtr& entry : copyComponents())
            if (scoreOf(entry, query.get()) > 0.0)
                matches.push_back(IDispatchPtr(static_cast<IDispatch*>(entry.GetInterfacePtr())));
        *components = toDispatchArray(matches);
    });
}

STDMETHODIMP ProjectImp::FindFeatures(SAFEARRAY* filter, SAFEARRAY** features)
{
    return guarded([&] {
        requireArgument(features);
        requireFilter(filter);
        const FilterOrEmpty query(filter);
        // Features follow the order of their components and are not checked for duplicates. One
        // failing component fails the call, and nothing is handed out.
        std::vector<IDispatchPtr> joined;
        for (const IKV_ElectronicComponentPtr& entry : copyComponents()) {
            if (!entry)
                _com_issue_error(E_POINTER);
            SAFEARRAY* found = nullptr;
            const HRESULT hr = entry->FindFeatures(query.get(), &found);
            if (FAILED(hr))
                _com_issue_errorex(hr, entry, IID_IKV_ElectronicComponent);
            appendElements(found, joined);
        }
        *features = toDispatchArray(joined);
    });
}

STDMETHODIMP ProjectImp::Save(SAFEARRAY** projectContent, SAFEARRAY** userContent)
{
    return guarded([&] {
        requireArgument(projectContent);
        requireArgument(userContent);
        *projectContent = nullptr;
        *userContent = nullptr;
        projectfile::ProjectFileWriter writer;
        BSTR uid = nullptr;
        projectfile::check(get_InstanceUid(&uid), static_cast<IKV_Project*>(this), IID_IKV_Project);
        writer.writeProject(static_cast<IKV_Properties*>(this), projectfile::textOf(_bstr_t(uid, false)));
        {
            // A connected project is refused only here, after its own part was written; the writer
            // is then discarded and both outputs stay null.
            const ProjectLockHolder lock = m_state->lockAndCheck(ProjectState::Refusal::whileConnected);
            for (const IKV_ElectronicComponentPtr& component : m_components)
                writer.writeComponent(component);
        }
        writer.serialise(projectContent, userContent);
    });
}

// Marks a counted reference held by one of the project's own objects. It raises the count at which
// InternalRelease disposes the project, so that reference alone does not keep the project alive.
STDMETHODIMP ProjectImp::AddWeakReference()
{
    InterlockedIncrement(&m_weakReferences);
    return S_OK;
}

// Makes no end-of-life check itself, and has to come before the holder's Release. With two weak
// references, the list and one client the count is 4: releasing first leaves 3 = 2 + 1 and
// disposes the project under the client, while removing first compares 3 with 1 + 1.
STDMETHODIMP ProjectImp::RemoveWeakReference()
{
    InterlockedDecrement(&m_weakReferences);
    return S_OK;
}

STDMETHODIMP ProjectImp::CreateObject(BSTR creationString, IDispatch** object)
{
    return guarded([&] {
        requireArgument(object);
        *object = nullptr;
        *object = createByCreationString(creationString).Detach();
    });
}

STDMETHODIMP ProjectImp::IsConnected(VARIANT_BOOL* connected)
{
    return guarded([&] {
        if (!connected)
            throw EProject(errors::projectNullParameter);
        const ProjectLockHolder lock = m_state->lockOnly();
        *connected = m_state->isConnected() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP ProjectImp::get_InstanceUid(BSTR* uid)
{
    return guarded([&] {
        requireArgument(uid);
        // A project without the property gives an empty text, not an error. The caller gets a copy
        // to free.
        const _bstr_t value = withProperties([](kcl::PropertyHelper& bag) {
            return bag.hasProperty(kInstanceUid) ? bag.getProperty(kInstanceUid) : _bstr_t(L"");
        });
        *uid = value.copy();
    });
}

STDMETHODIMP ProjectImp::GetConnectRequiredProperties(IDispatch* object, SAFEARRAY** references)
{
    // Passes the IKV_Project2 id where guarded would pass the project's class id, and takes no
    // project lock.
    return comOperation(IID_IKV_Project2, [&] {
        if (!object || !references)
            throw kcl::Exception::invalidParameter();
        *references = connectRequiredProperties(object);
    });
}

// The lock spans the check and the creation, so the project cannot disconnect in between. The
// result is written only when create has succeeded.
template <class Create>
HRESULT ProjectImp::createUnderLock(IKV_Transaction** result, Create&& create)
{
    return guarded([&] {
        if (!result)
            throw EProject(errors::projectNullParameter);
        const ProjectLockHolder lock = m_state->lockAndCheck(ProjectState::Refusal::whileDisconnected);
        *result = create().Detach();
    });
}

STDMETHODIMP ProjectImp::CreateTransaction(LONG lifespan, IKV_Transaction** transaction)
{
    return createUnderLock(transaction, [&] { return m_transactions.createTransaction(lifespan); });
}

STDMETHODIMP ProjectImp::CreateTransactionGroup(LONG lifespan, IKV_Transaction** group)
{
    return createUnderLock(group, [&] { return m_transactions.createTransactionGroup(lifespan); });
}

// Needs neither the project lock nor a connection, and the same goes for the two callback methods
// below.
STDMETHODIMP ProjectImp::GetTransactions(SAFEARRAY** transactions)
{
    return guarded([&] {
        if (!transactions)
            throw EProject(errors::projectNullParameter);
        *transactions = m_transactions.transactions();
    });
}

STDMETHODIMP ProjectImp::AddTransactionCallback(IKV_TransactionCallback* callback)
{
    return guarded([&] { m_transactions.addCallback(callback); });
}

STDMETHODIMP ProjectImp::RemoveTransactionCallback(IKV_TransactionCallback* callback)
{
    return guarded([&] { m_transactions.removeCallback(callback); });
}

void ProjectImp::changeConnectedState(bool connected)
{
    const ProjectLockHolder lock = m_state->lockOnly();
    m_state->setConnected(connected);
}

// Unlike the searches, this skips a component that has no properties, lacks the key or fails a
// call, so that it cannot hide the PC component behind it.
IKV_ElectronicComponentPtr ProjectImp::pcComponent()
{
    const _bstr_t key(L"DBObjectUID");
    for (const IKV_ElectronicComponentPtr& component : copyComponents()) {
        const IKV_PropertiesPtr properties = queried<IKV_Properties>(component);
        VARIANT_BOOL has = VARIANT_FALSE;
        if (!properties || FAILED(properties->HasProperty(key, &has)) || has != VARIANT_TRUE)
            continue;
        BSTR value = nullptr;
        if (FAILED(properties->GetProperty(key, &value)))
            continue;
        const _bstr_t uid(value, false);
        if (uid.length() && std::wcscmp(static_cast<const wchar_t*>(uid), kPcComponentDatabaseUid) == 0)
            return component;
    }
    return nullptr;
}

} // namespace CKavrel
