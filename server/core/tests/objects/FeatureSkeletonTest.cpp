// The feature skeleton's maps, written from a class's own dual interfaces: the object's identity,
// the interfaces QueryInterface answers, the error information, and one IDispatch whose type
// information and DISPIDs follow the order of the list.
#include "ObjectsTestSupport.h"
#include "features/FeatureSkeleton.h"

#include <atlcom.h>

namespace {

// An interface that only QueryInterface answers, as the links' in-process ones.
struct IPlainProbe : IUnknown {
    // The link answers 42, which shows that a pointer obtained through QueryInterface reaches the
    // right vtable.
    virtual int probe() = 0;
};
// The interface carries no uuid attribute, so __uuidof cannot find its id, and the COM map has to
// name this constant.
constexpr IID IID_IPlainProbe = {0x5D0E3A41, 0x7C2B, 0x4E8F, {0x9A, 0x16, 0x3B, 0x70, 0xC4, 0x52, 0xE1, 0x08}};

// IKV_Resource ahead of IKV_Messenger, the order of one of the links.
using ResourceFirstSkeleton =
    CKavrel::FeatureSkeleton<CKavrel::DualInterfaces<CKavrel::Dual<IKV_Resource, IID_IKV_Resource>,
                                                     CKavrel::Dual<IKV_Messenger, IID_IKV_Messenger>>,
                             CKavrel::FeatureImp, IKV_Resource, IKV_Messenger>;

// ATL_NO_VTABLE means the class cannot be created directly; CComObject derives from it and
// supplies the reference counting. Most methods are stubs that satisfy the interfaces, while
// MaxSendSize and probe give values the tests can recognise.
class ATL_NO_VTABLE ResourceFirstLink : public ResourceFirstSkeleton, public IPlainProbe {
public:
    // ATL answers IUnknown from the first entry of the map, so IKV_Resource must stay first for
    // its pointer to be the object's identity. What is not listed here is passed on to the
    // skeleton's map by the chain entry.
    BEGIN_COM_MAP(ResourceFirstLink)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY_IID(IID_IPlainProbe, IPlainProbe)
        COM_INTERFACE_ENTRY_CHAIN(ResourceFirstSkeleton)
    END_COM_MAP()

    STDMETHODIMP Connect() override { return S_OK; }
    STDMETHODIMP Disconnect() override { return S_OK; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return E_NOTIMPL; }
    STDMETHODIMP SendMessage(IKV_Transaction*, long, SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP ReceiveMessage(IKV_Transaction*, long, SAFEARRAY**) override { return E_NOTIMPL; }
    // The value 7 is read back through IDispatch in the last test.
    STDMETHODIMP MaxSendSize(long* size) override
    {
        *size = 7;
        return S_OK;
    }
    STDMETHODIMP MaxReceiveSize(long*) override { return E_NOTIMPL; }
    int probe() override { return 42; }
};

class FeatureSkeletonTest : public servertest::ObjectsTest {
protected:
    // CreateInstance returns an object with a reference count of zero. Storing it in m_link takes
    // the first reference, and releasing m_link destroys the object.
    void SetUp() override
    {
        ATL::CComObject<ResourceFirstLink>* link = nullptr;
        ASSERT_EQ(S_OK, ATL::CComObject<ResourceFirstLink>::CreateInstance(&link));
        m_link = static_cast<IKV_Resource*>(link);
    }

    // Asks for the given interface first and then asks that pointer for IUnknown, so each
    // interface's own QueryInterface is exercised. The result is null when the object does not
    // have the interface.
    ATL::CComPtr<IUnknown> identityOf(REFIID iid)
    {
        ATL::CComPtr<IUnknown> asked;
        if (FAILED(m_link->QueryInterface(iid, reinterpret_cast<void**>(&asked))))
            return nullptr;
        ATL::CComPtr<IUnknown> identity;
        asked->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        return identity;
    }

    ATL::CComPtr<IKV_Resource> m_link;
};

TEST_F(FeatureSkeletonTest, EveryInterfaceGivesTheIdentityOfTheFirstOwnOne)
{
    const ATL::CComPtr<IUnknown> identity = identityOf(IID_IUnknown);
    // The identity is the very pointer of IKV_Resource, not merely an equal answer from it.
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(m_link.p));
    for (const IID* iid : {&IID_IKV_Messenger, &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                           &IID_IKV_Properties, &IID_IKV_Disposable, &IID_IDispatch, &IID_ISupportErrorInfo,
                           &IID_IPlainProbe})
        EXPECT_EQ(identity, identityOf(*iid));
    // IKV_Stream is not among the link's interfaces, so the query has to be refused.
    EXPECT_EQ(nullptr, identityOf(IID_IKV_Stream));

    ATL::CComPtr<IPlainProbe> probe;
    ASSERT_EQ(S_OK, m_link->QueryInterface(IID_IPlainProbe, reinterpret_cast<void**>(&probe)));
    EXPECT_EQ(42, probe->probe());
    // The link does not override these two; what answers is the skeleton's or its base's version,
    // which succeeds.
    EXPECT_EQ(S_OK, IKV_ElectronicComponentFeaturePtr(m_link.p)->LoadFromProperties());
    EXPECT_EQ(S_OK, IKV_ElectronicComponentFeaturePtr(m_link.p)->SaveToProperties());
}

// A client may rely on error information only for the interfaces confirmed here.
TEST_F(FeatureSkeletonTest, ErrorInformationForTheOwnAndTheFeatureInterfacesOnly)
{
    ATL::CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(S_OK, m_link->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)));
    for (const IID* iid : {&IID_IKV_Resource, &IID_IKV_Messenger, &IID_IKV_ElectronicComponentFeature,
                           &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable})
        EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(*iid));
    // QueryInterface answers the first two of these, yet they are not reported as giving error
    // information; the third the object does not have at all.
    for (const IID* iid : {&IID_IDispatch, &IID_IPlainProbe, &IID_IKV_Stream})
        EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(*iid));
}

// Several dual interfaces share one IDispatch, so a DISPID must also tell which interface its
// member belongs to.
TEST_F(FeatureSkeletonTest, OneDispatchNumbersTheInterfacesInTheOrderOfTheList)
{
    ATL::CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, m_link->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    ATL::CComPtr<ITypeInfo> typeInfo;
    // Index 0 gives the type information of the first interface in the list, as the name read
    // below shows.
    ASSERT_EQ(S_OK, dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &typeInfo));
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, typeInfo->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
    EXPECT_STREQ(L"IKV_Resource", name);
    SysFreeString(name);

    struct Case {
        const wchar_t* member;
        DWORD interfaceNumber;
    };
    // Numbers 1 and 2 are the two interfaces of the list in their order; 3 to 6 are those that
    // every feature brings. With IKV_Messenger listed first, the first two would change places.
    for (const Case& c : {Case{L"JoinTransaction", 1}, Case{L"MaxSendSize", 2}, Case{L"IsConnected", 3},
                          Case{L"GetProperty", 4}, Case{L"LoadFromDatabaseObject", 5}, Case{L"Dispose", 6}}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.member)};
        DISPID id = 0;
        ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << c.member;
        // The interface number is in the upper 16 bits, so a DISPID of MaxSendSize shifted right
        // by 16 gives 2.
        EXPECT_EQ(c.interfaceNumber, static_cast<DWORD>(id) >> 16) << c.member;
    }

    LPOLESTR maxSendSize[] = {const_cast<LPOLESTR>(L"MaxSendSize")};
    DISPID id = 0;
    dispatch->GetIDsOfNames(IID_NULL, maxSendSize, 1, LOCALE_USER_DEFAULT, &id);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    // The method takes a pointer to a long, yet no argument is passed: the value comes back as the
    // result of the call, as VT_I4. It also proves that a DISPID of the second interface reaches
    // the right method.
    ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr,
                                     nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(7, result.lVal);
}

} // namespace
