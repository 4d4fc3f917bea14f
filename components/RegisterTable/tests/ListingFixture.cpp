// The listing's tests run on a single-threaded apartment (the GUI's) over the fixture database.
#include "ListingFixture.h"

#include "ClassFactory.h"
#include "ModuleState.h"

#include <cmn/testing/TempFolder.h>
#include <kcl/ScopedCoInitialize.h>
#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tabletest {

void installChipDatabase()
{
    // Kept to the end of the process: the database stays mapped while the library is loaded.
    auto* folders = new cmn::testing::TempFolder;
    const std::string repository = folders->file("Repository");
    CreateDirectoryA(repository.c_str(), nullptr);
    std::ofstream(repository + "\\table.xml", std::ios::binary) << kChipDatabase;
    _putenv_s("KAVREL_APPDATA_FOLDER", folders->path().c_str());
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return done();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

FakeComponent::FakeComponent()
{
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
    return IKV_ElectronicComponentPtr(static_cast<IKV_ElectronicComponent*>(component), false);
}

FakeComponent& FakeComponent::of(const IKV_ElectronicComponentPtr& component)
{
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
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FakeComponent::Release()
{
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
    if (id == Mdx::IMdiShell::ID)
        return ztk::auto_ptr<Zcm::Interface>(new RecordingShell(record));
    return {};
}

ModuleSetUp::ModuleSetUp() : shell(new ShellFactory), manager(new Zcm::CompMgrImp)
{
    manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
    factory = RegisterTable::createComponentInstance(manager);
    manager->addFactory(factory);
}

ModuleSetUp::~ModuleSetUp() = default;

namespace {

class ListingEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        installChipDatabase();
        m_com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED);
    }
    void TearDown() override { delete m_com; }

private:
    kcl::ScopedCoInitialize* m_com = nullptr;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ListingEnvironment);

} // namespace

} // namespace tabletest
