/*
 * Finds the connectors that share a bus id with this one and searches the features behind them.
 * GetConnectedConnectors, FindConnectedFeature and FindConnectedFeatures all start from
 * connectedConnectors(), where walkBus and addBus call each other to fill a table of buses. Peers
 * are reached through their COM interfaces; a failed call is raised as a _com_error, which
 * comOperation turns into the HRESULT. The connector's own id is guarded by m_busIdLock, and
 * loadBusId and saveBusId move it from and to the "BusId" property.
 */
#include "BaseConnectorImp.h"

#include "ComOperation.h"
#include "ServerErrors.h"
#include "TextFilter.h"

#include <kcl/VariantArray.h>

#include <cwchar>

namespace CKavrel {
namespace {

const _bstr_t kBusId(L"BusId");
const _bstr_t kPassThrough(L"PassThrough");

bool isEmpty(const _bstr_t& text)
{
    return text.length() == 0;
}

// Taking the length along keeps embedded null characters in the key. A null and an empty text give
// the same key, which is why sameText looks at null first.
std::wstring keyOf(const _bstr_t& text)
{
    return std::wstring(static_cast<const wchar_t*>(text), text.length());
}

// Null equals only null, not an empty text; otherwise the comparison is exact, including case.
bool sameText(const _bstr_t& first, const _bstr_t& second)
{
    const bool firstNull = !static_cast<const wchar_t*>(first);
    const bool secondNull = !static_cast<const wchar_t*>(second);
    if (firstNull || secondNull)
        return firstNull && secondNull;
    return keyOf(first) == keyOf(second);
}

// A null object and an object without the interface both raise E_POINTER, so the result is never
// null.
template <class Interface>
_com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> required(IUnknown* object)
{
    _com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> result;
    if (!object || FAILED(object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&result))) || !result)
        _com_issue_error(E_POINTER);
    return result;
}

_bstr_t busIdOf(const IKV_ConnectorPtr& connector)
{
    BSTR id = nullptr;
    const HRESULT hr = connector->get_BusId(&id);
    if (FAILED(hr))
        _com_issue_errorex(hr, connector, IID_IKV_Connector);
    // `false` makes the _bstr_t take over the returned string instead of copying it, so it is
    // freed once.
    return _bstr_t(id, false);
}

// The value of a peer's property; false when it has none.
bool readProperty(IUnknown* object, const _bstr_t& name, _bstr_t& value)
{
    // HasProperty is asked first so that a missing property is an ordinary false, with `value`
    // untouched, and not an error.
    const IKV_PropertiesPtr properties = required<IKV_Properties>(object);
    VARIANT_BOOL has = VARIANT_FALSE;
    HRESULT hr = properties->HasProperty(name, &has);
    if (FAILED(hr))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
    if (has != VARIANT_TRUE)
        return false;
    BSTR text = nullptr;
    if (FAILED(hr = properties->GetProperty(name, &text)))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
    value = _bstr_t(text, false);
    return true;
}

// Only the exact lower-case text counts: "True" and "1" are false.
bool isTrue(const _bstr_t& value)
{
    return value.length() == 4 && std::wcscmp(static_cast<const wchar_t*>(value), L"true") == 0;
}

bool propertyIsTrue(IUnknown* object, const _bstr_t& name)
{
    _bstr_t value;
    return readProperty(object, name, value) && isTrue(value);
}

// Takes over `array`; callers do not destroy it themselves. A null array gives an empty list.
std::vector<IDispatchPtr> dispatchElements(SAFEARRAY* array)
{
    const OwnedSafeArray owned(array);
    std::vector<IDispatchPtr> elements;
    if (!array)
        return elements;
    kcl::detail::VariantArrayReader reader(array);
    for (long index = 0; index < reader.count(); ++index) {
        const VARIANT& element = reader.at(index);
        // An element of another type becomes a null pointer and keeps its place. In
        // collectBusConnectors such an element then fails the search with E_POINTER.
        elements.push_back(V_VT(&element) == VT_DISPATCH ? IDispatchPtr(V_DISPATCH(&element)) : IDispatchPtr());
    }
    return elements;
}

template <class Pointer>
SAFEARRAY* toDispatchArray(const std::vector<Pointer>& objects)
{
    kcl::detail::NewVariantArray array(static_cast<long>(objects.size()));
    VARIANT* element = array.elements();
    for (const Pointer& object : objects) {
        V_VT(element) = VT_DISPATCH;
        // Detach leaves the reference with the array element, which from then on owns it.
        V_DISPATCH(element) = IDispatchPtr(object).Detach();
        ++element;
    }
    return array.release();
}

// A connector seen from outside: the component that owns it and the uid of the connector feature
// itself, not of the component.
struct Peer {
    IKV_ElectronicComponentPtr component;
    _bstr_t uid;
};

Peer peerOf(const IKV_ConnectorPtr& connector)
{
    const IKV_ElectronicComponentFeaturePtr feature = required<IKV_ElectronicComponentFeature>(connector);
    Peer peer;
    HRESULT hr = feature->get_ElectronicComponent(&peer.component);
    if (FAILED(hr))
        _com_issue_errorex(hr, feature, IID_IKV_ElectronicComponentFeature);
    // A call that succeeds without a component counts as a failure, so callers can use `component`
    // unchecked.
    if (!peer.component)
        _com_issue_error(E_POINTER);
    BSTR uid = nullptr;
    if (FAILED(hr = feature->get_Uid(&uid)))
        _com_issue_errorex(hr, feature, IID_IKV_ElectronicComponentFeature);
    peer.uid = _bstr_t(uid, false);
    return peer;
}

} // namespace

BaseConnectorImp::BaseConnectorImp()
{
    withProperties([](kcl::PropertyHelper& bag) { bag.setProperty(L"[private]BusId", L""); });
}

_bstr_t BaseConnectorImp::busId()
{
    ztk::single_lock lock(m_busIdLock, true);
    // The copy is made under the lock, so the caller can use it after the lock is gone.
    return _bstr_t(m_busId.copy(), false);
}

STDMETHODIMP BaseConnectorImp::get_BusId(BSTR* busId)
{
    return comOperation(IID_IKV_Connector, [&] {
        requireArgument(busId);
        ztk::single_lock lock(m_busIdLock, true);
        *busId = m_busId.copy();
    });
}

STDMETHODIMP BaseConnectorImp::put_BusId(BSTR busId)
{
    return comOperation(IID_IKV_Connector, [&] {
        // A missing connector stores no id. A null or empty one disposes of the object, for which
        // SysStringLen gives 0 in both cases; a real id is an error.
        if (m_missing) {
            if (SysStringLen(busId) != 0)
                throw EBaseConnector(errors::connectorMissing);
            const HRESULT hr = Dispose();
            if (FAILED(hr))
                _com_issue_errorex(hr, static_cast<IKV_Disposable*>(this), IID_IKV_Disposable);
            return;
        }
        // Taken only here, so that Dispose() above runs without the lock. The new id is not
        // written to the property; saveBusId does that.
        ztk::single_lock lock(m_busIdLock, true);
        m_busId = busId;
    });
}

// Asks the project for its features of object type "Connector" and keeps those with this id. The
// calling connector can be among them; connectedConnectors() takes it out at the end.
BaseConnectorImp::Connectors BaseConnectorImp::collectBusConnectors(const _bstr_t& busId)
{
    const IKV_ProjectPtr owner = project();
    if (!owner)
        _com_issue_error(E_POINTER);
    const OwnedSafeArray filter = textFilter({L"ObjectType", L"Connector"});
    SAFEARRAY* found = nullptr;
    const HRESULT hr = owner->FindFeatures(filter.get(), &found);
    if (FAILED(hr))
        _com_issue_errorex(hr, owner, IID_IKV_Project);
    Connectors onBus;
    for (const IDispatchPtr& feature : dispatchElements(found)) {
        const IKV_ConnectorPtr connector = required<IKV_Connector>(feature);
        if (sameText(busIdOf(connector), busId))
            onBus.push_back(connector);
    }
    return onBus;
}

// Having the property is enough; its value is not judged, so even "false" makes a connector a
// pass-through.
bool BaseConnectorImp::isPassThrough(const IKV_ConnectorPtr& connector)
{
    _bstr_t value;
    return readProperty(connector, kPassThrough, value);
}

void BaseConnectorImp::addBus(const _bstr_t& busId, BusTable& table, bool direct)
{
    // An empty id belongs to no bus, and a bus already in the table has been visited.
    if (isEmpty(busId) || table.count(keyOf(busId)))
        return;
    // Creates the entry before the search. The walk below comes back to this bus through its own
    // connectors, and without the entry the recursion would not end.
    table[keyOf(busId)];
    for (const IKV_ConnectorPtr& found : collectBusConnectors(busId)) {
        // An indirect walk leaves a pass-through connector out of the result but still walks on
        // through it.
        if (direct || !isPassThrough(found))
            table[keyOf(busId)].push_back(found);
        walkBus(found, table, direct);
    }
}

// Adds the connector's own bus and, for an indirect walk, the bus behind it. Say this connector
// and IN are on bus X1, OUT and LAMP on X2, and the PassThrough properties of IN and OUT name each
// other. A direct walk then finds IN; an indirect one skips IN, goes on to X2, skips OUT and finds
// LAMP.
void BaseConnectorImp::walkBus(const IKV_ConnectorPtr& connector, BusTable& table, bool direct)
{
    addBus(busIdOf(connector), table, direct);
    _bstr_t continuation;
    if (direct || !readProperty(connector, kPassThrough, continuation))
        return;
    // The property's value names another feature of the same component, so the owner is asked for
    // it. That feature must be a connector too, or required() fails the walk.
    const IKV_ElectronicComponentFeaturePtr self = required<IKV_ElectronicComponentFeature>(connector);
    IKV_ElectronicComponentPtr owner;
    HRESULT hr = self->get_ElectronicComponent(&owner);
    if (FAILED(hr))
        _com_issue_errorex(hr, self, IID_IKV_ElectronicComponentFeature);
    if (!owner)
        _com_issue_error(E_POINTER);
    IKV_ElectronicComponentFeaturePtr target;
    if (FAILED(hr = owner->GetFeature(continuation, &target)))
        _com_issue_errorex(hr, owner, IID_IKV_ElectronicComponent);
    addBus(busIdOf(required<IKV_Connector>(target)), table, false);
}

BaseConnectorImp::Connectors BaseConnectorImp::connectedConnectors(bool direct)
{
    BusTable table;
    walkBus(IKV_ConnectorPtr(static_cast<IKV_Connector*>(this)), table, direct);
    // Interface pointers of one object may differ, but its IUnknown pointer is the same on each
    // query, so identity is compared on that.
    const IUnknownPtr self(static_cast<IKV_Connector*>(this));
    Connectors others;
    for (const auto& [bus, connectors] : table)
        for (const IKV_ConnectorPtr& connector : connectors)
            if (IUnknownPtr(connector).GetInterfacePtr() != self.GetInterfacePtr())
                others.push_back(connector);
    return others;
}

STDMETHODIMP BaseConnectorImp::GetConnectedConnectors(VARIANT_BOOL direct, SAFEARRAY** connectors)
{
    return comOperation(IID_IKV_Connector, [&] {
        requireArgument(connectors);
        *connectors = toDispatchArray(connectedConnectors(direct != VARIANT_FALSE));
    });
}

// Returns the first match among the indirectly connected peers. When none matches, the call
// succeeds with a null feature.
STDMETHODIMP BaseConnectorImp::FindConnectedFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature)
{
    return comOperation(IID_IKV_Connector, [&] {
        requireArgument(feature);
        *feature = nullptr;
        IUnknown* self = static_cast<IKV_Connector*>(this);
        _bstr_t behaviour;
        // Roles matter only when the property exists and is not "true". With "false", a master
        // passes over other masters and a slave over other slaves; without the property, no peer
        // is passed over.
        const bool roleCheck = readProperty(self, L"MasterBehavesLikeSlave", behaviour) && !isTrue(behaviour);
        const bool master = propertyIsTrue(self, L"IsMaster");
        const bool slave = propertyIsTrue(self, L"IsSlave");
        for (const IKV_ConnectorPtr& connector : connectedConnectors(false)) {
            if (roleCheck && ((master && propertyIsTrue(connector, L"IsMaster")) ||
                              (slave && propertyIsTrue(connector, L"IsSlave"))))
                continue;
            const Peer peer = peerOf(connector);
            // The added pair ties the caller's filter to this one peer connector by its uid.
            const OwnedSafeArray query = filterWithPair(filter, L"PhysicalConnector", peer.uid);
            IKV_ElectronicComponentFeaturePtr found;
            const HRESULT hr = peer.component->FindFeature(query.get(), &found);
            if (FAILED(hr))
                _com_issue_errorex(hr, peer.component, IID_IKV_ElectronicComponent);
            if (found) {
                *feature = found.Detach();
                return;
            }
        }
    });
}

// Joins the matches of all peers, without the role check of FindConnectedFeature and without
// removing duplicates. The output is written only after each peer has answered, so one failing
// peer fails the whole call.
STDMETHODIMP BaseConnectorImp::FindConnectedFeatures(SAFEARRAY* filter, SAFEARRAY** features)
{
    return comOperation(IID_IKV_Connector, [&] {
        requireArgument(features);
        std::vector<IDispatchPtr> joined;
        for (const IKV_ConnectorPtr& connector : connectedConnectors(false)) {
            const Peer peer = peerOf(connector);
            const OwnedSafeArray query = filterWithPair(filter, L"PhysicalConnector", peer.uid);
            SAFEARRAY* found = nullptr;
            const HRESULT hr = peer.component->FindFeatures(query.get(), &found);
            if (FAILED(hr))
                _com_issue_errorex(hr, peer.component, IID_IKV_ElectronicComponent);
            for (const IDispatchPtr& element : dispatchElements(found))
                joined.push_back(element);
        }
        *features = toDispatchArray(joined);
    });
}

// Clears only the connected state; the bus id stays.
void BaseConnectorImp::disconnectConnector()
{
    setConnected(false);
}

void BaseConnectorImp::loadBusId()
{
    BSTR value = nullptr;
    const HRESULT hr = GetProperty(kBusId, &value);
    if (FAILED(hr))
        _com_issue_errorex(hr, static_cast<IKV_Properties*>(this), IID_IKV_Properties);
    const _bstr_t loaded(value, false);
    // The property is read before the lock is taken, so the lock covers just the assignment.
    ztk::single_lock lock(m_busIdLock, true);
    m_busId = loaded;
}

void BaseConnectorImp::saveBusId()
{
    // Works on a copy, so the lock is already released when SetProperty runs.
    const _bstr_t current = busId();
    const HRESULT hr = SetProperty(kBusId, current);
    if (FAILED(hr))
        _com_issue_errorex(hr, static_cast<IKV_Properties*>(this), IID_IKV_Properties);
}

} // namespace CKavrel
