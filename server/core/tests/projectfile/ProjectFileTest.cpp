// Project files in this process over the real project and repository: the documents that Save
// writes, round trips through LoadProject, the errors of both documents (and that a failed load
// leaves no project behind), and placeholders for PC connectors that no plug-in offers.
#include "ProjectFileTestSupport.h"

#include "objects/ObjectsTestSupport.h"
#include "objects/ServerObjectFakes.h"
#include "project/MissingConnectorCreation.h"
#include "project/ProjectImp.h"
#include "project/ProjectTestSupport.h"

#include <kcl/VariantArray.h>

#include <memory>
#include <optional>

namespace projectfiletest {
namespace {

using servertest::failureOf;
using servertest::propertyOf;

// Must equal the uid that the server writes for the PC, since pcElement is compared with the
// output of Save byte for byte.
const std::string kPcUid = "{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}";

// The two texts of one Save as raw bytes, in the order of its out parameters. save() fills the
// struct by position, so the order of the fields matters.
struct Documents {
    std::string project;
    std::string user;
};

// The flags are sorted, so expected lists are written in alphabetical order whatever order the
// server returns. A failed call gives "<failed>", which matches none of the expected lists.
std::vector<std::wstring> flagsOf(IUnknown* object, const wchar_t* name)
{
    SAFEARRAY* array = nullptr;
    if (FAILED(IKV_PropertiesPtr(object)->GetPropertyFlags(_bstr_t(name), &array)))
        return {L"<failed>"};
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(array);
    std::vector<std::wstring> flags;
    kcl::detail::VariantArrayReader reader(array);
    for (long index = 0; index < reader.count(); ++index)
        flags.emplace_back(kcl::detail::toText(reader.at(index)));
    std::sort(flags.begin(), flags.end());
    return flags;
}

bool hasProperty(IUnknown* object, const wchar_t* name)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    IKV_PropertiesPtr(object)->HasProperty(_bstr_t(name), &has);
    return has == VARIANT_TRUE;
}

// gtest constructs a new fixture for each test, so the repository pointer is obtained anew each
// time, after the ObjectsTest base has been constructed.
class ProjectFileTest : public servertest::ObjectsTest {
protected:
    // The function that PlaceholderTest installs captures its fixture, so it has to be gone before
    // the fixture is destroyed. For tests that installed nothing the call is harmless repetition.
    void TearDown() override { CKavrel::replaceConnectorCreationForTesting(nullptr); }

    // A new project with fixed instance uids, for documents of known bytes.
    IKV_ProjectPtr newProject()
    {
        IKV_ProjectPtr project;
        EXPECT_EQ(S_OK, m_repository->CreateProject(&project));
        setProperty(project, L"Project instance uid", L"{P}");
        // The plain name reaches the existing property and leaves its flag alone: the saved
        // document still shows it as [private]OBJECT_INSTANCE_ID, as pcElement expects.
        setProperty(pcOf(project), L"OBJECT_INSTANCE_ID", L"{PC}");
        return project;
    }

    // Relies on the PC being the first component of a project; chips follow from index 1. With an
    // empty list, at(0) throws std::out_of_range and the test fails.
    static IKV_ElectronicComponentPtr pcOf(const IKV_ProjectPtr& project)
    {
        return projecttest::componentsOf(project).at(0);
    }

    // takeText destroys both arrays. If Save fails and leaves them null, the expectation is
    // recorded and the texts become "<null>", so later comparisons fail as well instead of
    // crashing.
    static Documents save(const IKV_ProjectPtr& project)
    {
        SAFEARRAY* projectContent = nullptr;
        SAFEARRAY* userContent = nullptr;
        EXPECT_EQ(S_OK, project->Save(&projectContent, &userContent));
        return {takeText(projectContent), takeText(userContent)};
    }

    // Returns the HRESULT unchecked so that tests can expect errors. A nullopt user document is
    // passed as a null array, meaning none was given; an empty string is still passed on as a
    // document.
    HRESULT load(const std::string& projectDocument, const std::optional<std::string>& userDocument,
                 IKV_ProjectPtr& loaded)
    {
        // Both arrays remain owned by this function; LoadProject gets them as input and they are
        // destroyed on return.
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> projectContent(arrayOf(projectDocument));
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> userContent(
            userDocument ? arrayOf(*userDocument) : nullptr);
        return m_repository->LoadProject(projectContent.get(), userContent.get(), &loaded);
    }

    // For documents that are expected to load. A failure is recorded but does not stop the test,
    // so callers check the returned pointer before using it.
    IKV_ProjectPtr loaded(const Documents& documents)
    {
        IKV_ProjectPtr project;
        EXPECT_EQ(S_OK, load(documents.project, documents.user, project));
        return project;
    }

    std::size_t listedCount() { return projecttest::listedUids(m_repository).size(); }

    IKV_ProjectRepositoryPtr m_repository = projecttest::localRepository();
};

// The PC element as Save writes it. The first line has no indent because the caller's text ends
// with it, while the inner lines carry their own. A body has to bring its own leading line break
// and indent, since it directly follows the private property.
std::string pcElement(const std::string& body = "")
{
    return "<electronic_component uid=\"" + kPcUid + "\" instance_uid=\"{PC}\">\n"
           "    <property name=\"[private]OBJECT_INSTANCE_ID\">{PC}</property>" + body + "\n  </electronic_component>";
}

TEST_F(ProjectFileTest, AProjectWithOnlyThePcSavesFixedDocumentsThatLoadBack)
{
    // The temporary project is released at the end of this statement, so the load further down
    // works from the saved bytes and not from a project this test still holds.
    const Documents saved = save(newProject());
    const std::string project = declaration() + "<ckv6 version=\"4\" project_instance_uid=\"{P}\">\n"
                                                "  <project>\n"
                                                "    <property name=\"Project instance uid\">{P}</property>\n"
                                                "  </project>\n  " +
                                pcElement() + "\n</ckv6>\n";
    EXPECT_EQ(project, saved.project);
    // Neither the project nor the PC has a user-flagged property here, so the user document keeps
    // an empty project element and leaves the PC out.
    EXPECT_EQ(declaration() + "<ckv6_user version=\"2\" project_instance_uid=\"{P}\">\n  <project/>\n</ckv6_user>\n",
              saved.user);

    const IKV_ProjectPtr again = loaded(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(L"{P}", projecttest::instanceUidOf(again));
    EXPECT_EQ(1u, projecttest::componentsOf(again).size());
    const Documents resaved = save(again);
    // Equal bytes after a second save show that loading neither drops saved data nor adds
    // properties that Save would write.
    EXPECT_EQ(saved.project, resaved.project);
    EXPECT_EQ(saved.user, resaved.user);
    // A user document is optional.
    IKV_ProjectPtr withoutUser;
    EXPECT_EQ(S_OK, load(saved.project, std::nullopt, withoutUser));
}

TEST_F(ProjectFileTest, ARoundTripKeepsComponentsPropertiesFlagsAndOrder)
{
    const IKV_ProjectPtr project = newProject();
    setProperty(project, L"[user]Window", L"left");
    // The characters <, & and the quote have to be escaped in XML; the check after loading expects
    // the original text back.
    setProperty(project, L"Comment", L"a < b & \"c\"");
    const IKV_ElectronicComponentPtr first = addChip(project);
    setProperty(first, L"OBJECT_INSTANCE_ID", L"{C1}");
    // Each entry stands for one saving rule. Plain names go to the project document and
    // user-flagged ones to the user document; nonpersist and readonly ones go to neither. An empty
    // value is still written as an element. The umlauts show the encoding, and alpha set before
    // Zeta shows that names are sorted rather than kept in the order they were set.
    for (const auto& [name, value] : {std::pair{L"alpha", L"2"}, std::pair{L"Zeta", L"1"},
                                      std::pair{L"[user,connectrequired]Baud Rate", L"9600"},
                                      std::pair{L"[nonpersist]Connected", L"true"},
                                      std::pair{L"[readonly]Fixed", L"r"}, std::pair{L"Empty", L""},
                                      std::pair{L"Umlaut", L"\u00e4\u00f6"}})
        setProperty(first, name, value);
    const IKV_ElectronicComponentPtr second = addChip(project);
    setProperty(second, L"OBJECT_INSTANCE_ID", L"{C2}");
    setProperty(second, L"Name", L"second");

    const Documents saved = save(project);
    // Flagged names, ascending: capitals, then "[", then small letters.
    const std::string firstChip =
        "<electronic_component uid=\"chipB\" instance_uid=\"{C1}\">\n"
        "    <property name=\"Empty\"></property>\n"
        "    <property name=\"ObjectType\">ElectronicComponent</property>\n"
        "    <property name=\"Umlaut\">\xe4\xf6</property>\n"
        "    <property name=\"Zeta\">1</property>\n"
        "    <property name=\"[private]OBJECT_INSTANCE_ID\">{C1}</property>\n"
        "    <property name=\"alpha\">2</property>\n"
        "  </electronic_component>";
    // By character code Z is 0x5A, [ is 0x5B and a is 0x61, so Zeta comes before
    // [private]OBJECT_INSTANCE_ID and alpha comes last. The umlauts take one byte each, E4 and F6,
    // so the text is not UTF-8.
    EXPECT_NE(std::string::npos, saved.project.find(firstChip)) << saved.project;
    // Connected and Fixed are dropped by their flags, while Baud and Window belong to the user
    // document. DBObjectUID is carried by the uid attribute instead of a property; after loading
    // it reads chipB again.
    for (const char* absent : {"Connected", "Fixed", "Baud", "Window", "DBObjectUID"})
        EXPECT_EQ(std::string::npos, saved.project.find(absent)) << absent;
    // The PC and the second chip have no user-flagged property, so they do not appear. The flags
    // set as [user,connectrequired] are written in alphabetical order as [connectrequired,user].
    EXPECT_EQ(declaration() + "<ckv6_user version=\"2\" project_instance_uid=\"{P}\">\n"
                              "  <project>\n"
                              "    <property name=\"[user]Window\">left</property>\n"
                              "  </project>\n"
                              "  <electronic_component uid=\"chipB\" instance_uid=\"{C1}\">\n"
                              "    <property name=\"[connectrequired,user]Baud Rate\">9600</property>\n"
                              "  </electronic_component>\n"
                              "</ckv6_user>\n",
              saved.user);

    const IKV_ProjectPtr again = loaded(saved);
    ASSERT_TRUE(again);
    const std::vector<IKV_ElectronicComponentPtr> components = projecttest::componentsOf(again);
    // The PC and two chips. The chips must come back in the order in which they were added, {C1}
    // and then {C2}.
    ASSERT_EQ(3u, components.size());
    EXPECT_EQ(L"{C1}", propertyOf(IKV_PropertiesPtr(components[1]), L"OBJECT_INSTANCE_ID"));
    EXPECT_EQ(L"{C2}", propertyOf(IKV_PropertiesPtr(components[2]), L"OBJECT_INSTANCE_ID"));
    EXPECT_EQ(L"chipB", propertyOf(IKV_PropertiesPtr(components[1]), L"DBObjectUID"));
    EXPECT_EQ(L"9600", propertyOf(IKV_PropertiesPtr(components[1]), L"Baud Rate"));
    EXPECT_EQ((std::vector<std::wstring>{L"connectrequired", L"user"}), flagsOf(components[1], L"Baud Rate"));
    EXPECT_EQ(L"\u00e4\u00f6", propertyOf(IKV_PropertiesPtr(components[1]), L"Umlaut"));
    EXPECT_EQ(L"", propertyOf(IKV_PropertiesPtr(components[1]), L"Empty"));
    // These two were in neither document, so the loaded component must not have them at all,
    // unlike Empty, which exists with an empty value.
    EXPECT_FALSE(hasProperty(components[1], L"Connected"));
    EXPECT_FALSE(hasProperty(components[1], L"Fixed"));
    EXPECT_EQ(L"a < b & \"c\"", propertyOf(IKV_PropertiesPtr(again), L"Comment"));
    EXPECT_EQ((std::vector<std::wstring>{L"user"}), flagsOf(again, L"Window"));

    const Documents resaved = save(again);
    EXPECT_EQ(saved.project, resaved.project);
    EXPECT_EQ(saved.user, resaved.user);
}

TEST_F(ProjectFileTest, SaveIsRefusedWhileConnectedAndForAComponentWithoutInstanceId)
{
    const IKV_ProjectPtr project = newProject();
    // The downcast to the implementation class works because the object lives in this process; a
    // pointer from the server process would be a proxy. The temporary IKV_Project2 pointer is
    // released at the end of the statement, so project has to stay alive for as long as the
    // reference is used.
    auto& implementation = *static_cast<CKavrel::ProjectImp*>(static_cast<IKV_Project2*>(IKV_Project2Ptr(project).GetInterfacePtr()));
    implementation.changeConnectedState(true);
    SAFEARRAY* projectContent = nullptr;
    SAFEARRAY* userContent = nullptr;
    servertest::Failure failure = failureOf(project->Save(&projectContent, &userContent));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F38), failure.code);
    EXPECT_EQ(L"The project is connected", failure.description);
    EXPECT_EQ(CLSID_Project, failure.guid);
    // A refused Save leaves both out pointers null, so nothing has to be freed and the same
    // variables can serve the next call.
    EXPECT_FALSE(projectContent || userContent);
    // Has to be undone before the second part, where the refusal must come from the missing id and
    // not from the connected state.
    implementation.changeConnectedState(false);

    // The id is what an element's instance_uid attribute is written from and what user data is
    // matched by, so Save refuses the component instead of writing an element without it.
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(addChip(project))->RemoveProperty(_bstr_t(L"OBJECT_INSTANCE_ID")));
    failure = failureOf(project->Save(&projectContent, &userContent));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F60), failure.code);
    EXPECT_EQ(L"Missing property OBJECT_INSTANCE_ID", failure.description);
    EXPECT_FALSE(projectContent || userContent);
}

// One row of the error table: the documents to load and the error they must give. The what text is
// printed with a failed expectation, because the loop goes on after a failure and the row could
// not be told otherwise. A nullopt user loads the project document alone.
struct FailingLoad {
    const char* what;
    std::string project;
    std::optional<std::string> user;
    HRESULT code;
    std::wstring description;
};

// The smallest document that loads, without an XML declaration and without the PC's element; a
// loaded project has its PC even so. The body goes inside the project element, the components
// after it.
std::string projectDocument(const std::string& components, const std::string& projectBody = "")
{
    return "<ckv6 version=\"4\" project_instance_uid=\"{P}\"><project>" + projectBody + "</project>" + components +
           "</ckv6>";
}

// An element without children. chipB is the object that the test database defines, so the lookup
// of the uid succeeds and a row fails for its intended reason.
std::string chip(const std::string& instanceUid)
{
    return "<electronic_component uid=\"chipB\" instance_uid=\"" + instanceUid + "\"/>";
}

// The defaults match projectDocument's uid {P}, so a row changes just the part it tests. The
// attributes text must start with a space, since it directly follows the root name:
// userDocument("", "ckv6") gives <ckv6 version="2" project_instance_uid="{P}"><project/></ckv6>.
std::string userDocument(const std::string& components, const std::string& root = "ckv6_user",
                         const std::string& attributes = " version=\"2\" project_instance_uid=\"{P}\"")
{
    return "<" + root + attributes + "><project/>" + components + "</" + root + ">";
}

// Each row is loaded into the same repository, and four things are compared: the code, the
// description, the guid of the error's source and the number of listed projects. The out pointer
// must stay null too.
TEST_F(ProjectFileTest, BadDocumentsFailWithTheirErrorsAndLeaveNoProjectBehind)
{
    const HRESULT corrupted = static_cast<HRESULT>(0x80045F57);
    const HRESULT userCorrupted = static_cast<HRESULT>(0x80045F63);
    const HRESULT notFound = static_cast<HRESULT>(0x80045F62);
    // User document errors put a period and the reason after this prefix, whereas project document
    // errors add the reason after a space alone. A user document without a project element is the
    // exception here: it reports the project document's code and text.
    const std::wstring userText = L"The project user content is corrupted";
    // Rows derive broken texts from this one. Without its last three characters it ends in "</ck".
    // A NUL at offset 30 falls inside the attribute name, between "project_inst" and "ance_uid".
    // Its chip {C1} is also the component that user documents can refer to.
    const std::string valid = projectDocument(chip("{C1}"));
    // The version is compared as exact text, so "4 " with a trailing space is refused. The
    // kept-alive row sets KeepAlive on the project and then fails at its second component, and
    // still the project must leave the list. In the last row two components share {C1}: user data
    // cannot be assigned to one of them, and the error is the same as for an unknown uid. NULs are
    // added as std::string(1, '\0') because a literal would end at the NUL.
    const std::vector<FailingLoad> cases = {
        {"not well-formed", "<ckv6 version=\"4\"", std::nullopt, E_FAIL, L"Unknown reason."},
        {"truncated", valid.substr(0, valid.size() - 3), std::nullopt, E_FAIL, L"Unknown reason."},
        {"empty", "", std::nullopt, E_FAIL, L"Unknown reason."},
        {"wrong root", "<ckv5 version=\"4\" project_instance_uid=\"{P}\"><project/></ckv5>", std::nullopt,
         static_cast<HRESULT>(0x80045F58), L"Unknown project version"},
        {"no version", "<ckv6 project_instance_uid=\"{P}\"><project/></ckv6>", std::nullopt,
         static_cast<HRESULT>(0x80045F58), L"Unknown project version"},
        {"wrong version", "<ckv6 version=\"4 \" project_instance_uid=\"{P}\"><project/></ckv6>", std::nullopt,
         static_cast<HRESULT>(0x80045F58), L"Unknown project version"},
        {"no instance uid", "<ckv6 version=\"4\"><project/></ckv6>", std::nullopt, corrupted,
         L"The project content is corrupted"},
        {"no project", "<ckv6 version=\"4\" project_instance_uid=\"{P}\"/>", std::nullopt, corrupted,
         L"The project content is corrupted Missing <project> node"},
        {"component without uid", projectDocument("<electronic_component instance_uid=\"{C}\"/>"), std::nullopt,
         static_cast<HRESULT>(0x80045F59),
         L"Failed to load an electronic component because of missing database object uid"},
        {"component with an empty uid", projectDocument("<electronic_component uid=\"\" instance_uid=\"{C}\"/>"),
         std::nullopt, static_cast<HRESULT>(0x80045F59),
         L"Failed to load an electronic component because of missing database object uid"},
        {"component without instance uid", projectDocument("<electronic_component uid=\"chipB\"/>"), std::nullopt,
         static_cast<HRESULT>(0x80045F61),
         L"Failed to load an electronic component because of missing instance uid"},
        {"feature without uid",
         projectDocument("<electronic_component uid=\"" + kPcUid + "\" instance_uid=\"{PC}\"><feature/>"
                         "</electronic_component>"),
         std::nullopt, static_cast<HRESULT>(0x80045F59),
         L"Failed to load an electronic component because of missing database object uid"},
        {"kept alive, then a bad component",
         projectDocument(chip("{C1}") + "<electronic_component uid=\"chipB\"/>",
                         "<property name=\"KeepAlive\">true</property>"),
         std::nullopt, static_cast<HRESULT>(0x80045F61),
         L"Failed to load an electronic component because of missing instance uid"},
        // Given as bytes, not read from a file: a NUL would end the text the parser sees.
        {"a NUL inside", valid.substr(0, 30) + std::string(1, '\0') + valid.substr(30), std::nullopt, corrupted,
         L"The project content is corrupted NUL character in the text"},
        {"a NUL at the end", valid + std::string(1, '\0'), std::nullopt, corrupted,
         L"The project content is corrupted NUL character in the text"},
        {"user: a NUL after its end", valid, userDocument("") + std::string(1, '\0') + "<x/>", userCorrupted,
         userText + L". NUL character in the text"},
        {"user: not well-formed", valid, std::string("<ckv6_user"), E_FAIL, L"Unknown reason."},
        {"user: wrong root", valid, userDocument("", "ckv6"), userCorrupted, userText + L". Missing root node ckv6_user"},
        {"user: no instance uid", valid, userDocument("", "ckv6_user", " version=\"2\""), userCorrupted,
         userText + L". Missing project instance attribute"},
        {"user: another project", valid,
         userDocument("", "ckv6_user", " version=\"2\" project_instance_uid=\"{Q}\""), userCorrupted,
         userText + L". User data belongs to a different project"},
        {"user: no version", valid, userDocument("", "ckv6_user", " project_instance_uid=\"{P}\""), userCorrupted,
         userText + L". Unexpected user data version"},
        {"user: wrong version", valid,
         userDocument("", "ckv6_user", " version=\"4\" project_instance_uid=\"{P}\""), userCorrupted,
         userText + L". Unexpected user data version"},
        {"user: no project", valid, std::string("<ckv6_user version=\"2\" project_instance_uid=\"{P}\"/>"), corrupted,
         L"The project content is corrupted Missing <project> node"},
        {"user: component without instance uid", valid, userDocument("<electronic_component uid=\"chipB\"/>"),
         static_cast<HRESULT>(0x80045F61),
         L"Failed to load an electronic component because of missing instance uid"},
        {"user: unknown component", valid, userDocument(chip("{C9}")), notFound,
         L"Cannot find an electronic component. Instance uid = {C9}"},
        {"user: two components of one instance uid", projectDocument(chip("{C1}") + chip("{C1}")),
         userDocument(chip("{C1}")), notFound, L"Cannot find an electronic component. Instance uid = {C1}"},
    };
    // Read once before the loop, so a project left behind by a row makes the count wrong in that
    // row and does not become the new normal for the next.
    const std::size_t before = listedCount();
    for (const FailingLoad& c : cases) {
        IKV_ProjectPtr project;
        const servertest::Failure failure = failureOf(load(c.project, c.user, project));
        EXPECT_EQ(c.code, failure.code) << c.what;
        EXPECT_EQ(c.description, failure.description) << c.what;
        EXPECT_EQ(CLSID_ProjectRepository, failure.guid) << c.what;
        EXPECT_FALSE(project) << c.what;
        EXPECT_EQ(before, listedCount()) << c.what;
    }

    IKV_ProjectPtr project;
    // A null project array is refused as an argument, unlike the empty row above, where a document
    // without bytes gets as far as the parser's error.
    servertest::Failure failure = failureOf(m_repository->LoadProject(nullptr, nullptr, &project));
    EXPECT_EQ(E_INVALIDARG, failure.code);
    EXPECT_EQ(L"Null parameter encountered", failure.description);
    // The database's own error for a uid it does not know.
    failure = failureOf(load(projectDocument("<electronic_component uid=\"nochip\" instance_uid=\"{C}\"/>"),
                             std::nullopt, project));
    // Both attributes are present, so the element itself is accepted and the failure comes from
    // looking up nochip, which the test database lacks. The code and text are those of the lookup,
    // not one of the loader's own messages.
    EXPECT_EQ(E_FAIL, failure.code);
    EXPECT_EQ(L"invalid object uid", failure.description);
    EXPECT_EQ(before, listedCount());
}

TEST_F(ProjectFileTest, LoadingPassesOverOtherElementsAndNamelessProperties)
{
    IKV_ProjectPtr project;
    // Unknown elements are skipped both under the root and inside a component, as are properties
    // whose name is missing or empty. Of two properties with the same name the later one stays.
    // The root attribute says {X}, but the project's own property says {P2}, and that is the uid
    // the loaded project reports.
    ASSERT_EQ(S_OK, load("<ckv6 version=\"4\" project_instance_uid=\"{X}\"><other/><project>"
                         "<property>lost</property><property name=\"\">lost</property>"
                         "<property name=\"Kept\">first</property><property name=\"Kept\">second</property>"
                         "<property name=\"Project instance uid\">{P2}</property></project>"
                         "<electronic_component uid=\"chipB\" instance_uid=\"{C1}\"><other/></electronic_component>"
                         "</ckv6>",
                         std::nullopt, project));
    EXPECT_EQ(L"second", propertyOf(IKV_PropertiesPtr(project), L"Kept"));
    EXPECT_EQ(L"{P2}", projecttest::instanceUidOf(project));
    const std::vector<IKV_ElectronicComponentPtr> components = projecttest::componentsOf(project);
    // The document names one chip; the other component is the PC, which the project has without an
    // element for it and which stays first.
    ASSERT_EQ(2u, components.size());
    EXPECT_EQ(L"{C1}", propertyOf(IKV_PropertiesPtr(components[1]), L"OBJECT_INSTANCE_ID"));
}

// Replaces the creation of connectors with a counted fake, so tests can tell how many placeholders
// a load asked for and can do without the real connector class.
class PlaceholderTest : public ProjectFileTest {
protected:
    void SetUp() override
    {
        CKavrel::replaceConnectorCreationForTesting([this] {
            ++m_created;
            return IDispatchPtr(servertest::FakeConnector::create(L""));
        });
    }

    // An element of the PC with one feature, usable in either document because both describe
    // components in the same form. The instance property is placed before the feature, as a
    // property of the PC itself and not of the feature.
    static std::string pcWithFeature(const std::string& featureUid, const std::string& properties,
                                     const std::string& instanceProperty = "")
    {
        return "<electronic_component uid=\"" + kPcUid + "\" instance_uid=\"{PC}\">" + instanceProperty +
               "<feature uid=\"" + featureUid + "\">" + properties + "</feature></electronic_component>";
    }

    // Stays 0 when a load drops the feature or fails, and is 1 when both documents name the same
    // absent connector.
    int m_created = 0;
};

TEST_F(PlaceholderTest, AnAbsentPcConnectorNamedInBothDocumentsBecomesOnePlaceholderThatIsNotSaved)
{
    // Gives the PC the instance id {PC}, under which the user document then refers to the same
    // component.
    const std::string instance = "<property name=\"[private]OBJECT_INSTANCE_ID\">{PC}</property>";
    const Documents documents{
        projectDocument(pcWithFeature("conn1", "<property name=\"[optional,pcconnector]Speed\">5</property>", instance)),
        userDocument(pcWithFeature("conn1", "<property name=\"[optional,pcconnector,user]BusId\">7</property>"))};
    const IKV_ProjectPtr project = loaded(documents);
    ASSERT_TRUE(project);
    // Two documents name conn1, but one connector is created: the user document's BusId has to
    // land on the placeholder already made for the project document, next to Speed.
    EXPECT_EQ(1, m_created);
    const IKV_ElectronicComponentPtr pc = pcOf(project);
    const std::vector<std::wstring> uids = featureUids(pc);
    ASSERT_EQ(1u, uids.size());
    // rfind with start position 0 can match just at the beginning, so it returns 0 exactly when
    // the uid starts with the prefix. The rest of the uid is not fixed, hence the lookup below
    // uses the uid read from the list.
    EXPECT_EQ(0u, uids[0].rfind(L"MissingConnector ", 0)) << uids[0];
    const IKV_ElectronicComponentFeaturePtr placeholder = featureOf(pc, uids[0].c_str());
    ASSERT_TRUE(placeholder);
    const IKV_PropertiesPtr settings(placeholder);
    EXPECT_EQ(L"5", propertyOf(settings, L"Speed"));
    EXPECT_EQ(L"7", propertyOf(settings, L"BusId"));
    EXPECT_EQ((std::vector<std::wstring>{L"optional", L"pcconnector", L"user"}), flagsOf(placeholder, L"BusId"));
    // The placeholder has a uid of its own, so the uid from the document is kept in this property.
    EXPECT_EQ(L"conn1", propertyOf(settings, L"OriginalUID"));
    EXPECT_EQ(L"MissingConnector", propertyOf(settings, L"FeatureType"));
    EXPECT_EQ(L"MissingConnector", propertyOf(settings, L"Name"));
    EXPECT_EQ(uids[0], propertyOf(settings, L"UID"));

    const Documents saved = save(project);
    // BusId was the sole user property, so without the placeholder the user document has no
    // component element left.
    EXPECT_EQ(std::string::npos, saved.project.find("<feature")) << saved.project;
    EXPECT_EQ(std::string::npos, saved.user.find("electronic_component")) << saved.user;
}

TEST_F(PlaceholderTest, AnAbsentFeatureNeedsOptionalPropertiesAndPcConnectorForAPlaceholder)
{
    IKV_ProjectPtr project;
    // Speed is optional but not marked pcconnector, so the load succeeds and the feature is left
    // out without a placeholder.
    ASSERT_EQ(S_OK, load(projectDocument(pcWithFeature("gone", "<property name=\"[optional]Speed\">5</property>")),
                         std::nullopt, project));
    EXPECT_TRUE(featureUids(pcOf(project)).empty());
    EXPECT_EQ(0, m_created);

    // The project loaded above is still held, so it is part of this count.
    const std::size_t before = listedCount();
    IKV_ProjectPtr failed;
    // A alone would meet both conditions, but B lacks the optional flag. One property that is not
    // optional is enough to turn the absent feature into an error, before any connector is
    // created.
    const servertest::Failure failure = failureOf(
        load(projectDocument(pcWithFeature("gone", "<property name=\"[optional,pcconnector]A\">1</property>"
                                                   "<property name=\"[pcconnector]B\">2</property>")),
             std::nullopt, failed));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F30), failure.code);
    EXPECT_EQ(0u, failure.description.rfind(L"Feature not found", 0)) << failure.description;
    EXPECT_EQ(before, listedCount());
    EXPECT_EQ(0, m_created);
}

// The server's own connector class behind the placeholder.
class RealPlaceholderTest : public PlaceholderTest {
protected:
    // Deliberately empty: it hides the SetUp of PlaceholderTest, so the fake is not installed and
    // m_created does not count here.
    void SetUp() override {}
};

TEST_F(RealPlaceholderTest, APlaceholderIsAMissingConnector)
{
    IKV_ProjectPtr project;
    ASSERT_EQ(S_OK, load(projectDocument(pcWithFeature("conn1", "<property name=\"[optional,pcconnector]Speed\">5</property>")),
                         std::nullopt, project));
    const IKV_ElectronicComponentPtr pc = pcOf(project);
    const std::vector<std::wstring> uids = featureUids(pc);
    ASSERT_EQ(1u, uids.size());
    const IKV_ElectronicComponentFeaturePtr placeholder = featureOf(pc, uids[0].c_str());
    ASSERT_TRUE(placeholder);
    // The text of this error identifies the class behind the placeholder; the connector can be
    // loaded and inspected, but connecting it fails.
    EXPECT_EQ(L"Invalid call on a missing connector", failureOf(placeholder->Connect()).description);
}

} // namespace
} // namespace projectfiletest
