// How the entry objects are created and asked for the repository, against a stand-in
// application class that this process registers for itself under a test class id.
#include "ObjectCreation.h"
#include "UtilTestSupport.h"

#include <ErrorInfoHook.h>
#include <kcl/ComErrorInfo.h>

#include <atlcom.h>
#include <gtest/gtest.h>

namespace {

using KavrelUtil::detail::createRunning;
using KavrelUtil::detail::repositoryOf;
using utiltest::comErrorOf;
using utiltest::NoDispatch;

// {3C1A7D52-8E0B-4F6A-9D21-6B5E0A4C7F19}
constexpr CLSID kStandInClassId = {0x3c1a7d52, 0x8e0b, 0x4f6a, {0x9d, 0x21, 0x6b, 0x5e, 0x0a, 0x4c, 0x7f, 0x19}};
constexpr HRESULT kIncompatibleVersion = static_cast<HRESULT>(0x80045F5C);

// Just has to exist and answer for its interface: the tests check that a repository arrives and
// call nothing on it, so its methods can fail.
class ATL_NO_VTABLE StandInRepository : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                        public NoDispatch<IKV_ProjectRepository> {
public:
    BEGIN_COM_MAP(StandInRepository)
        COM_INTERFACE_ENTRY(IKV_ProjectRepository)
    END_COM_MAP()

    STDMETHODIMP CreateProject(IKV_Project**) override { return E_NOTIMPL; }
    STDMETHODIMP LoadProject(SAFEARRAY*, SAFEARRAY*, IKV_Project**) override { return E_NOTIMPL; }
    STDMETHODIMP GetProject(BSTR, IKV_Project**) override { return E_NOTIMPL; }
    STDMETHODIMP GetProjects(SAFEARRAY**) override { return E_NOTIMPL; }
};

// Serves the versions 0x06030000 to 0x07040000, refusing others as the application does.
class ATL_NO_VTABLE StandInApplication : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                         public ATL::CComCoClass<StandInApplication, &kStandInClassId>,
                                         public NoDispatch<IKV_CKavrel>,
                                         public ATL::ISupportErrorInfoImpl<&IID_IKV_CKavrel> {
public:
    // ISupportErrorInfo has to be listed: _com_issue_errorex asks the object for it before picking
    // up the error information, and without it the description would be lost to the caller.
    BEGIN_COM_MAP(StandInApplication)
        COM_INTERFACE_ENTRY(IKV_CKavrel)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP get_Version(LONG* version) override
    {
        *version = 0x07040000;
        return S_OK;
    }
    STDMETHODIMP GetRepository(LONG version, IKV_ProjectRepository** repository) override
    {
        // Both ends are included: 0x06030000 and 0x07040000 are served, 0x07040001 is refused.
        if (version < 0x06030000 || version > 0x07040000)
            return kcl::setComErrorInfo(kcl::Exception(L"Incompatible version", kIncompatibleVersion), IID_IKV_CKavrel);
        ATL::CComObject<StandInRepository>* created = nullptr;
        ATL::CComObject<StandInRepository>::CreateInstance(&created);
        // The new object has no reference yet, so the one taken by QueryInterface is the caller's
        // and keeps it alive. A further call would create another repository.
        return created->QueryInterface(IID_IKV_ProjectRepository, reinterpret_cast<void**>(repository));
    }
};

// A registered class that is no application: it has no IKV_CKavrel.
class ATL_NO_VTABLE StandInOther : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                   public ATL::CComCoClass<StandInOther, &kStandInClassId>,
                                   public IUnknown {
public:
    // With IUnknown as the sole entry, the object can be created, but a query for IKV_CKavrel gets
    // E_NOINTERFACE.
    BEGIN_COM_MAP(StandInOther)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()
};

// The class object of T registered for this process under the stand-in's class id.
template <class T>
class RegisteredClass {
public:
    // Needs COM initialised on the thread, which the test fixture does before a test body runs.
    RegisteredClass()
    {
        IClassFactory* factory = nullptr;
        // ATL's class factory creator takes the object creator function in the place of an outer
        // object; the factory keeps it and calls it for the objects requested later.
        EXPECT_HRESULT_SUCCEEDED(T::_ClassFactoryCreatorClass::CreateInstance(
            T::_CreatorClass::CreateInstance, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        // Registered for in-process activation, so creation by class id finds it without a
        // registry entry. REGCLS_MULTIPLEUSE lets one registration serve repeated creations.
        EXPECT_HRESULT_SUCCEEDED(
            CoRegisterClassObject(kStandInClassId, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie));
        // COM holds its own reference until the class object is revoked, so the local one can go.
        factory->Release();
    }
    ~RegisteredClass() { CoRevokeClassObject(m_cookie); }

private:
    DWORD m_cookie = 0;
};

class ObjectCreation : public testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(m_com.result()); }
    comsupp::ScopedComInit m_com;
};

TEST_F(ObjectCreation, TheApplicationHandsOutItsRepository)
{
    RegisteredClass<StandInApplication> application;
    const IKV_ProjectRepositoryPtr repository = repositoryOf(createRunning(kStandInClassId), 0x06030000);
    EXPECT_TRUE(repository);
}

TEST_F(ObjectCreation, TheApplicationsRefusalReachesTheCaller)
{
    RegisteredClass<StandInApplication> application;
    const auto refused = comErrorOf([] { repositoryOf(createRunning(kStandInClassId), 0x07040001); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(kIncompatibleVersion, refused->Error());
    EXPECT_EQ(L"Incompatible version", utiltest::text(refused->Description()));
    EXPECT_EQ(IID_IKV_CKavrel, refused->GUID_());
}

TEST_F(ObjectCreation, NoApplicationObjectIsEPointer)
{
    // Nothing registered: no object at all, by class id or by ProgID.
    EXPECT_FALSE(createRunning(kStandInClassId));
    EXPECT_FALSE(createRunning(L"KavrelTest.NotRegistered"));
    EXPECT_EQ(E_POINTER, utiltest::codeOf(comErrorOf([] { repositoryOf(createRunning(kStandInClassId), 0x06030000); })));

    // An object that is no application.
    RegisteredClass<StandInOther> other;
    // Creation succeeds this time, so the E_POINTER below comes from the missing application
    // interface, not from a null object.
    const auto object = createRunning(kStandInClassId);
    EXPECT_TRUE(object);
    EXPECT_EQ(E_POINTER, utiltest::codeOf(comErrorOf([&] { repositoryOf(object, 0x06030000); })));
}

} // namespace
