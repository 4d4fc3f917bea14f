// What every feature inherits: the project link with its weak reference, loading from a
// database object, the uid, the owner, the connected state and disposal.
#include "ObjectsTestSupport.h"
#include "ServerObjectFakes.h"
#include "features/ElectronicComponentImp.h"

namespace {

using servertest::FakeDatabaseObject;
using servertest::FakeFeature;
using servertest::FakeProject;
using servertest::failureOf;
using servertest::propertyOf;
using servertest::takeTexts;
using Texts = std::vector<std::wstring>;

// The two other pointers are obtained from m_feature by QueryInterface while the members are
// initialised, so m_feature has to be declared before them.
class Features : public servertest::ObjectsTest {
protected:
    IKV_ElectronicComponentFeaturePtr m_feature = FakeFeature::create(L"{F1}");
    IKV_PropertiesPtr m_properties = m_feature;
    IKV_ProjectObjectPtr m_projectObject = m_feature;
};

TEST_F(Features, ANewFeatureIsDisconnectedWithAPrivateNonPersistentConnectedProperty)
{
    // Starting from the opposite value shows that the call really writes its result.
    VARIANT_BOOL connected = VARIANT_TRUE;
    ASSERT_EQ(S_OK, m_feature->IsConnected(&connected));
    EXPECT_EQ(VARIANT_FALSE, connected);
    EXPECT_EQ(L"false", propertyOf(m_properties, L"Connected"));
    SAFEARRAY* flags = nullptr;
    ASSERT_EQ(S_OK, m_properties->GetPropertyFlags(_bstr_t(L"Connected"), &flags));
    EXPECT_EQ((Texts{L"nonpersist", L"private"}), takeTexts(flags));

    // Connecting changes the state and the property together; the two must not drift apart.
    ASSERT_EQ(S_OK, m_feature->Connect());
    ASSERT_EQ(S_OK, m_feature->IsConnected(&connected));
    EXPECT_EQ(VARIANT_TRUE, connected);
    EXPECT_EQ(L"true", propertyOf(m_properties, L"Connected"));
}

TEST_F(Features, AFreshObjectHasNoProjectNoOwnerAndANullUid)
{
    const IKV_ElectronicComponentFeaturePtr fresh = FakeFeature::create(nullptr);
    // An invalid non-null pointer goes in, so that the null expected afterwards can come only from
    // the getter. It is never dereferenced.
    IKV_Project* project = reinterpret_cast<IKV_Project*>(1);
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(fresh)->get_Project(&project));
    EXPECT_EQ(nullptr, project);
    IKV_ElectronicComponent* owner = reinterpret_cast<IKV_ElectronicComponent*>(1);
    ASSERT_EQ(S_OK, fresh->get_ElectronicComponent(&owner));
    EXPECT_EQ(nullptr, owner);
    BSTR uid = SysAllocString(L"x");
    ASSERT_EQ(S_OK, fresh->get_Uid(&uid));
    // A feature created with a null uid gives back a null BSTR, not an empty one.
    EXPECT_EQ(nullptr, uid);
}

TEST_F(Features, TheProjectLinkIsAWeakReferenceThatMovesWithIt)
{
    const IKV_ProjectPtr first = FakeProject::create();
    const IKV_ProjectPtr second = FakeProject::create();
    ASSERT_EQ(S_OK, m_projectObject->putref_Project(first));
    // The second call removes the old link and adds it again, so the count stays at 1 and one
    // removal is recorded. Without the removal the count would be 2.
    ASSERT_EQ(S_OK, m_projectObject->putref_Project(first));
    EXPECT_EQ(1, FakeProject::of(first).weakReferences()) << "setting the same project again: one remove, one add";
    EXPECT_EQ(1, FakeProject::of(first).removals());

    // Moving to another project gives the first its reference back, so its count falls from 1 to
    // 0.
    ASSERT_EQ(S_OK, m_projectObject->putref_Project(second));
    EXPECT_EQ(0, FakeProject::of(first).weakReferences());
    EXPECT_EQ(1, FakeProject::of(second).weakReferences());
    IKV_ProjectPtr stored;
    ASSERT_EQ(S_OK, m_projectObject->get_Project(&stored));
    EXPECT_TRUE(second == stored.GetInterfacePtr());
}

// Dispose cuts the links to other objects and leaves the feature's own data readable.
TEST_F(Features, DisposeDropsProjectAndOwnerButKeepsStateAndProperties)
{
    const IKV_ProjectPtr project = FakeProject::create();
    const IKV_ElectronicComponentPtr owner = CKavrel::ElectronicComponentImp::create();
    ASSERT_EQ(S_OK, m_projectObject->putref_Project(project));
    ASSERT_EQ(S_OK, m_feature->putref_ElectronicComponent(owner));
    ASSERT_EQ(S_OK, m_feature->Connect());

    ASSERT_EQ(S_OK, IKV_DisposablePtr(m_feature)->Dispose());
    EXPECT_EQ(0, FakeProject::of(project).weakReferences());
    IKV_ProjectPtr stored;
    ASSERT_EQ(S_OK, m_projectObject->get_Project(&stored));
    EXPECT_EQ(nullptr, stored);
    IKV_ElectronicComponentPtr storedOwner;
    ASSERT_EQ(S_OK, m_feature->get_ElectronicComponent(&storedOwner));
    EXPECT_EQ(nullptr, storedOwner);
    // Dispose does not disconnect: the property still shows the state set by Connect above.
    EXPECT_EQ(L"true", propertyOf(m_properties, L"Connected"));

    // With no project set there is no weak reference to give back, and Dispose must still succeed.
    EXPECT_EQ(S_OK, IKV_DisposablePtr(FakeFeature::create(L"{F2}"))->Dispose()) << "without a project";
}

TEST_F(Features, LoadingFromADatabaseObjectStoresPropertiesThenReferences)
{
    // The first list alternates names and values, and the second does the same for references. Its
    // five texts make two pairs, and the last name, "odd", has no value. The flags in brackets
    // belong to the property and not to its name, so the value is found under "Kind".
    const IKV_DatabaseObjectPtr object = FakeDatabaseObject::create(
        {L"Name", L"DDC2BI", L"[readonly,private]Kind", L"messenger", L"odd"}, {L"connector", L"{C1}"});
    ASSERT_EQ(S_OK, m_projectObject->LoadFromDatabaseObject(object));
    EXPECT_EQ(L"DDC2BI", propertyOf(m_properties, L"Name"));
    EXPECT_EQ(L"messenger", propertyOf(m_properties, L"Kind"));
    EXPECT_EQ(L"{C1}", propertyOf(m_properties, L"connector"));
    VARIANT_BOOL has = VARIANT_TRUE;
    ASSERT_EQ(S_OK, m_properties->HasProperty(_bstr_t(L"odd"), &has));
    // The name without a value is dropped, and loading succeeds all the same.
    EXPECT_EQ(VARIANT_FALSE, has);
}

TEST_F(Features, LoadingMeetsReadOnlyPropertiesWithTheBagsRefusal)
{
    // The prefix makes Kind read-only from its first setting on, so the pair for Kind in the
    // object below runs into it.
    ASSERT_EQ(S_OK, m_properties->SetProperty(_bstr_t(L"[readonly]Kind"), _bstr_t(L"fixed")));
    const IKV_DatabaseObjectPtr object =
        FakeDatabaseObject::create({L"Name", L"first", L"Kind", L"changed", L"Later", L"x"}, {});
    // The pairs are stored in order: Name goes in, Kind is refused and the load fails there.
    // Nothing is rolled back, so a failed load can leave the feature partly changed.
    const auto failure = failureOf(m_projectObject->LoadFromDatabaseObject(object));
    EXPECT_EQ(static_cast<HRESULT>(0x80045624), failure.code);
    EXPECT_NE(std::wstring::npos, failure.description.find(L"Property is read only: Kind")) << failure.description;
    // The error carries the id of the interface that was called, not that of the property bag that
    // refused.
    EXPECT_EQ(IID_IKV_ProjectObject, failure.guid);
    EXPECT_EQ(L"first", propertyOf(m_properties, L"Name")) << "the pairs before the refusal stay";
    EXPECT_EQ(L"fixed", propertyOf(m_properties, L"Kind"));
}

} // namespace
