// Creation strings, connectors and the project's connect and disconnect, in this process over
// the real project with test features: the exact keys, the bus walk across pass-through
// connectors, the counterpart search with roles, the connect passes and their failures, the
// initializers, and the connection state posted to a window that the test publishes.
#include "ConnectFakes.h"
#include "ProjectTestSupport.h"

#include "TrayWindowHandle.h"
#include "connectors/ConnectorImp.h"
#include "project/LinkLoss.h"
#include "objects/ObjectsTestSupport.h"
#include "objects/ServerObjectFakes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace connecttest {
namespace {

using servertest::failureOf;
using servertest::propertyOf;
using Properties = std::vector<std::pair<std::wstring, std::wstring>>;

// The code TestFeature::Connect throws for "Refuse" = "abort"; the two must stay equal.
constexpr HRESULT kAbortCode = static_cast<HRESULT>(0x80045F75);

class ConnectTest : public servertest::ObjectsTest {
protected:
    void SetUp() override
    {
        // Must come before the first CreateObject of "TestFeature", which would otherwise fail as
        // an unrecognized creation string.
        registerTestCreationStrings();
        ASSERT_EQ(S_OK, m_repository->CreateProject(&m_project));
    }
    void TearDown() override
    {
        // Runs also after a failed test. The project is null when SetUp could not create it.
        if (m_project)
            m_project->Disconnect();
    }

    // Relies on a new project listing its PC component first.
    IKV_ElectronicComponentPtr pc() { return projecttest::componentsOf(m_project).front(); }
    IKV_ElectronicComponentPtr chip()
    {
        IKV_ElectronicComponentPtr component;
        EXPECT_EQ(S_OK, m_project->CreateElectronicComponent(servertest::FakeDatabaseObject::create({}, {}), &component));
        return component;
    }
    // A new object of the creation string with this uid and properties, added to the component.
    IKV_ElectronicComponentFeaturePtr add(const IKV_ElectronicComponentPtr& component, const wchar_t* key,
                                          const wchar_t* uid, const Properties& properties = {})
    {
        // The uid and the properties are set before the add, because a component refuses a feature
        // whose uid it already has and needs the final uid to decide that.
        IDispatchPtr created;
        EXPECT_EQ(S_OK, m_project->CreateObject(_bstr_t(key), &created)) << key;
        const IKV_ElectronicComponentFeaturePtr feature(created);
        feature->put_Uid(_bstr_t(uid));
        for (const auto& [name, value] : properties)
            IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(name.c_str()), _bstr_t(value.c_str()));
        EXPECT_EQ(S_OK, servertest::addFeature(component, feature)) << uid;
        return feature;
    }
    IKV_ConnectorPtr connector(const IKV_ElectronicComponentPtr& component, const wchar_t* uid, const wchar_t* bus,
                               Properties properties = {})
    {
        properties.emplace_back(L"ObjectType", L"Connector");
        const IKV_ConnectorPtr added(add(component, L"Connector", uid, properties));
        // A null bus leaves the connector unwired. The ID goes through put_BusId because a BusId
        // property counts only after LoadFromProperties.
        if (bus)
            EXPECT_EQ(S_OK, added->put_BusId(_bstr_t(bus)));
        return added;
    }
    bool isConnected()
    {
        // Starts as true, so a call that fails to write its answer does not pass for a
        // disconnected project.
        VARIANT_BOOL connected = VARIANT_TRUE;
        EXPECT_EQ(S_OK, m_project->IsConnected(&connected));
        return connected == VARIANT_TRUE;
    }

    // Declared before the project, so the project is released first and the repository after it.
    IKV_ProjectRepositoryPtr m_repository = projecttest::localRepository();
    IKV_ProjectPtr m_project;
};

// Returns the uids in the order of the array, which is handed over to takeObjects. The objects
// must be features with a non-null uid.
std::vector<std::wstring> uidsOf(SAFEARRAY* objects)
{
    std::vector<std::wstring> uids;
    for (IUnknown* object : servertest::takeObjects(objects)) {
        BSTR uid = nullptr;
        IKV_ElectronicComponentFeaturePtr(object)->get_Uid(&uid);
        uids.push_back(static_cast<const wchar_t*>(_bstr_t(uid, false)));
    }
    return uids;
}

// With direct set, the answer stops at the connector's own bus; without it, the search goes on
// through pass-through connectors.
std::vector<std::wstring> connectedTo(const IKV_ConnectorPtr& connector, bool direct)
{
    SAFEARRAY* found = nullptr;
    EXPECT_EQ(S_OK, connector->GetConnectedConnectors(direct ? VARIANT_TRUE : VARIANT_FALSE, &found));
    return uidsOf(found);
}

TEST_F(ConnectTest, CreationStringsMatchExactlyAndMakeANewUnboundObjectEachTime)
{
    // Among these are near misses of real keys: another case, a space before or after. None may be
    // trimmed or folded into a known key.
    for (const wchar_t* unknown : {L"connector", L" Connector", L"Connector ", L"", L"ELECTRONICCOMPONENT", L"DDC2BI3"}) {
        IDispatchPtr created;
        const servertest::Failure failure = failureOf(m_project->CreateObject(_bstr_t(unknown), &created));
        EXPECT_EQ(static_cast<HRESULT>(0x80045F66), failure.code) << unknown;
        EXPECT_EQ(std::wstring(L"Unrecognized creation string ") + unknown, failure.description);
        EXPECT_EQ(CLSID_Project, failure.guid);
        EXPECT_FALSE(created);
    }
    IDispatchPtr none;
    EXPECT_EQ(L"Unrecognized creation string ", failureOf(m_project->CreateObject(nullptr, &none)).description);

    IDispatchPtr first, second, component;
    ASSERT_EQ(S_OK, m_project->CreateObject(_bstr_t(L"Connector"), &first));
    ASSERT_EQ(S_OK, m_project->CreateObject(_bstr_t(L"Connector"), &second));
    EXPECT_NE(IUnknownPtr(first).GetInterfacePtr(), IUnknownPtr(second).GetInterfacePtr());
    EXPECT_TRUE(IKV_ConnectorPtr(first));
    IKV_ProjectPtr link;
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(first)->get_Project(&link));
    EXPECT_FALSE(link) << "bound to no project";
    ASSERT_EQ(S_OK, m_project->CreateObject(_bstr_t(L"ElectronicComponent"), &component));
    EXPECT_TRUE(IKV_ElectronicComponentPtr(component));
    EXPECT_TRUE(ATL::CComQIPtr<IKV_ElectronicComponentAccessor>(component.GetInterfacePtr()));
}

//   chip 1        chip 2            chip 3
//   A1 --- bus a --- T1 ~ T2 --- bus b --- B1      (T1 and T2 pass the bus through)
TEST_F(ConnectTest, PassThroughConnectorsJoinTheBusesBehindThem)
{
    const IKV_ElectronicComponentPtr chip1 = chip(), chip2 = chip(), chip3 = chip();
    const IKV_ConnectorPtr a1 = connector(chip1, L"A1", L"a");
    // PassThrough names the uid of the partner on the same component. T1 and T2 name each other,
    // so the walk works from both sides.
    const IKV_ConnectorPtr t1 = connector(chip2, L"T1", L"a", {{L"PassThrough", L"T2"}});
    const IKV_ConnectorPtr t2 = connector(chip2, L"T2", L"b", {{L"PassThrough", L"T1"}});
    connector(chip3, L"B1", L"b");

    // From A1 the walk meets T1 on bus a, crosses to T2 and finds B1 on bus b. The two connectors
    // that pass the bus on are left out of the result, while the direct search stops at T1 and
    // reports it.
    EXPECT_EQ(std::vector<std::wstring>{L"B1"}, connectedTo(a1, false));
    EXPECT_EQ(std::vector<std::wstring>{L"T1"}, connectedTo(a1, true));
    // From T1 the near side comes first: A1 on its own bus, then B1 behind T2.
    EXPECT_EQ((std::vector<std::wstring>{L"A1", L"B1"}), connectedTo(t1, false));

    // T1 still leads to bus b, but T2 has become an end point, so it is now reported itself, ahead
    // of B1.
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(t2)->RemoveProperty(_bstr_t(L"PassThrough")));
    EXPECT_EQ((std::vector<std::wstring>{L"T2", L"B1"}), connectedTo(a1, false)) << "only T1 passes through";

    // A partner uid that no feature has makes the search fail; it is not taken as the end of the
    // line.
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(t1)->SetProperty(_bstr_t(L"PassThrough"), _bstr_t(L"nowhere")));
    SAFEARRAY* found = nullptr;
    EXPECT_EQ(static_cast<HRESULT>(0x80045F30), failureOf(a1->GetConnectedConnectors(VARIANT_FALSE, &found)).code);
}

TEST_F(ConnectTest, AConnectorConnectsOnlyWithAnotherConnectorOnItsBus)
{
    const IKV_ElectronicComponentPtr chip1 = chip(), chip2 = chip();
    const IKV_ConnectorPtr unwired = connector(chip1, L"U", nullptr);
    const IKV_ConnectorPtr alone = connector(chip1, L"A", L"b1");
    EXPECT_TRUE(connectedTo(unwired, false).empty());
    // Both are refused with the same error: U has no bus at all, and A has bus b1 but nobody else
    // is on it.
    for (const IKV_ConnectorPtr& refused : {unwired, alone}) {
        const servertest::Failure failure = failureOf(IKV_ElectronicComponentFeaturePtr(refused)->Connect());
        EXPECT_EQ(static_cast<HRESULT>(0x80045F31), failure.code);
        EXPECT_EQ(L"Cannot connect: BusId not set", failure.description);
        EXPECT_EQ(CLSID_Connector, failure.guid);
    }
    const IKV_ConnectorPtr peer = connector(chip2, L"P", L"b1");
    ASSERT_EQ(S_OK, IKV_ElectronicComponentFeaturePtr(alone)->Connect());
    EXPECT_EQ(L"true", propertyOf(IKV_PropertiesPtr(alone), L"Connected"));
    // With P moved away, A would be refused again if Connect repeated the check.
    ASSERT_EQ(S_OK, peer->put_BusId(_bstr_t(L"elsewhere")));
    EXPECT_EQ(S_OK, IKV_ElectronicComponentFeaturePtr(alone)->Connect()) << "a connected connector is not checked again";
}

TEST_F(ConnectTest, TheBusIdReachesItsPropertyOnlyWhenSaved)
{
    const IKV_ConnectorPtr wired = connector(chip(), L"C", L"old");
    const IKV_ElectronicComponentFeaturePtr feature(wired);
    ASSERT_EQ(S_OK, feature->SaveToProperties());
    // put_BusId changes the value the connector holds, which get_BusId reads back at once; the
    // property keeps "old" until the next save.
    ASSERT_EQ(S_OK, wired->put_BusId(_bstr_t(L"new")));
    BSTR id = nullptr;
    ASSERT_EQ(S_OK, wired->get_BusId(&id));
    EXPECT_EQ(L"new", std::wstring(_bstr_t(id, false)));
    EXPECT_EQ(L"old", propertyOf(IKV_PropertiesPtr(wired), L"BusId"));
    ASSERT_EQ(S_OK, feature->SaveToProperties());
    EXPECT_EQ(L"new", propertyOf(IKV_PropertiesPtr(wired), L"BusId"));
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(wired)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"loaded")));
    ASSERT_EQ(S_OK, feature->LoadFromProperties());
    ASSERT_EQ(S_OK, wired->get_BusId(&id));
    EXPECT_EQ(L"loaded", std::wstring(_bstr_t(id, false)));
}

TEST_F(ConnectTest, AMissingConnectorOnlyLetsItsBusIdBeCleared)
{
    const IKV_ConnectorPtr placeholder = connector(chip(), L"M", nullptr);
    // markMissing is called on the class itself, so the interface pointer is cast down step by
    // step. The casts need the real object in this process, not a proxy.
    static_cast<CKavrel::ConnectorImp*>(static_cast<CKavrel::BaseConnectorImp*>(
        static_cast<IKV_Connector*>(placeholder.GetInterfacePtr())))->markMissing();
    EXPECT_EQ(static_cast<HRESULT>(0x80045F72), failureOf(placeholder->put_BusId(_bstr_t(L"x"))).code);
    const servertest::Failure failure = failureOf(IKV_ElectronicComponentFeaturePtr(placeholder)->Connect());
    EXPECT_EQ(L"Invalid call on a missing connector", failure.description);
    // Clearing the ID is accepted, and it disposes of the placeholder, which then has no project
    // any more.
    ASSERT_EQ(S_OK, placeholder->put_BusId(_bstr_t(L"")));
    IKV_ProjectPtr link;
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(placeholder)->get_Project(&link));
    EXPECT_FALSE(link) << "disposed";
}

TEST_F(ConnectTest, TheCounterpartSearchChecksRolesOnlyWhenMastersMustNotBehaveLikeSlaves)
{
    const IKV_ElectronicComponentPtr chip1 = chip(), chip2 = chip();
    // Both ends are masters, which is a conflict as soon as roles are compared.
    const IKV_ConnectorPtr self = connector(chip1, L"S", L"i2c", {{L"IsMaster", L"true"}});
    connector(chip2, L"P", L"i2c", {{L"IsMaster", L"true"}});
    // A feature belongs to a connector through PhysicalConnector: I2COut names P, which shares the
    // bus, while Other names Q, which does not exist here, so it must not be found.
    const IKV_ElectronicComponentFeaturePtr counterpart =
        add(chip2, L"TestFeature", L"I2COut", {{L"PhysicalConnector", L"P"}});
    add(chip2, L"TestFeature", L"Other", {{L"PhysicalConnector", L"Q"}});

    IKV_ElectronicComponentFeaturePtr found;
    ASSERT_EQ(S_OK, self->FindConnectedFeature(nullptr, &found));
    EXPECT_EQ(counterpart.GetInterfacePtr(), found.GetInterfacePtr()) << "no role check without the property";
    SAFEARRAY* all = nullptr;
    ASSERT_EQ(S_OK, self->FindConnectedFeatures(nullptr, &all));
    EXPECT_EQ(std::vector<std::wstring>{L"I2COut"}, uidsOf(all));

    // The value "false" turns the role check on. Two masters then do not match, and the call
    // succeeds with a null feature instead of failing.
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(self)->SetProperty(_bstr_t(L"MasterBehavesLikeSlave"), _bstr_t(L"false")));
    ASSERT_EQ(S_OK, self->FindConnectedFeature(nullptr, &found));
    EXPECT_FALSE(found) << "two masters";
}

TEST_F(ConnectTest, FeaturesConnectInPassesUntilNoneMoreConnects)
{
    // Without a connected feature on the PC component the whole connect would fail.
    add(pc(), L"TestFeature", L"Link");
    const IKV_ElectronicComponentPtr board = chip();
    // Outer is added before Inner, so it is tried while Inner is still unconnected and needs the
    // second pass.
    const IKV_ElectronicComponentFeaturePtr outer = add(board, L"TestFeature", L"Outer", {{L"Needs", L"Inner"}});
    const IKV_ElectronicComponentFeaturePtr inner = add(board, L"TestFeature", L"Inner");
    const IKV_ElectronicComponentFeaturePtr broken = add(board, L"TestFeature", L"Broken", {{L"Refuse", L"always"}});

    ASSERT_EQ(S_OK, m_project->Connect());
    EXPECT_TRUE(isConnected());
    VARIANT_BOOL connected = VARIANT_FALSE;
    ASSERT_EQ(S_OK, outer->IsConnected(&connected));
    EXPECT_EQ(VARIANT_TRUE, connected) << "in the second pass";
    // One refusal in pass 1 and one success in pass 2; the properties are loaded once, not once
    // per pass.
    EXPECT_EQ(2, TestFeature::of(outer).connectCalls);
    EXPECT_EQ(1, TestFeature::of(outer).loads);
    // Pass 1 connects Link and Inner, pass 2 Outer, pass 3 nothing: the passes end.
    EXPECT_EQ(3, TestFeature::of(broken).connectCalls) << "tried in every pass";
    ASSERT_EQ(S_OK, broken->IsConnected(&connected));
    EXPECT_EQ(VARIANT_FALSE, connected);

    EXPECT_EQ(S_OK, m_project->Connect()) << "already connected";
    EXPECT_EQ(2, TestFeature::of(outer).connectCalls);

    ASSERT_EQ(S_OK, m_project->Disconnect());
    EXPECT_FALSE(isConnected());
    ASSERT_EQ(S_OK, inner->IsConnected(&connected));
    EXPECT_EQ(VARIANT_FALSE, connected);
    // Disconnect saves a feature once, and the repeated Disconnect below does not save it again.
    EXPECT_EQ(1, TestFeature::of(inner).saves);
    EXPECT_EQ(S_OK, m_project->Disconnect()) << "already disconnected";
    EXPECT_EQ(1, TestFeature::of(inner).saves);
}

TEST_F(ConnectTest, AFailedConnectLeavesTheProjectDisconnected)
{
    // No connected feature on the PC component but a connector.
    connector(pc(), L"Port", L"b1");
    // Port and Pin share bus b1, so both could connect; still, a connector does not count as a
    // link from the PC.
    connector(chip(), L"Pin", L"b1");
    servertest::Failure failure = failureOf(m_project->Connect());
    EXPECT_EQ(static_cast<HRESULT>(0x80045F3F), failure.code);
    EXPECT_EQ(L"Cannot connect the project: no electronic component is connected to PC.", failure.description);
    EXPECT_EQ(CLSID_Project, failure.guid);
    EXPECT_FALSE(isConnected());

    // A plug-in connection that cannot be opened stops the connect.
    const IKV_ElectronicComponentFeaturePtr link = add(pc(), L"TestFeature", L"Link");
    // Unlike the plain error of "always", this code ends the connect, and Link, which was added
    // before Device, must not stay connected.
    const IKV_ElectronicComponentFeaturePtr refusing = add(pc(), L"TestFeature", L"Device", {{L"Refuse", L"abort"}});
    failure = failureOf(m_project->Connect());
    EXPECT_EQ(kAbortCode, failure.code);
    EXPECT_EQ(L"Failed to connect: ", failure.description);
    EXPECT_FALSE(isConnected());
    VARIANT_BOOL connected = VARIANT_TRUE;
    ASSERT_EQ(S_OK, link->IsConnected(&connected));
    EXPECT_EQ(VARIANT_FALSE, connected) << "disconnected again";
}

TEST_F(ConnectTest, InitializersRunInATransactionThatEndsWithThem)
{
    add(pc(), L"TestFeature", L"Link");
    // An initializer runs at connect only if RunAtConnect is exactly "true": it joins the
    // transaction once and its Execute is called once.
    const IKV_ElectronicComponentFeaturePtr initializer =
        add(chip(), L"TestFeature", L"Init", {{L"FeatureType", L"Initializer"}, {L"RunAtConnect", L"true"}});
    // The capital letter in "True" is enough to leave this one out.
    const IKV_ElectronicComponentFeaturePtr skipped =
        add(chip(), L"TestFeature", L"Later", {{L"FeatureType", L"Initializer"}, {L"RunAtConnect", L"True"}});
    ASSERT_EQ(S_OK, m_project->Connect());
    EXPECT_EQ(1, TestFeature::of(initializer).joins);
    EXPECT_EQ(1, TestFeature::of(initializer).executions);
    EXPECT_EQ(0, TestFeature::of(skipped).executions);
    SAFEARRAY* open = nullptr;
    ASSERT_EQ(S_OK, IKV_TransactionManagerPtr(m_project)->GetTransactions(&open));
    EXPECT_TRUE(servertest::takeObjects(open).empty()) << "no transaction left to hold the chains";
}

TEST_F(ConnectTest, DisconnectCancelsEveryOpenTransaction)
{
    add(pc(), L"TestFeature", L"Link");
    ASSERT_EQ(S_OK, m_project->Connect());
    IKV_TransactionPtr first, second;
    ASSERT_EQ(S_OK, IKV_TransactionManagerPtr(m_project)->CreateTransaction(60000, &first));
    ASSERT_EQ(S_OK, IKV_TransactionManagerPtr(m_project)->CreateTransaction(60000, &second));
    ASSERT_EQ(S_OK, m_project->Disconnect());
    // The test still holds both transactions, so their status can be read after the disconnect;
    // both must have reached 3.
    for (const IKV_TransactionPtr& transaction : {first, second}) {
        long status = 0;
        ASSERT_EQ(S_OK, transaction->get_Status(&status));
        EXPECT_EQ(3, status);
    }
}

// A window of the test thread that stands for the tray: the registered messages posted to it.
class TrayStandIn {
public:
    // A message-only window is never shown, yet messages can be posted to it. They wait in the
    // queue of the creating thread, so lastMessage has to be called on the same thread.
    TrayStandIn()
        : m_window(CreateWindowExW(0, L"STATIC", L"tray", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
        CKavrel::publishTrayWindow(m_window);
    }
    ~TrayStandIn()
    {
        // The handle is withdrawn before the window goes, so that projects do not post to a
        // destroyed window.
        CKavrel::publishTrayWindow(nullptr);
        DestroyWindow(m_window);
    }
    // The last connection message waiting, or "" when none came.
    std::wstring lastMessage()
    {
        // Registering the same text gives the same number to every caller in the session, so these
        // match the ones the project posts.
        const UINT connected = RegisterWindowMessageW(L"MSG_PROJECT_CONNECTED");
        const UINT disconnected = RegisterWindowMessageW(L"MSG_PROJECT_DISCONNECTED");
        std::wstring last;
        MSG message;
        // Reads the queue empty, so the next call reports just what came after this one; other
        // messages are dropped.
        while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE))
            if (message.message == connected || message.message == disconnected)
                last = message.message == connected ? L"connected" : L"disconnected";
        return last;
    }

private:
    HWND m_window;
};

TEST_F(ConnectTest, TheTrayHearsWhetherAnyProjectIsConnected)
{
    ASSERT_TRUE(m_project);
    IKV_ProjectPtr other;
    ASSERT_EQ(S_OK, m_repository->CreateProject(&other));
    for (const IKV_ProjectPtr& project : {m_project, other}) {
        const IKV_ElectronicComponentPtr pcOfProject = projecttest::componentsOf(project).front();
        IDispatchPtr created;
        ASSERT_EQ(S_OK, project->CreateObject(_bstr_t(L"TestFeature"), &created));
        IKV_ElectronicComponentFeaturePtr(created)->put_Uid(_bstr_t(L"Link"));
        ASSERT_EQ(S_OK, servertest::addFeature(pcOfProject, IKV_ElectronicComponentFeaturePtr(created)));
    }
    TrayStandIn tray;
    ASSERT_EQ(S_OK, m_project->Connect());
    EXPECT_EQ(L"connected", tray.lastMessage());
    ASSERT_EQ(S_OK, other->Connect());
    // The state is shared by the projects: it changes to disconnected with the last of them, not
    // with the first.
    ASSERT_EQ(S_OK, m_project->Disconnect());
    EXPECT_EQ(L"connected", tray.lastMessage()) << "the other project is still connected";
    ASSERT_EQ(S_OK, m_project->Disconnect());
    EXPECT_EQ(L"", tray.lastMessage()) << "no change, no message";
    ASSERT_EQ(S_OK, other->Disconnect());
    EXPECT_EQ(L"disconnected", tray.lastMessage());
}

// A lost link disconnects the project only when it is a link of the current connection that
// still holds its connection: a loss of an earlier connection's link, or of a link its client
// let go, leaves the project connected. Each connect counts a new connection.
TEST_F(ConnectTest, ALostLinkDisconnectsOnlyTheConnectionItBelongsTo)
{
    IDispatchPtr created;
    ASSERT_EQ(S_OK, m_project->CreateObject(_bstr_t(L"TestFeature"), &created));
    IKV_ElectronicComponentFeaturePtr(created)->put_Uid(_bstr_t(L"Link"));
    ASSERT_EQ(S_OK, servertest::addFeature(projecttest::componentsOf(m_project).front(),
                                           IKV_ElectronicComponentFeaturePtr(created)));
    const auto connected = [&] {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(S_OK, m_project->IsConnected(&answer));
        return answer != VARIANT_FALSE;
    };
    // Whether the project is disconnected within the time; the negative answers take all of it.
    const auto disconnectsWithin = [&](std::chrono::milliseconds time) {
        // The disconnect may come after reportLinkClosed has returned, so the state is polled
        // every 10 ms until the time is up.
        const auto end = std::chrono::steady_clock::now() + time;
        while (connected() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !connected();
    };
    // The number is 0 before the first connect and grows by one with each: 1 here, 2 after the
    // reconnect and 3 at the end of the test.
    EXPECT_EQ(0, CKavrel::connectionNumberOf(m_project));
    ASSERT_EQ(S_OK, m_project->Connect());
    const long first = CKavrel::connectionNumberOf(m_project);
    EXPECT_EQ(1, first);
    ASSERT_EQ(S_OK, m_project->Disconnect());
    ASSERT_EQ(S_OK, m_project->Connect());
    const long current = CKavrel::connectionNumberOf(m_project);
    EXPECT_EQ(first + 1, current);

    const auto letGo = std::make_shared<CKavrel::LinkState>();
    // Two reports that must change nothing: the first has the current number but a link that no
    // longer stands, the second a new state but the number of the earlier connection. One wait
    // covers both.
    letGo->standing = false;
    CKavrel::reportLinkClosed(m_project, current, letGo, L"a link its client disconnected");
    CKavrel::reportLinkClosed(m_project, first, std::make_shared<CKavrel::LinkState>(), L"an earlier link");
    EXPECT_FALSE(disconnectsWithin(std::chrono::milliseconds(500)));

    // Current number and standing link together: this report must disconnect. The ten seconds are
    // a limit, since the wait ends as soon as the project is disconnected.
    const auto standing = std::make_shared<CKavrel::LinkState>();
    CKavrel::reportLinkClosed(m_project, current, standing, L"the board closed it");
    EXPECT_TRUE(disconnectsWithin(std::chrono::seconds(10)));
    EXPECT_TRUE(standing->lossReported);
    ASSERT_EQ(S_OK, m_project->Connect());
    EXPECT_EQ(current + 1, CKavrel::connectionNumberOf(m_project));
    // By now the connection is number 3, so the report for number 2 comes too late.
    CKavrel::reportLinkClosed(m_project, current, standing, L"the old link again");
    EXPECT_FALSE(disconnectsWithin(std::chrono::milliseconds(200)));
}

TEST_F(ConnectTest, TwoConnectedProjectsDisposingThemselvesAtOnceBothEnd)
{
    TrayStandIn tray;
    // The overlap of the two threads depends on timing, so it is tried ten times.
    for (int round = 0; round < 10; ++round) {
        IKV_ProjectPtr projects[2];
        std::wstring uids[2];
        for (int index = 0; index < 2; ++index) {
            ASSERT_EQ(S_OK, m_repository->CreateProject(&projects[index]));
            // Read now, as the project is gone when the list is checked.
            uids[index] = projecttest::instanceUidOf(projects[index]);
            IDispatchPtr created;
            ASSERT_EQ(S_OK, projects[index]->CreateObject(_bstr_t(L"TestFeature"), &created));
            IKV_ElectronicComponentFeaturePtr(created)->put_Uid(_bstr_t(L"Link"));
            ASSERT_EQ(S_OK, servertest::addFeature(projecttest::componentsOf(projects[index]).front(),
                                                   IKV_ElectronicComponentFeaturePtr(created)));
            ASSERT_EQ(S_OK, projects[index]->Connect());
        }
        std::atomic<int> ready{0};
        // Both threads wait until the other has arrived, so the two last references are dropped at
        // nearly the same moment. The project is taken by reference, since a copy would keep it
        // alive.
        auto release = [&](IKV_ProjectPtr& project) {
            ++ready;
            while (ready < 2)
                Sleep(0);
            project = nullptr; // disconnects, posts the state and leaves the list
        };
        std::thread first(release, std::ref(projects[0]));
        std::thread second(release, std::ref(projects[1]));
        // Two projects that blocked each other would show here as a join that never returns.
        first.join();
        second.join();
        const std::vector<std::wstring> listed = projecttest::listedUids(m_repository);
        for (const std::wstring& uid : uids)
            EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), uid)) << "round " << round;
    }
}

} // namespace
} // namespace connecttest
