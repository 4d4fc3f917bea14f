// The electronic component: its features by uid, the searches with their preference order,
// joining transactions, the instance id and disposal.
#include "ObjectsTestSupport.h"
#include "ServerObjectFakes.h"
#include "features/ElectronicComponentImp.h"

#include <RecordingLog.h>
#include <kcl/StringPool.h>

namespace {

using servertest::BareFeature;
using servertest::FakeConnector;
using servertest::FakeFeature;
using servertest::FakeProject;
using servertest::TextArray;
using servertest::addFeature;
using servertest::failureOf;
using servertest::propertyOf;
using servertest::takeObjects;
using Properties = std::vector<std::pair<std::wstring, std::wstring>>;

// The base class opens COM before the members below create their objects and closes it after they
// are released, since a base is built first and destroyed last. Each test starts with a component
// that has no features and no project; a test that needs the project link sets it itself.
class ElectronicComponent : public servertest::ObjectsTest {
protected:
    // Checks with EXPECT because a gtest ASSERT needs a void function. The returned pointer holds
    // a reference of its own, so a test can go on asking the feature after the component has let
    // it go.
    IKV_ElectronicComponentFeaturePtr add(const wchar_t* uid, const Properties& properties = {})
    {
        IKV_ElectronicComponentFeaturePtr feature = FakeFeature::create(uid, properties);
        EXPECT_EQ(S_OK, addFeature(m_component, feature)) << uid;
        return feature;
    }
    // COM gives one IUnknown pointer per object whichever interface is asked, so two of these can
    // be compared where plain interface pointers of one object may differ. The reference is given
    // back at once: the result is for comparing and means something only while another reference
    // keeps the object alive.
    IUnknown* identity(IUnknown* object)
    {
        IUnknown* unknown = nullptr;
        object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
        unknown->Release();
        return unknown;
    }
    // A search without a match is expected to succeed with a null feature, so null here means
    // "nothing matched" while a failing call shows up as a failed expectation.
    IUnknown* findFeature(SAFEARRAY* filter)
    {
        IKV_ElectronicComponentFeaturePtr found;
        EXPECT_EQ(S_OK, m_component->FindFeature(filter, &found));
        return found ? identity(found) : nullptr;
    }

    // The project counts its weak references, which the tests read to see who is still linked to
    // it.
    IKV_ProjectPtr m_project = FakeProject::create();
    IKV_ElectronicComponentPtr m_component = CKavrel::ElectronicComponentImp::create();
};

// The project is set before the feature is added, so the feature has to take the link over from
// its new owner.
TEST_F(ElectronicComponent, AddedFeaturesJoinTheComponentsProjectAndKnowTheirOwner)
{
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(m_component)->putref_Project(m_project));
    const IKV_ElectronicComponentFeaturePtr feature = add(L"{F1}");
    // One weak reference is the component's, the other the added feature's.
    EXPECT_EQ(2, FakeProject::of(m_project).weakReferences());
    IKV_ElectronicComponentPtr owner;
    ASSERT_EQ(S_OK, feature->get_ElectronicComponent(&owner));
    EXPECT_EQ(identity(m_component), identity(owner));
    IKV_ElectronicComponentFeaturePtr found;
    ASSERT_EQ(S_OK, m_component->GetFeature(_bstr_t(L"{F1}"), &found));
    EXPECT_EQ(identity(feature), identity(found));
    // The form that takes a uid beside the feature is not implemented; the tests add through the
    // addFeature helper.
    EXPECT_EQ(E_NOTIMPL, m_component->AddFeature(_bstr_t(L"{F2}"), feature));
}

// A line counts only when its kind, its severity of 5 and its whole text agree, so a changed word
// in a message fails the caller's expectation.
bool logged(kcl::testing::RecordingLog& log, bool isError, const std::wstring& text)
{
    for (const kcl::testing::LoggedLine& line : log.lines())
        if (line.isError == isError && line.severity == 5 && line.text == text)
            return true;
    return false;
}

// The refusal has to leave three traces: the error information, a logged error and a feature that
// is unlinked again.
TEST_F(ElectronicComponent, ADuplicateUidIsRefusedAndTheRefusedFeatureDisposed)
{
    kcl::testing::RecordingLog log(5, 5);
    // A fixed instance id replaces the generated one, so that the log text expected below is known
    // in advance.
    ASSERT_EQ(S_OK, m_component->put_InstanceId(_bstr_t(L"{chip}")));
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(m_component)->putref_Project(m_project));
    const IKV_ElectronicComponentFeaturePtr first = add(L"{F1}");
    const IKV_ElectronicComponentFeaturePtr second = FakeFeature::create(L"{F1}");
    // The argument is evaluated first, then failureOf takes the thread's error information; no
    // other call may come between the two, as it could replace that information.
    const auto refused = failureOf(addFeature(m_component, second));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F3E), refused.code);
    EXPECT_EQ(L"Duplicated feature UID: {F1}", refused.description);
    EXPECT_EQ(CLSID_ElectronicComponent, refused.guid);
    EXPECT_TRUE(logged(log, true,
                       L"Cannot add a new feature to electronic component with UID={chip}: duplicated feature UID {F1}"));
    // The component and the first feature make two. A count of 3 would mean that the refused
    // feature kept its link.
    EXPECT_EQ(2, FakeProject::of(m_project).weakReferences()) << "the refused feature left the project";
    IKV_ElectronicComponentFeaturePtr found;
    ASSERT_EQ(S_OK, m_component->GetFeature(_bstr_t(L"{F1}"), &found));
    EXPECT_EQ(identity(first), identity(found));
    // A null feature gives E_POINTER here, while RemoveFeature answers null with E_INVALIDARG.
    EXPECT_EQ(E_POINTER, addFeature(m_component, nullptr));
}

TEST_F(ElectronicComponent, FeaturesKeepTheOrderTheyWereAddedIn)
{
    // Interned in the reverse order, so that their pool entries do not lie in the added order.
    std::vector<kcl::SharedString> held;
    // The strings are held to the end of the test, so they are in place before the features with
    // the same uids are made.
    for (const wchar_t* uid : {L"{D}", L"{C}", L"{B}", L"{A}"})
        held.emplace_back(_bstr_t(uid).GetBSTR());
    std::vector<IUnknown*> added;
    // The pointer returned by add is gone at the end of the statement; the component's own
    // reference keeps the feature, and so the noted identity, valid.
    for (const wchar_t* uid : {L"{A}", L"{B}", L"{C}", L"{D}"})
        added.push_back(identity(add(uid)));
    SAFEARRAY* features = nullptr;
    ASSERT_EQ(S_OK, m_component->GetFeatures(&features));
    EXPECT_EQ(added, takeObjects(features));
    ASSERT_EQ(S_OK, m_component->FindFeatures(nullptr, &features));
    EXPECT_EQ(added, takeObjects(features));
    // No feature is preferred, verified or connected here, so the first one added is the answer.
    EXPECT_EQ(added.front(), findFeature(nullptr));
}

// The features are added from the weakest claim to the strongest, so that the order of adding
// alone would give a different answer. Each step then takes away the current winner's advantage
// and looks for the next in line.
TEST_F(ElectronicComponent, FindFeaturePrefersPreferredThenVerifiedThenConnectedThenTheFirstMatch)
{
    const IKV_ElectronicComponentFeaturePtr plain = add(L"{plain}", {{L"Type", L"I2C"}});
    const IKV_ElectronicComponentFeaturePtr connected = add(L"{connected}", {{L"Type", L"I2C"}});
    ASSERT_EQ(S_OK, connected->Connect());
    const IKV_ElectronicComponentFeaturePtr verified = add(L"{verified}", {{L"Type", L"I2C"}, {L"Verified", L"true"}});
    const IKV_ElectronicComponentFeaturePtr capital = add(L"{capital}", {{L"Type", L"I2C"}, {L"Preferred", L"True"}});
    const IKV_ElectronicComponentFeaturePtr other = add(L"{other}", {{L"Type", L"DDC"}, {L"Preferred", L"true"}});

    // Four features have the type I2C. {capital} has the value "True", which is not "true", and
    // {other} is of type DDC, so {verified} is the best that is left.
    EXPECT_EQ(identity(verified), findFeature(TextArray{L"Type", L"I2C"}.get())) << "\"True\" does not count";
    EXPECT_EQ(identity(other), findFeature(nullptr)) << "a null filter matches every feature";
    EXPECT_EQ(identity(other), findFeature(TextArray{}.get()));
    // With the property gone {verified} is an ordinary match, and the connected feature moves up.
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(verified)->RemoveProperty(_bstr_t(L"Verified")));
    EXPECT_EQ(identity(connected), findFeature(TextArray{L"Type", L"I2C"}.get()));
    // Now no I2C feature has an advantage, which leaves {plain}, the first one added.
    ASSERT_EQ(S_OK, connected->Disconnect());
    EXPECT_EQ(identity(plain), findFeature(TextArray{L"Type", L"I2C"}.get()));
    // A lower score with "Preferred" wins over a better match without it.
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(other)->SetProperty(_bstr_t(L"Extra"), _bstr_t(L"1")));
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(plain)->SetProperty(_bstr_t(L"Extra"), _bstr_t(L"1")));
    // {plain} and {other} both have Extra=1. {plain} was added earlier, but {other} is preferred.
    EXPECT_EQ(identity(other), findFeature(TextArray{L"Extra", L"1"}.get()));

    // No feature has this type: the single search gives null and the list search an empty array,
    // both with S_OK.
    EXPECT_EQ(nullptr, findFeature(TextArray{L"Type", L"SPI"}.get()));
    SAFEARRAY* none = nullptr;
    ASSERT_EQ(S_OK, m_component->FindFeatures(TextArray{L"Type", L"SPI"}.get(), &none));
    EXPECT_TRUE(takeObjects(none).empty());
    SAFEARRAY* two = nullptr;
    ASSERT_EQ(S_OK, m_component->FindFeatures(TextArray{L"Extra", L"1"}.get(), &two));
    // The list is not ranked: {plain} stands before the preferred {other} because it was added
    // first.
    EXPECT_EQ((std::vector<IUnknown*>{identity(plain), identity(other)}), takeObjects(two));
}

// One feature without the properties interface is enough to fail a search, even though {F1} stands
// before it and matches.
TEST_F(ElectronicComponent, AFeatureWithoutPropertiesFailsEverySearch)
{
    add(L"{F1}", {{L"Type", L"I2C"}});
    ASSERT_EQ(S_OK, addFeature(m_component, BareFeature::create(L"{bare}")));
    IKV_ElectronicComponentFeaturePtr found;
    const auto failure = failureOf(m_component->FindFeature(TextArray{L"Type", L"I2C"}.get(), &found));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F3C), failure.code);
    EXPECT_EQ(L"Feature does not support properties interfaces", failure.description);
    SAFEARRAY* features = nullptr;
    // A null filter needs no property value, yet the bare feature is refused here too.
    EXPECT_EQ(static_cast<HRESULT>(0x80045F3C), m_component->FindFeatures(nullptr, &features));
}

TEST_F(ElectronicComponent, UnknownFeaturesAreNotFound)
{
    add(L"{F1}");
    IKV_ElectronicComponentFeaturePtr found;
    // The stored uid is {F1}; the lower-case letter alone makes it unknown, and the message
    // repeats the uid as it was asked.
    const auto missing = failureOf(m_component->GetFeature(_bstr_t(L"{f1}"), &found));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F30), missing.code);
    EXPECT_EQ(L"Feature not found : {f1}", missing.description) << "uids compare exactly";

    const IKV_ElectronicComponentFeaturePtr stranger = FakeFeature::create(L"{other}");
    // The text names the method and the uid of the feature passed in, unlike the one from
    // GetFeature above.
    const auto notHere = failureOf(m_component->RemoveFeature(stranger));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F30), notHere.code);
    EXPECT_EQ(L"Feature not found: RemoveFeature({other})", notHere.description);
    const auto null = failureOf(m_component->RemoveFeature(nullptr));
    EXPECT_EQ(E_INVALIDARG, null.code);
    EXPECT_EQ(L"Invalid parameter.", null.description);
}

// The test holds its own reference to the feature, so it can still ask for the owner after the
// removal.
TEST_F(ElectronicComponent, RemovingAFeatureDisposesItAndForgetsIt)
{
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(m_component)->putref_Project(m_project));
    const IKV_ElectronicComponentFeaturePtr feature = add(L"{F1}");
    // The argument is a second object with the same uid: removal goes by uid, and the stored
    // feature is the one taken out and disposed.
    ASSERT_EQ(S_OK, m_component->RemoveFeature(FakeFeature::create(L"{F1}")));
    // Only the component's own link is left of the two.
    EXPECT_EQ(1, FakeProject::of(m_project).weakReferences());
    IKV_ElectronicComponentPtr owner;
    ASSERT_EQ(S_OK, feature->get_ElectronicComponent(&owner));
    EXPECT_EQ(nullptr, owner);
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(static_cast<HRESULT>(0x80045F30), m_component->GetFeature(_bstr_t(L"{F1}"), &found));
}

// The id lives in the component's property bag as OBJECT_INSTANCE_ID; getter, setter and bag all
// show the same value.
TEST_F(ElectronicComponent, TheInstanceIdIsANewGuidStoredAsAPrivateProperty)
{
    BSTR id = nullptr;
    ASSERT_EQ(S_OK, m_component->get_InstanceId(&id));
    const std::wstring text = id;
    SysFreeString(id);
    // The text form of a GUID has 32 hex digits and 4 hyphens, and the two braces make 38.
    EXPECT_EQ(38u, text.size());
    EXPECT_EQ(L'{', text.front());
    const IKV_PropertiesPtr properties = m_component;
    EXPECT_EQ(L"1000", propertyOf(properties, L"CommandTimeout"));
    VARIANT_BOOL isPrivate = VARIANT_FALSE;
    ASSERT_EQ(S_OK, properties->HasPropertyFlag(_bstr_t(L"OBJECT_INSTANCE_ID"), _bstr_t(L"private"), &isPrivate));
    EXPECT_EQ(VARIANT_TRUE, isPrivate);

    // Setting the id replaces the value of the existing property, which therefore has to keep its
    // private flag.
    ASSERT_EQ(S_OK, m_component->put_InstanceId(_bstr_t(L"{given}")));
    EXPECT_EQ(L"{given}", propertyOf(properties, L"OBJECT_INSTANCE_ID"));
    ASSERT_EQ(S_OK, properties->HasPropertyFlag(_bstr_t(L"OBJECT_INSTANCE_ID"), _bstr_t(L"private"), &isPrivate));
    EXPECT_EQ(VARIANT_TRUE, isPrivate) << "the flags stay";

    // Once the property is removed, the getter fails rather than making a new id.
    ASSERT_EQ(S_OK, properties->RemoveProperty(_bstr_t(L"OBJECT_INSTANCE_ID")));
    const auto missing = failureOf(m_component->get_InstanceId(&id));
    EXPECT_EQ(static_cast<HRESULT>(0x80045623), missing.code);
    EXPECT_EQ(L"Property noty found: OBJECT_INSTANCE_ID", missing.description);
}

// Features join in the order they were added, so the place of the refusing one decides who has
// joined when the call fails.
TEST_F(ElectronicComponent, JoiningATransactionJoinsEveryResourceUntilOneFails)
{
    const IKV_ElectronicComponentFeaturePtr first = add(L"{F1}");
    ASSERT_EQ(S_OK, addFeature(m_component, FakeConnector::create(L"{connector}")));
    const IKV_ElectronicComponentFeaturePtr refusing = add(L"{F2}");
    const IKV_ElectronicComponentFeaturePtr last = add(L"{F3}");
    const IKV_TransactionPtr transaction = servertest::FakeTransaction::create();

    const IKV_ResourcePtr resource = m_component;
    // The connector between the features does not stop the joining.
    ASSERT_EQ(S_OK, resource->JoinTransaction(transaction));
    EXPECT_EQ(std::vector<IKV_Transaction*>{transaction}, FakeFeature::of(first).joined);
    EXPECT_EQ(std::vector<IKV_Transaction*>{transaction}, FakeFeature::of(last).joined);

    FakeFeature::of(refusing).refuseJoin = true;
    // The feature's own error code comes back from the component unchanged.
    EXPECT_EQ(E_ACCESSDENIED, resource->JoinTransaction(transaction));
    // {F1} stands before the refusing feature and has joined a second time; that join is not
    // undone by the failure.
    EXPECT_EQ(2u, FakeFeature::of(first).joined.size());
    EXPECT_EQ(1u, FakeFeature::of(last).joined.size()) << "the features after the failure have not joined";
}

// The bare feature cannot be disposed, and Dispose must still succeed and finish with the others.
TEST_F(ElectronicComponent, DisposeDisposesTheFeaturesForgetsThemAndDropsTheProject)
{
    kcl::testing::RecordingLog log(5, 5);
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(m_component)->putref_Project(m_project));
    const IKV_ElectronicComponentFeaturePtr feature = add(L"{F1}");
    ASSERT_EQ(S_OK, addFeature(m_component, BareFeature::create(L"{bare}")));
    // The component, {F1} and {bare} hold one each. Dispose gives back those of the component and
    // {F1}, so 3 becomes 1.
    ASSERT_EQ(3, FakeProject::of(m_project).weakReferences());

    ASSERT_EQ(S_OK, IKV_DisposablePtr(m_component)->Dispose());
    EXPECT_EQ(1, FakeProject::of(m_project).weakReferences()) << "the bare feature keeps its own link";
    // The skipped feature is logged, but not as an error.
    EXPECT_TRUE(logged(log, false, L"feature with uid='{bare}' does not implement Disposable"));
    SAFEARRAY* features = nullptr;
    ASSERT_EQ(S_OK, m_component->GetFeatures(&features));
    EXPECT_TRUE(takeObjects(features).empty());
    IKV_ProjectPtr project;
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(m_component)->get_Project(&project));
    EXPECT_EQ(nullptr, project);
}

} // namespace
