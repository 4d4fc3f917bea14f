// The listing's tests run on a single-threaded apartment (the GUI's) over the fixture database.
#include "ListingFixture.h"

#include "ClassFactory.h"
#include "ModuleState.h"

#include "ApartmentEnvironment.h"
#include "ChipDatabaseFolder.h"
#include "HandleMessages.h"

#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tabletest {

void installChipDatabase()
{
    kvtest::installChipDatabase("table.xml", kChipDatabase);
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    // The condition is asked once more when the wait gives up, so one that has just come true
    // still counts.
    return kvtest::handleMessagesUntil(done, timeoutMs) || done();
}

FakeComponent::FakeComponent()
{
    // The marshaler is aggregated with this object as its outer unknown; the cast picks one of the
    // two IUnknown bases. If creation fails, the pointer stays null and IMarshal is refused.
    CoCreateFreeThreadedMarshaler(static_cast<IKV_ElectronicComponent*>(this), &m_marshaler);
}

FakeComponent::~FakeComponent()
{
    if (m_marshaler)
        m_marshaler->Release();
}

IKV_ElectronicComponentPtr FakeComponent::create(const PropertyMap& properties)
{
    auto* component = new FakeComponent;
    component->properties = properties;
    // False takes over the reference the count starts with; adding another would leak the
    // component.
    return IKV_ElectronicComponentPtr(static_cast<IKV_ElectronicComponent*>(component), false);
}

FakeComponent& FakeComponent::of(const IKV_ElectronicComponentPtr& component)
{
    // Valid only for a component made by create: the downcast is unchecked.
    return *static_cast<FakeComponent*>(component.GetInterfacePtr());
}

STDMETHODIMP FakeComponent::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKV_ElectronicComponent)
        *object = static_cast<IKV_ElectronicComponent*>(this);
    else if (iid == IID_IKV_Properties)
        *object = static_cast<IKV_Properties*>(this);
    else if (iid == IID_IMarshal && m_marshaler)
        return m_marshaler->QueryInterface(iid, object);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // IMarshal has returned already: the aggregated marshaler counts its reference through the
    // outer object, so adding one here would count it twice.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FakeComponent::Release()
{
    // The new count is kept in a local, since the member is gone after the delete.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

STDMETHODIMP FakeComponent::FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature** feature)
{
    *feature = nullptr; // no register accessor, as the core answers
    return S_OK;
}

STDMETHODIMP FakeComponent::SetProperty(BSTR name, BSTR value)
{
    if (failing)
        return RPC_E_DISCONNECTED;
    properties[name ? name : L""] = value ? value : L"";
    return S_OK;
}

STDMETHODIMP FakeComponent::GetProperty(BSTR name, BSTR* value)
{
    if (failing)
        return RPC_E_DISCONNECTED;
    const auto found = properties.find(name ? name : L"");
    // An unknown name is an error here, while HasProperty answers it with success and
    // VARIANT_FALSE.
    if (found == properties.end())
        return E_INVALIDARG;
    *value = SysAllocString(found->second.c_str());
    return S_OK;
}

STDMETHODIMP FakeComponent::HasProperty(BSTR name, VARIANT_BOOL* has)
{
    if (failing)
        return RPC_E_DISCONNECTED;
    *has = properties.count(name ? name : L"") ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP FakeComponent::RemoveProperty(BSTR name)
{
    properties.erase(name ? name : L"");
    return S_OK;
}

ztk::auto_ptr<Zcm::Interface> ShellFactory::createInterface(unsigned long id)
{
    if (id == FrameCommon::IAppSettings::ID)
        return ztk::auto_ptr<Zcm::Interface>(new FakeAppSettings(settings));
    // Each shell made writes to this factory's one record, so the factory must outlive it.
    if (id == Mdx::IMdiShell::ID)
        return ztk::auto_ptr<Zcm::Interface>(new RecordingShell(record));
    return {};
}

ModuleSetUp::ModuleSetUp() : shell(new ShellFactory), manager(new Zcm::CompMgrImp)
{
    // The fake shell goes in first, so its services are there when the listing's factory is
    // created with the manager.
    manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
    factory = RegisterTable::createComponentInstance(manager);
    manager->addFactory(factory);
}

ModuleSetUp::~ModuleSetUp() = default;

namespace {

// Registered during static initialisation, before the tests run; the variable exists to make the
// call happen, and googletest owns the environment.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new kvtest::ApartmentEnvironment(installChipDatabase));

} // namespace

} // namespace tabletest
