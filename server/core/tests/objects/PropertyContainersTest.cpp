// Property containers (the feature chain and text lists), property references and the text
// form of property lists.
#include "ObjectsTestSupport.h"
#include "ServerObjectFakes.h"
#include "features/ElectronicComponentImp.h"
#include "properties/FeatureChain.h"
#include "properties/PropertyContainer2Imp.h"
#include "properties/PropertyContainerImp.h"
#include "properties/PropertyRefImp.h"
#include "properties/Properties.h"

namespace {

using servertest::FakeConnector;
using servertest::FakeFeature;
using servertest::addFeature;
using servertest::failureOf;
using servertest::takeTexts;
using Texts = std::vector<std::wstring>;
using Properties = std::vector<std::pair<std::wstring, std::wstring>>;

// The counterpart of propertyOf for containers: the call must succeed, and a null value reads as
// empty text.
std::wstring valueOf(IKV_QueryProperty* container, const wchar_t* name)
{
    BSTR value = nullptr;
    EXPECT_EQ(S_OK, container->GetProperty(_bstr_t(name), &value)) << name;
    const std::wstring text = value ? value : L"";
    SysFreeString(value);
    return text;
}

// The answer starts as false, so a failing call reads as "not there" besides failing the
// expectation.
bool has(IKV_QueryProperty* container, const wchar_t* name)
{
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(S_OK, container->HasProperty(_bstr_t(name), &found));
    return found == VARIANT_TRUE;
}

// Three linked objects, each with a Speed of its own that tells where a value came from: {cmd}
// depends on {ddc}, which depends on {bus}, and {cmd} also names {bus} as its physical connector.
class FeatureChain : public servertest::ObjectsTest {
protected:
    void SetUp() override
    {
        addTo(FakeConnector::create(L"{bus}", {{L"Speed", L"connector"}}));
        m_dependency = addTo(FakeFeature::create(L"{ddc}", {{L"Speed", L"dependency"}, {L"Dependency", L"{bus}"}}));
        m_feature = addTo(FakeFeature::create(
            L"{cmd}", {{L"Speed", L"feature"}, {L"PhysicalConnector", L"{bus}"}, {L"Dependency", L"{ddc}"}}));
    }
    // Hands the feature back so that SetUp can add and keep it in one step.
    IKV_ElectronicComponentFeaturePtr addTo(IKV_ElectronicComponentFeaturePtr feature)
    {
        EXPECT_EQ(S_OK, addFeature(m_component, feature));
        return feature;
    }
    // A failing ASSERT ends only this helper, not the test that called it.
    static void set(IKV_ElectronicComponentFeature* feature, const wchar_t* name, const wchar_t* value)
    {
        ASSERT_EQ(S_OK, IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(name), _bstr_t(value)));
    }
    static void remove(IKV_ElectronicComponentFeature* feature, const wchar_t* name)
    {
        ASSERT_EQ(S_OK, IKV_PropertiesPtr(feature)->RemoveProperty(_bstr_t(name)));
    }
    // Builds a new container on each call, so a test can change the features first and see the
    // effect in the next chain.
    IKV_QueryProperty2Ptr chain() { return CKavrel::createFeatureChainProperties(m_feature, nullptr); }
    Texts namesOf(IKV_QueryProperty2* container)
    {
        SAFEARRAY* names = nullptr;
        EXPECT_EQ(S_OK, container->GetPropertyNames(&names));
        return takeTexts(names);
    }

    IKV_ElectronicComponentPtr m_component = CKavrel::ElectronicComponentImp::create();
    IKV_ElectronicComponentFeaturePtr m_dependency;
    IKV_ElectronicComponentFeaturePtr m_feature;
};

// {bus} is reached twice, as the connector and as the end of the dependencies, but may contribute
// its names only once.
TEST_F(FeatureChain, TheConnectorWinsOverTheDependencyAndTheDependencyOverTheFeature)
{
    EXPECT_EQ(L"connector", valueOf(chain(), L"Speed"));
    IKV_ElectronicComponentFeaturePtr connector;
    ASSERT_EQ(S_OK, m_component->GetFeature(_bstr_t(L"{bus}"), &connector));
    // Taking Speed away from the object in front uncovers the value of the next one: "connector",
    // then "dependency", then "feature".
    remove(connector, L"Speed");
    EXPECT_EQ(L"dependency", valueOf(chain(), L"Speed"));
    remove(m_dependency, L"Speed");
    // With Speed left on {cmd} alone, the seven names below are one from {bus}, two from {ddc} and
    // four from {cmd}.
    EXPECT_EQ(L"feature", valueOf(chain(), L"Speed"));
    // The connector ends the chain once, at its place in front.
    EXPECT_EQ((Texts{L"Connected", L"Connected", L"Dependency", L"Speed", L"Connected", L"Dependency",
                     L"PhysicalConnector"}),
              namesOf(chain()));
}

TEST_F(FeatureChain, WithoutADependencyTheChainIsTheConnectorThenTheFeature)
{
    // Nothing leads to {ddc} any more, so the five names are two from {bus} and three from {cmd}.
    remove(m_feature, L"Dependency");
    EXPECT_EQ(L"connector", valueOf(chain(), L"Speed"));
    EXPECT_EQ((Texts{L"Speed", L"Connected", L"Speed", L"Connected", L"PhysicalConnector"}), namesOf(chain()))
        << "a name that two objects have is listed twice";
}

TEST_F(FeatureChain, ANameNoObjectHasIsNotFoundWithTheNameAsGiven)
{
    const IKV_QueryProperty2Ptr container = chain();
    // The "%s" in the name would be mangled if the name were ever used as a format string; it has
    // to appear in the message unchanged.
    EXPECT_FALSE(has(container, L"Width%s"));
    BSTR value = nullptr;
    const auto missing = failureOf(container->GetProperty(_bstr_t(L"Width%s"), &value));
    EXPECT_EQ(static_cast<HRESULT>(0x80045623), missing.code);
    EXPECT_EQ(L"Property not found\nWidth%s", missing.description);
    EXPECT_EQ(CLSID_PropertyContainer, missing.guid);
    // The name exists here, so the refusal is about the missing place for the value.
    EXPECT_EQ(E_INVALIDARG, container->GetProperty(_bstr_t(L"Speed"), nullptr));
}

TEST_F(FeatureChain, ACircleOfDependenciesAndAConnectorThatIsNoConnectorAreRefused)
{
    set(m_dependency, L"Dependency", L"{cmd}");
    // {cmd} now depends on {ddc} and {ddc} on {cmd}. Building the chain has to throw; reaching the
    // line after it means the circle went unnoticed.
    try {
        chain();
        ADD_FAILURE() << "a circle was followed";
    } catch (const kcl::Exception& failure) {
        EXPECT_EQ(std::wstring(L"The feature dependencies form a circle at {cmd}"),
                  static_cast<const wchar_t*>(failure.message()));
    }
    set(m_dependency, L"Dependency", L"{bus}");
    set(m_feature, L"PhysicalConnector", L"{ddc}");
    // The dependencies are in order again, so the cause here is {ddc}, which exists but is an
    // ordinary feature and not a connector.
    EXPECT_THROW(chain(), kcl::Exception);
    set(m_feature, L"PhysicalConnector", L"{nowhere}");
    // For an unknown uid the component's own "not found" code comes through, as a _com_error and
    // not as a kcl::Exception.
    try {
        chain();
        ADD_FAILURE() << "an unknown connector was accepted";
    } catch (const _com_error& failure) {
        EXPECT_EQ(static_cast<HRESULT>(0x80045F30), failure.Error());
    }
}

TEST(PropertyContainer2, ServesATextListWithItsOwnErrors)
{
    // There is no fixture here, so the test opens COM itself, ahead of the pointers that must be
    // released before it closes.
    comsupp::ScopedComInit com{COINIT_MULTITHREADED};
    const IKV_QueryProperty2Ptr container = CKavrel::PropertyContainer2Imp::create(CKavrel::Properties(L"b=2 a=1"));
    EXPECT_EQ(L"1", valueOf(container, L"a"));
    EXPECT_FALSE(has(container, L"A"));
    BSTR value = nullptr;
    const auto missing = failureOf(container->GetProperty(_bstr_t(L"A"), &value));
    // Unlike the feature chain, which has a "not found" code of its own, this container answers an
    // unknown name with E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, missing.code);
    EXPECT_EQ(L"Invalid parameter.", missing.description);
    EXPECT_EQ(IID_IKV_QueryProperty, missing.guid);
    SAFEARRAY* names = nullptr;
    ASSERT_EQ(S_OK, container->GetPropertyNames(&names));
    // The names come out sorted, not in the order of the text.
    EXPECT_EQ((Texts{L"a", L"b"}), takeTexts(names));
}

TEST(PropertyRef, NamesOnePropertyOfOneObject)
{
    comsupp::ScopedComInit com{COINIT_MULTITHREADED};
    const IKV_ElectronicComponentPtr owner = CKavrel::ElectronicComponentImp::create();
    const IKV_PropertyRefPtr reference = CKavrel::PropertyRefImp::create(L"Port", owner);
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, reference->get_Name(&name));
    EXPECT_EQ(std::wstring(L"Port"), name);
    SysFreeString(name);
    IDispatch* stored = nullptr;
    ASSERT_EQ(S_OK, reference->get_Owner(&stored));
    // Both sides are cast to IDispatch because the reference hands out its owner as that
    // interface.
    EXPECT_EQ(static_cast<IDispatch*>(static_cast<IKV_ElectronicComponent*>(owner)), stored);
    // get_Owner hands out a reference, which the raw pointer has to give back.
    stored->Release();
    EXPECT_EQ(E_INVALIDARG, reference->get_Name(nullptr));
}

// The checks follow the registry from class to program id and back, as a client does that starts
// from the name.
TEST(PropertyRef, IsRegisteredForCreationByClientsWithoutTheAppId)
{
    const std::wstring clsidKey = L"CLSID\\{7CA66235-2A58-4E31-B8F2-C917E4D28A01}";
    EXPECT_EQ(L"PropertyRef Class", servertest::registryText(clsidKey));
    EXPECT_EQ(L"CKavrel.PropertyRef.1", servertest::registryText(clsidKey + L"\\ProgID"));
    EXPECT_EQ(L"CKavrel.PropertyRef", servertest::registryText(clsidKey + L"\\VersionIndependentProgID"));
    EXPECT_TRUE(servertest::registryKeyExists(clsidKey + L"\\Programmable"));
    EXPECT_TRUE(servertest::registryKeyExists(clsidKey + L"\\LocalServer32"));
    // nullopt means that the value does not exist, which differs from an empty one.
    EXPECT_EQ(std::nullopt, servertest::registryText(clsidKey, L"AppID"));
    EXPECT_EQ(L"CKavrel.PropertyRef.1", servertest::registryText(L"CKavrel.PropertyRef\\CurVer"));
    EXPECT_EQ(L"{7CA66235-2A58-4E31-B8F2-C917E4D28A01}", servertest::registryText(L"CKavrel.PropertyRef.1\\CLSID"));
}

// The names are in the sorted order in which the list gives them, and each value stands at the
// index of its name.
struct TextCase {
    const wchar_t* text;
    Texts names;
    Texts values;
};

TEST(TextPropertyList, ReadsNameValueWords)
{
    // In turn: a later a=3 replaces a=1; only the first "=" splits a word; a word without "=" is
    // skipped, while "=empty" has an empty name; an empty text gives an empty list; %25 is read as
    // "%"; and malformed escapes such as %zz or a cut-off %2 stay as they are.
    const TextCase cases[] = {
        {L"b=2 a=1\na=3", {L"a", L"b"}, {L"3", L"2"}},
        {L"x=1=2", {L"x"}, {L"1=2"}},
        {L"word y=1 =empty", {L"", L"y"}, {L"empty", L"1"}},
        {L"", {}, {}},
        {L"path=C:\\50%25", {L"path"}, {L"C:\\50%"}},
        {L"odd=%zz%2", {L"odd"}, {L"%zz%2"}},
    };
    for (const TextCase& c : cases) {
        const CKavrel::Properties list(c.text);
        std::vector<std::wstring> names;
        list.names(names);
        EXPECT_EQ(c.names, names) << c.text;
        // Bounded by both sizes, so that a wrong number of names fails the comparison above and
        // does not read past the expected values.
        for (size_t i = 0; i < names.size() && i < c.values.size(); ++i)
            EXPECT_EQ(c.values[i], list.get(names[i])) << c.text;
    }
    EXPECT_EQ(L"a=3\nb=2\n", CKavrel::Properties(L"b=2 a=1 a=3").toText());
    // Names are case-sensitive, and asking for an unknown one throws.
    EXPECT_THROW(CKavrel::Properties(L"a=1").get(L"A"), kcl::Exception);
}

TEST(TextPropertyList, AValueWithBlanksReadsBackWhole)
{
    CKavrel::Properties list;
    list.setValue(L"Port", L"USB Serial Port\t(COM3)");
    list.setValue(L"Ratio", L"50%");
    const std::wstring text = list.toText();
    // Blanks separate the words of a list, so a blank in a value is written as %20 and a tab as
    // %09. Unescaped, the text would read back as Port=USB with the rest lost. The percent sign is
    // escaped too, or 50% could be taken for the start of an escape.
    EXPECT_EQ(L"Port=USB%20Serial%20Port%09(COM3)\nRatio=50%25\n", text);
    const CKavrel::Properties read(text);
    EXPECT_EQ(L"USB Serial Port\t(COM3)", read.get(L"Port"));
    EXPECT_EQ(L"50%", read.get(L"Ratio"));
}

} // namespace
