// An electronic component's features from its chip database object, created by a real project
// in this process: by creation string ("CoClass"), by VBScript ("CreationScript") run in the
// registered script interpreter, and the error-log lines of the entries that yield no feature.
#include "ProjectTestSupport.h"

#include "commands/CommandFakes.h"
#include "factory/CreationStrings.h"
#include "objects/ObjectsTestSupport.h"

#include <RecordingLog.h>

#include <string>
#include <vector>

namespace projecttest {
namespace {

using servertest::ObjectsTest;

// Lets the project create FakeCommand under the key "TestCommand", which chip entries below name
// as their CoClass.
const CKavrel::CreationString kTestKeys[] = {
    {L"TestCommand", &CKavrel::createComObject<commandstest::FakeCommand>},
};
using servertest::propertyOf;

// Builds a chip database object in the registered database component. The setters return the
// object itself so that entries can be written as a chain; a failed COM call throws, and the test
// ends there. Copies share one database object.
class DatabaseObject {
public:
    explicit DatabaseObject(const wchar_t* uid)
    {
        CLSID classId;
        // The class is found by its ProgID, so the database component must be registered on the
        // machine.
        check(CLSIDFromProgID(L"CKavrelDatabase7.MutableDatabaseObject", &classId));
        check(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IKV_MutableDatabaseObject,
                               reinterpret_cast<void**>(&m_object)));
        check(m_object->SetUid(_bstr_t(uid)));
    }
    DatabaseObject& property(const wchar_t* name, const std::wstring& value)
    {
        check(m_object->SetProperty(_bstr_t(name), _bstr_t(value.c_str())));
        return *this;
    }
    DatabaseObject& reference(const wchar_t* name, const DatabaseObject& target)
    {
        check(m_object->SetReference(_bstr_t(name), target.object()));
        return *this;
    }
    DatabaseObject& feature(const DatabaseObject& entry)
    {
        // Entries are added one by one, and the tests count on the features being created in that
        // order.
        check(m_object->AddToCollection(_bstr_t(L"Features"), entry.object()));
        return *this;
    }
    IKV_DatabaseObjectPtr object() const { return IKV_DatabaseObjectPtr(m_object); }

private:
    static void check(HRESULT hr)
    {
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    IKV_MutableDatabaseObjectPtr m_object;
};

// A feature entry whose creation function has this body (its arguments: entry, component, project).
DatabaseObject scripted(const wchar_t* uid, const std::wstring& body)
{
    DatabaseObject entry(uid);
    // The function named in CreationFunction has to be the one defined in the script. A VBScript
    // function returns what is assigned to its own name, with Set for an object, so the bodies
    // assign to Make.
    entry.property(L"CreationFunction", L"Make")
        .property(L"CreationScript", L"Function Make(entry, component, project)\r\n" + body + L"\r\nEnd Function\r\n");
    return entry;
}

class FeaturesFromDatabase : public ObjectsTest {
protected:
    void SetUp() override
    {
        // Set before a chip is built, as "TestCommand" would otherwise be unknown to the factory.
        CKavrel::setTestCreationStrings(kTestKeys);
        ASSERT_EQ(S_OK, localRepository()->CreateProject(&m_project));
    }

    IKV_ElectronicComponentPtr componentFor(const DatabaseObject& chip)
    {
        IKV_ElectronicComponentPtr component;
        EXPECT_EQ(S_OK, m_project->CreateElectronicComponent(chip.object(), &component));
        return component;
    }

    // Returns the logged errors of severity 5 in their order; other lines are left out, so a test
    // can compare the whole list.
    std::vector<std::wstring> errorLines()
    {
        std::vector<std::wstring> lines;
        for (const kcl::testing::LoggedLine& line : m_log.lines())
            if (line.isError && line.severity == 5)
                lines.push_back(line.text);
        return lines;
    }

    // Declared before the project, so it still exists while the project is being released.
    kcl::testing::RecordingLog m_log{5, 5};
    IKV_ProjectPtr m_project;
};

std::vector<std::wstring> uidsOf(const IKV_ElectronicComponentPtr& component)
{
    SAFEARRAY* features = nullptr;
    // A marker that is no uid keeps a failed call apart from a component without features.
    if (FAILED(component->GetFeatures(&features)))
        return {L"<failed>"};
    std::vector<std::wstring> uids;
    for (IUnknown* feature : servertest::takeObjects(features)) {
        BSTR uid = nullptr;
        IKV_ElectronicComponentFeaturePtr(feature)->get_Uid(&uid);
        uids.push_back(static_cast<const wchar_t*>(_bstr_t(uid, false)));
    }
    return uids;
}

// Interface pointers to one object may differ, its IUnknown may not; the result is meant for
// comparing and carries no reference.
IUnknown* identityOf(IUnknown* object)
{
    return IUnknownPtr(object).GetInterfacePtr(); // the object stays alive through its other references
}

IKV_PropertiesPtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr feature;
    EXPECT_EQ(S_OK, component->GetFeature(_bstr_t(uid), &feature));
    return IKV_PropertiesPtr(feature);
}

TEST_F(FeaturesFromDatabase, AChipWithoutFeaturesGetsNoneAndNoError)
{
    // Nothing was ever added to this object's Features collection, which must count as an empty
    // one.
    const IKV_ElectronicComponentPtr component = componentFor(DatabaseObject(L"{CHIP}"));
    ASSERT_TRUE(component);
    EXPECT_TRUE(uidsOf(component).empty());
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(FeaturesFromDatabase, EachEntryIsCreatedOrLoggedAndSkipped)
{
    const DatabaseObject connector(L"{CONN}");
    const DatabaseObject dependency(L"{DEP}");
    DatabaseObject chip(L"{CHIP}");
    // Nine entries, of which {A}, {B} and {H} yield a feature. {E} raises a script error, {C}
    // names neither a class nor a script, the second {A} repeats a uid, {D} returns a number, {F}
    // an object that is no feature, and {G} names an unknown creation string. Broken entries stand
    // between good ones to show that the rest are still handled.
    chip.feature(DatabaseObject(L"{A}").property(L"CoClass", L"Connector").property(L"Marker", L"first")
                     .reference(L"connector", connector))
        .feature(scripted(L"{E}", L"Err.Raise 1000, \"chip script\", \"broken entry\""))
        .feature(scripted(L"{B}", L"Set Make = project.CreateObject(\"Connector\")")
                     .reference(L"connector", connector)
                     .reference(L"Dependency", dependency))
        .feature(DatabaseObject(L"{C}"))
        .feature(DatabaseObject(L"{A}").property(L"CoClass", L"Connector").property(L"Marker", L"second"))
        .feature(scripted(L"{D}", L"Make = 42"))
        .feature(scripted(L"{F}", L"Set Make = project"))
        .feature(DatabaseObject(L"{G}").property(L"CoClass", L"NoSuchFeature"))
        .feature(scripted(L"{H}", L"Set Make = project.CreateObject(\"Connector\")"));

    const IKV_ElectronicComponentPtr component = componentFor(chip);
    ASSERT_TRUE(component);
    EXPECT_EQ((std::vector<std::wstring>{L"{A}", L"{B}", L"{H}"}), uidsOf(component));

    const std::vector<std::wstring> lines = errorLines();
    std::wstring all;
    for (const std::wstring& line : lines)
        all += line + L"\n";
    // The duplicate {A}, {D} and {F} make one line each, {E} and {C} two each, {G} three: 3 + 4 +
    // 3 = 10. The count is asserted, since the first line is read next.
    ASSERT_EQ(10u, lines.size()) << testing::PrintToString(all);
    // rfind with position 0 tests for a prefix: what follows the script's own message is left
    // open.
    EXPECT_EQ(0u, lines[0].rfind(L"Error creating feature with uid='{E}'. Error message is: chip script\nbroken entry", 0))
        << lines[0];
    // The number 23910 comes from _com_error, which subtracts 0x80040200 from such a code:
    // 0x80045F66 - 0x80040200 = 0x5D66 = 23910.
    const std::vector<std::wstring> expected{
        L"Creation script for database object with uid={E} returned invalid object",
        L"Failed to create a feature with database object uid={C}",
        L"Creation script for database object with uid={C} returned invalid object",
        L"Cannot add a new feature to electronic component with UID=" +
            propertyOf(IKV_PropertiesPtr(component), L"OBJECT_INSTANCE_ID") + L": duplicated feature UID {A}",
        L"Creation script for database object with uid={D} returned invalid object",
        L"Script created object for database object with uid={F} does not implement "
        L"IKV_ElectronicComponentFeature interface",
        // The project's own entry for the failed creation string, then the component's: the
        // factory's code (0x80045F66) has no system text, so it reads as _com_error words it.
        L"Unrecognized creation string NoSuchFeature",
        L"Failed to create a feature with database object uid={G}; IDispatch error #23910",
        L"Creation script for database object with uid={G} returned invalid object"};
    EXPECT_EQ(expected, std::vector<std::wstring>(lines.begin() + 1, lines.end()));

    // Identity and wiring: "Dependency" falls back to the connector; the refused duplicate left
    // the first {A} in place.
    const IKV_PropertiesPtr first = featureOf(component, L"{A}");
    EXPECT_EQ(L"first", propertyOf(first, L"Marker"));
    EXPECT_EQ(L"{A}", propertyOf(first, L"UID"));
    EXPECT_EQ(L"{A}", propertyOf(first, L"DBObjectUID"));
    EXPECT_EQ(L"{CONN}", propertyOf(first, L"PhysicalConnector"));
    EXPECT_EQ(L"{CONN}", propertyOf(first, L"Dependency"));
    // The script just creates a connector; uid and wiring still come from the entry, as for an
    // entry with CoClass, and its own Dependency reference wins over the connector.
    const IKV_PropertiesPtr scriptedFeature = featureOf(component, L"{B}");
    EXPECT_EQ(L"{B}", propertyOf(scriptedFeature, L"UID"));
    EXPECT_EQ(L"{CONN}", propertyOf(scriptedFeature, L"PhysicalConnector"));
    EXPECT_EQ(L"{DEP}", propertyOf(scriptedFeature, L"Dependency"));
    VARIANT_BOOL wired = VARIANT_TRUE;
    ASSERT_EQ(S_OK, featureOf(component, L"{H}")->HasProperty(_bstr_t(L"PhysicalConnector"), &wired));
    EXPECT_EQ(VARIANT_FALSE, wired) << "no connector reference, no wiring";

    for (const wchar_t* uid : {L"{A}", L"{B}", L"{H}"}) {
        IKV_ElectronicComponentFeaturePtr feature(featureOf(component, uid));
        // The getters hand out a counted reference into a raw pointer, so it is released by hand
        // after the comparison.
        IKV_ElectronicComponent* owner = nullptr;
        ASSERT_EQ(S_OK, feature->get_ElectronicComponent(&owner));
        EXPECT_EQ(identityOf(component), identityOf(owner)) << uid;
        owner->Release();
        IKV_Project* project = nullptr;
        ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(feature)->get_Project(&project));
        EXPECT_EQ(identityOf(m_project), identityOf(project)) << uid;
        if (project)
            project->Release();
    }
}

TEST_F(FeaturesFromDatabase, OnlyNamedCommandsAreCallableByName)
{
    DatabaseObject chip(L"{CHIP}");
    // {CMD1} is a command with a name, {CMD2} a command without one, and {P} has a name but is a
    // connector. All three become features without an error.
    chip.feature(DatabaseObject(L"{CMD1}").property(L"CoClass", L"TestCommand").property(L"Name", L"Reset"))
        .feature(DatabaseObject(L"{CMD2}").property(L"CoClass", L"TestCommand"))
        .feature(DatabaseObject(L"{P}").property(L"CoClass", L"Connector").property(L"Name", L"Port"));
    const IKV_ElectronicComponentPtr component = componentFor(chip);
    ASSERT_TRUE(component);
    EXPECT_EQ((std::vector<std::wstring>{L"{CMD1}", L"{CMD2}", L"{P}"}), uidsOf(component));
    EXPECT_TRUE(errorLines().empty());

    struct Case {
        const wchar_t* name;
        HRESULT expected;
    };
    // Reset resolves while Port does not, although a feature has that name: a named feature that
    // is no command cannot be called through the component.
    for (const Case& c : {Case{L"Reset", S_OK}, Case{L"Port", DISP_E_UNKNOWNNAME}}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(c.expected, component->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << c.name;
    }
}

} // namespace
} // namespace projecttest
