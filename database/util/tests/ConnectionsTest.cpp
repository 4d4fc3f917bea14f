// Components, connectors and buses of a real project of the core server (in this process),
// with bus types of the registered chip database and connector descriptions made with
// "CKavrelDatabase7.MutableDatabaseObject". The project stays disconnected, so bus ids are the
// connectors' "BusId" properties.
#include "KavrelUtil/KavrelUtil.h"

#include "project/CKavrelAppImp.h"

#include <ErrorInfoHook.h>

#include "UtilTestSupport.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

using utiltest::codeOf;
using utiltest::comErrorOf;
using utiltest::text;
using Connectors = std::vector<IKV_ConnectorPtr>;
using Texts = std::vector<std::wstring>;

// The same text as kPcUid in Components.cpp, which is not exported; the two must change together.
constexpr const wchar_t* kPcUid = L"{C66D18F6-1775-4a40-A0F3-21D76C565222}";

// Uses EXPECT because ASSERT works only in functions that return void; a failed creation is
// recorded and gives a null pointer.
IKV_MutableDatabaseObjectPtr newDescription()
{
    IKV_MutableDatabaseObjectPtr description;
    EXPECT_HRESULT_SUCCEEDED(description.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject"));
    return description;
}

// Looks a bus type up by uid in the fixture's chip database; null after a recorded failure.
IKV_DatabaseObjectPtr busType(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr bus;
    EXPECT_TRUE(database);
    if (database)
        EXPECT_HRESULT_SUCCEEDED(database->GetObjectByUid(_bstr_t(uid), &bus));
    return bus;
}

std::wstring uidOf(const IKV_ConnectorPtr& k)
{
    BSTR uid = nullptr;
    return k && SUCCEEDED(IKV_ElectronicComponentFeaturePtr(k)->get_Uid(&uid)) ? text(_bstr_t(uid, false)) : L"<none>";
}

Texts uidsOf(const Connectors& connectors)
{
    Texts uids;
    for (const IKV_ConnectorPtr& k : connectors)
        uids.push_back(uidOf(k));
    return uids;
}

// Gives each test a fresh project and the means to fill it. Connectors are made with explicit bus
// type, role and bus id, and the helpers turn lists into texts so that one comparison checks
// content and order together.
class ProjectBuses : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // `project` without checking it.
        ASSERT_HRESULT_SUCCEEDED(m_com.result());
        ATL::CComObject<CKavrel::CKavrelAppImp>* app = nullptr;
        ASSERT_HRESULT_SUCCEEDED(ATL::CComObject<CKavrel::CKavrelAppImp>::CreateInstance(&app));
        // CreateInstance returns an object with no references yet; this pointer takes the first
        // one and so controls its lifetime.
        const IKV_CKavrelPtr holder(app);
        IKV_ProjectRepositoryPtr repository;
        ASSERT_EQ(S_OK, holder->GetRepository(CKavrel::CKavrelAppImp::kVersion, &repository));
        ASSERT_EQ(S_OK, repository->CreateProject(&project));
    }

    IKV_ElectronicComponentPtr chip(const wchar_t* name)
    {
        const IKV_MutableDatabaseObjectPtr description = newDescription();
        description->SetUid(_bstr_t(name));
        IKV_ElectronicComponentPtr component;
        EXPECT_EQ(S_OK, project->CreateElectronicComponent(IKV_DatabaseObjectPtr(description), &component));
        // The "Name" property is what namesOf prints and what the query tests search for.
        if (component)
            KavrelUtil::SetProperty(IKV_PropertiesPtr(component), L"Name", name);
        return component;
    }
    // A connector plugging into `bus`, added to the component, with its "BusId".
    IKV_ConnectorPtr connector(const IKV_ElectronicComponentPtr& component, const wchar_t* uid, const wchar_t* bus,
                               bool master, const wchar_t* busId = L"", const wchar_t* featureType = L"Connector")
    {
        IDispatchPtr created;
        // A new connector belongs to no project until AddFeature below; before that, reading its
        // bus id raises E_POINTER.
        EXPECT_EQ(S_OK, project->CreateObject(_bstr_t(L"Connector"), &created));
        const IKV_ElectronicComponentFeaturePtr feature(created);
        feature->put_Uid(_bstr_t(uid));
        const IKV_PropertiesPtr properties(feature);
        KavrelUtil::SetProperty(properties, L"ObjectType", L"Connector");
        // GetComponentConnectors filters on this property, so a value such as "Pin" keeps the
        // object out of its results.
        KavrelUtil::SetProperty(properties, L"FeatureType", featureType);
        KavrelUtil::SetProperty(properties, L"Bus", bus);
        KavrelUtil::SetProperty(properties, L"IsMaster", master ? L"true" : L"false");
        // Set even when empty: an empty id means "on no bus", while a missing property makes
        // GetConnectorBusId fail.
        KavrelUtil::SetProperty(properties, L"BusId", busId);
        const ATL::CComQIPtr<IKV_ElectronicComponentAccessor> accessor(component.GetInterfacePtr());
        EXPECT_TRUE(accessor);
        if (accessor)
            EXPECT_EQ(S_OK, accessor->AddFeature(feature));
        return IKV_ConnectorPtr(feature);
    }
    static std::wstring busIdOf(const IKV_ConnectorPtr& k)
    {
        // Reads the property directly, which is where ConnectConnectors and the disconnecting
        // calls write.
        return text(KavrelUtil::GetProperty(IKV_PropertiesPtr(k), L"BusId"));
    }
    static Texts busIdsOf(const Connectors& connectors)
    {
        Texts ids;
        for (const IKV_ConnectorPtr& k : connectors)
            ids.push_back(busIdOf(k));
        return ids;
    }
    static Connectors connectedTo(const IKV_ConnectorPtr& k)
    {
        Connectors connected;
        KavrelUtil::GetConnectedConnectors(k, connected);
        return connected;
    }

    // Must stay declared before `project`: members are destroyed in reverse order, so the project
    // is released before this object goes.
    comsupp::ScopedComInit m_com;
    IKV_ProjectPtr project;
};

std::vector<std::wstring> namesOf(const std::vector<IKV_ElectronicComponentPtr>& components)
{
    std::vector<std::wstring> names;
    for (const IKV_ElectronicComponentPtr& component : components)
        names.push_back(KavrelUtil::IsPcComponent(component)
                            ? L"PC"
                            : text(KavrelUtil::GetProperty(IKV_PropertiesPtr(component), L"Name", L"?")));
    return names;
}

TEST_F(ProjectBuses, ComponentsAreFoundByQueryAndEveryFailureGivesNone)
{
    const IKV_ElectronicComponentPtr first = chip(L"first"), second = chip(L"second");
    // Starts with an entry to show that the search replaces the list's content and does not append
    // to it.
    std::vector<IKV_ElectronicComponentPtr> found{first};
    KavrelUtil::GetAllElectronicComponents(project, found);
    // A new project already has its PC component, which comes before the two chips.
    EXPECT_EQ((Texts{L"PC", L"first", L"second"}), namesOf(found));
    KavrelUtil::GetElectronicComponents(project, {L"Name", L"second"}, found);
    EXPECT_EQ((Texts{L"second"}), namesOf(found));

    // Lists of one and three texts are no (name, value) pairs. CreateProperties throws for them,
    // and GetElectronicComponents turns that into an empty list.
    for (const auto& failing : {std::vector<_bstr_t>{L"Name"}, std::vector<_bstr_t>{L"Name", L"first", L"odd"}}) {
        // Filled again each time, so that an empty result proves the list was cleared.
        found = {first};
        KavrelUtil::GetElectronicComponents(project, failing, found);
        EXPECT_TRUE(found.empty());
    }
    found = {first};
    KavrelUtil::GetAllElectronicComponents(nullptr, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(ProjectBuses, ThePcComponentIsTheOneWithThePcUid)
{
    const IKV_ElectronicComponentPtr pc = KavrelUtil::GetPcComponent(project);
    ASSERT_TRUE(pc);
    EXPECT_TRUE(KavrelUtil::IsPcComponent(pc));
    const IKV_ElectronicComponentPtr other = chip(L"other");
    EXPECT_FALSE(KavrelUtil::IsPcComponent(other));
    EXPECT_FALSE(KavrelUtil::IsPcComponent(nullptr));
    EXPECT_FALSE(KavrelUtil::GetPcComponent(nullptr));

    // The same uid in lower case.
    KavrelUtil::SetProperty(IKV_PropertiesPtr(other), L"UID", L"{c66d18f6-1775-4a40-a0f3-21d76c565222}");
    EXPECT_FALSE(KavrelUtil::IsPcComponent(other)) << "compared case-sensitively";
    KavrelUtil::SetProperty(IKV_PropertiesPtr(other), L"UID", kPcUid);
    // The search now finds two components, and GetPcComponent accepts exactly one.
    EXPECT_FALSE(KavrelUtil::GetPcComponent(project)) << "two PC components";
}

TEST_F(ProjectBuses, AComponentsConnectorsAreItsFeaturesOfTypeConnectorInOrder)
{
    const IKV_ElectronicComponentPtr owner = chip(L"owner");
    connector(owner, L"k2", L"shared", true);
    // Its feature type is "Pin", so the filter leaves it out although it has a bus and is a
    // master.
    connector(owner, L"notConnector", L"shared", true, L"", L"Pin");
    connector(owner, L"k1", L"shared", false);
    Connectors found;
    KavrelUtil::GetComponentConnectors(owner, found);
    // k2 was added before k1, so the expected order is that of adding and not of the names.
    EXPECT_EQ((Texts{L"k2", L"k1"}), uidsOf(found));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(owner.GetInterfacePtr(), KavrelUtil::GetConnectorElectronicComponent(found.front()).GetInterfacePtr());
    // Only k2 is a master; the "Pin" master is not in the list.
    EXPECT_EQ(1, KavrelUtil::GetMasterConnectorsCount(found));
    // Unlike the searches over a project, this call does not turn a failure into an empty list.
    EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] { KavrelUtil::GetComponentConnectors(nullptr, found); })));
}

TEST_F(ProjectBuses, TheBusIdOfADisconnectedProjectIsTheProperty)
{
    const IKV_ConnectorPtr k = connector(chip(L"c"), L"k", L"shared", true, L"bus-1");
    // Sets the connector's own id, which counts only in a connected project; the property still
    // says "bus-1", and that is the answer expected.
    EXPECT_EQ(S_OK, k->put_BusId(_bstr_t(L"unsaved")));
    EXPECT_EQ(L"bus-1", text(KavrelUtil::GetConnectorBusId(k)));

    ASSERT_EQ(S_OK, IKV_PropertiesPtr(k)->RemoveProperty(_bstr_t(L"BusId")));
    // The connector itself reports the missing property, and its code passes through unchanged.
    EXPECT_EQ(static_cast<HRESULT>(0x80045623), codeOf(comErrorOf([&] { KavrelUtil::GetConnectorBusId(k); })));

    IDispatchPtr unowned;
    // Created but not added to a component, so projectOf finds no project.
    ASSERT_EQ(S_OK, project->CreateObject(_bstr_t(L"Connector"), &unowned));
    EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] { KavrelUtil::GetConnectorBusId(IKV_ConnectorPtr(unowned)); })))
        << "in no project";
    EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] { KavrelUtil::GetConnectorBusId(nullptr); })));
}

TEST_F(ProjectBuses, ConnectedConnectorsAreThoseOnTheSameBusAcrossComponents)
{
    const IKV_ElectronicComponentPtr one = chip(L"one"), two = chip(L"two");
    const IKV_ConnectorPtr a = connector(one, L"a", L"shared", true, L"x");
    connector(one, L"b", L"shared", false, L"y");
    connector(two, L"c", L"shared", false, L"x");
    const IKV_ConnectorPtr loose = connector(two, L"d", L"shared", false);
    // a is in its own result; b is left out although it sits on the same component, since its id
    // is "y".
    EXPECT_EQ((Texts{L"a", L"c"}), uidsOf(connectedTo(a)));
    // Starts with an entry, which must be gone although the function returns early for an empty
    // id.
    Connectors out{a};
    KavrelUtil::GetConnectedConnectors(loose, out);
    EXPECT_TRUE(out.empty()) << "on no bus";
}

TEST(BusLimits, AreReadFromTheBusDescription)
{
    comsupp::ScopedComInit com;
    // One description's texts and the limits that must be read from them.
    struct Case {
        const wchar_t* masters;
        const wchar_t* slaves;
        const wchar_t* behavesLikeSlave; // null: no such property
        unsigned int masterCount, slaveCount;
        bool masterBehavesLikeSlave;
    };
    // Besides plain numbers the rows cover the word "many" in either place, wrong case ("Many",
    // "True"), a negative number, a word, an empty text and the largest unsigned 32-bit value.
    // Whatever is neither "many" nor such a number counts as 0, and a flag other than "true" is
    // false.
    const Case cases[] = {
        {L"1", L"many", nullptr, 1, 0x7FFF, false},
        {L"many", L"3", L"true", 0x7FFF, 3, true},
        {L"Many", L"-1", L"True", 0, 0, false},
        {L"two", L"", L"false", 0, 0, false},
        {L"0", L"4294967295", L"", 0, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        const IKV_MutableDatabaseObjectPtr bus = newDescription();
        if (c.masters)
            bus->SetProperty(_bstr_t(L"MasterCount"), _bstr_t(c.masters));
        if (c.slaves)
            bus->SetProperty(_bstr_t(L"SlaveCount"), _bstr_t(c.slaves));
        // Left unset for a null entry, which takes the path where the constructor keeps its
        // default "false".
        if (c.behavesLikeSlave)
            bus->SetProperty(_bstr_t(L"MasterBehavesLikeSlave"), _bstr_t(c.behavesLikeSlave));
        KavrelUtil::BusProperties limits(IKV_DatabaseObjectPtr(bus.GetInterfacePtr()));
        const std::wstring label = std::wstring(c.masters ? c.masters : L"-") + L"/" + (c.slaves ? c.slaves : L"-");
        // `many` is the same for every bus type, whatever its texts say.
        EXPECT_EQ(0x7FFF, limits.many) << label;
        EXPECT_EQ(c.masterCount, limits.masterCount) << label;
        EXPECT_EQ(c.slaveCount, limits.slaveCount) << label;
        EXPECT_EQ(c.masterBehavesLikeSlave, limits.masterBehavesLikeSlave) << label;
    }
    EXPECT_EQ(E_POINTER, codeOf(comErrorOf([] { KavrelUtil::BusProperties none(nullptr); })));
    const KavrelUtil::BusProperties shared(busType(L"shared"));
    EXPECT_EQ(1u, shared.masterCount);
    EXPECT_EQ(0x7FFFu, shared.slaveCount);
    EXPECT_FALSE(shared.masterBehavesLikeSlave) << "the database answers \"\" for a missing property";
    // Begins as 2 masters, 2 slaves and true, so all three values must change for the assignment
    // to show.
    KavrelUtil::BusProperties copy(busType(L"multiMaster"));
    copy = shared;
    EXPECT_EQ((std::vector<unsigned>{1, 0x7FFF, 0}),
              (std::vector<unsigned>{copy.masterCount, copy.slaveCount, copy.masterBehavesLikeSlave}));
    // Unlike a description of the database, this object fails for a property it lacks.
    const IKV_DatabaseObjectPtr empty(newDescription().GetInterfacePtr());
    // MasterCount is read without asking whether it exists, so the object's own failure leaves the
    // constructor.
    EXPECT_EQ(static_cast<HRESULT>(0x80045623), codeOf(comErrorOf([&] { KavrelUtil::BusProperties limits(empty); })));
}

TEST_F(ProjectBuses, AConnectionMustKeepWithinTheBusLimits)
{
    const IKV_ElectronicComponentPtr one = chip(L"one"), two = chip(L"two");
    const IKV_ConnectorPtr master = connector(one, L"m", L"oneToOne", true);
    const IKV_ConnectorPtr slave = connector(two, L"s", L"oneToOne", false);
    const IKV_ConnectorPtr thirdSlave = connector(two, L"t", L"oneToOne", false);
    const IKV_ConnectorPtr otherMaster = connector(two, L"o", L"oneToOne", true);
    const IKV_ConnectorPtr otherType = connector(two, L"x", L"shared", false);

    // Neither is on a bus yet, so n = 0: 0 + 1 is within 1 + 1, and the single slave is within 1.
    EXPECT_TRUE(KavrelUtil::IsConnectable(master, slave));
    EXPECT_FALSE(KavrelUtil::IsConnectable(slave, master)) << "a must be a master";
    EXPECT_FALSE(KavrelUtil::IsConnectable(slave, thirdSlave));
    EXPECT_FALSE(KavrelUtil::IsConnectable(master, otherMaster)) << "masters do not behave like slaves";
    EXPECT_FALSE(KavrelUtil::IsConnectable(master, otherType)) << "another bus type";
    // The null b is met inside answerOf's try, which makes it a plain false.
    EXPECT_FALSE(KavrelUtil::IsConnectable(master, nullptr));
    EXPECT_FALSE(KavrelUtil::IsConnectable(nullptr, slave));

    KavrelUtil::ConnectConnectors(master, slave);
    // Master and slave are now both on the bus, so n = 2, and 2 + 1 exceeds the limit of 2.
    EXPECT_FALSE(KavrelUtil::IsConnectable(master, thirdSlave)) << "3 connectors on a bus of 1 + 1";

    const IKV_ConnectorPtr unknownType = connector(one, L"u", L"noSuchBus", true);
    // Both name the same bus type, so the first comparison passes; the refusal comes from the
    // lookup of a bus the database does not have.
    EXPECT_FALSE(KavrelUtil::IsConnectable(unknownType, connector(two, L"v", L"noSuchBus", false)));
}

TEST_F(ProjectBuses, MastersThatBehaveLikeSlavesStillCountAsMasters)
{
    const IKV_ElectronicComponentPtr one = chip(L"one"), two = chip(L"two");
    const IKV_ConnectorPtr a = connector(one, L"a", L"multiMaster", true);
    const IKV_ConnectorPtr b = connector(two, L"b", L"multiMaster", true);
    const IKV_ConnectorPtr c = connector(two, L"c", L"multiMaster", true);
    const IKV_ConnectorPtr s = connector(two, L"s", L"multiMaster", false);
    // "multiMaster" sets MasterBehavesLikeSlave, which lets a second master join where "oneToOne"
    // refuses it.
    EXPECT_TRUE(KavrelUtil::IsConnectable(a, b));
    KavrelUtil::ConnectConnectors(a, b);
    // Three connectors fit the total of 2 + 2, so it is the masters' own limit that refuses: 2 on
    // the bus plus c make 3.
    EXPECT_FALSE(KavrelUtil::IsConnectable(a, c)) << "a third master on a bus of 2 masters";
    // With s the bus has 2 masters and 1 slave, within both limits.
    EXPECT_TRUE(KavrelUtil::IsConnectable(a, s));
}

TEST_F(ProjectBuses, ADescribedConnectorCountsTheBusOnlyWhenAsked)
{
    const IKV_ElectronicComponentPtr one = chip(L"one"), two = chip(L"two");
    const IKV_ConnectorPtr master = connector(one, L"m", L"oneToOne", true);
    KavrelUtil::ConnectConnectors(master, connector(two, L"s", L"oneToOne", false));

    const IKV_MutableDatabaseObjectPtr description = newDescription();
    // The description gets its bus as a reference, from which GetConnectorBusUID reads the uid.
    description->SetReference(_bstr_t(L"Bus"), busType(L"oneToOne"));
    const IKV_DatabaseObjectPtr described(description.GetInterfacePtr());
    EXPECT_EQ(L"oneToOne", text(KavrelUtil::GetConnectorBusUID(described)));
    EXPECT_FALSE(KavrelUtil::IsConnectorMaster(described)) << "no \"IsMaster\"";
    // The same question twice with different answers: counted, the bus holds m and s and 3 > 2
    // refuses; not counted, n is 0 and one slave fits.
    EXPECT_FALSE(KavrelUtil::IsConnectableToDbObj(master, described, true));
    EXPECT_TRUE(KavrelUtil::IsConnectableToDbObj(master, described, false));

    description->SetProperty(_bstr_t(L"IsMaster"), _bstr_t(L"true"));
    EXPECT_TRUE(KavrelUtil::IsConnectorMaster(described));
    // Refused even though the bus is not counted, because "oneToOne" masters do not behave like
    // slaves.
    EXPECT_FALSE(KavrelUtil::IsConnectableToDbObj(master, described, false)) << "a master on a 1 + 1 bus";

    const IKV_MutableDatabaseObjectPtr unbound = newDescription();
    // Without the reference there is no bus uid that could equal the master's "oneToOne".
    EXPECT_FALSE(KavrelUtil::IsConnectableToDbObj(master, IKV_DatabaseObjectPtr(unbound.GetInterfacePtr()), false))
        << "no reference \"Bus\"";
    EXPECT_FALSE(KavrelUtil::IsConnectableToDbObj(master, nullptr, false));
}

// Accepts the braced form of 38 characters with upper-case hexadecimal digits; lower case is
// refused.
bool isGuidText(const std::wstring& id)
{
    if (id.size() != 38 || id.front() != L'{' || id.back() != L'}')
        return false;
    for (std::size_t i = 1; i < 37; ++i) {
        // Positions count the opening brace as 0, so the dashes after groups of 8, 4, 4 and 4
        // digits fall on 9, 14, 19 and 24.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? id[i] != L'-' : !(std::iswdigit(id[i]) || (id[i] >= L'A' && id[i] <= L'F')))
            return false;
    }
    return true;
}

TEST_F(ProjectBuses, ConnectingJoinsABusOrMakesANewOne)
{
    const IKV_ElectronicComponentPtr one = chip(L"one"), two = chip(L"two");
    const IKV_ConnectorPtr a = connector(one, L"a", L"shared", true);
    const IKV_ConnectorPtr b = connector(two, L"b", L"shared", false);
    const IKV_ConnectorPtr c = connector(two, L"c", L"shared", false);
    // Neither has an id, so a new one is made and given to both.
    KavrelUtil::ConnectConnectors(a, b);
    const std::wstring id = busIdOf(a);
    EXPECT_TRUE(isGuidText(id)) << id;
    EXPECT_EQ(id, busIdOf(b));
    // c is the first argument but has no id, so b's is used and a and b keep theirs.
    KavrelUtil::ConnectConnectors(c, b);
    EXPECT_EQ((Texts{id, id, id}), busIdsOf({a, b, c})) << "c joins b's bus";

    const IKV_ConnectorPtr d = connector(one, L"d", L"shared", true, L"other");
    const IKV_ConnectorPtr e = connector(one, L"e", L"shared", false, L"other");
    // Both have ids now. The first argument's wins: c takes "other", while a and b stay together
    // on the old bus.
    KavrelUtil::ConnectConnectors(d, c);
    EXPECT_EQ((Texts{id, id, L"other", L"other", L"other"}), busIdsOf({a, b, c, d, e}))
        << "c moves to d's bus, the rest of its old bus stays";
}

TEST_F(ProjectBuses, DisconnectingDissolvesABusOfFewerThanFour)
{
    const IKV_ElectronicComponentPtr one = chip(L"one"), two = chip(L"two");
    const Connectors four{connector(one, L"a", L"shared", true, L"four"), connector(two, L"b", L"shared", false, L"four"),
                          connector(two, L"c", L"shared", false, L"four"), connector(two, L"d", L"shared", false, L"four")};
    // A bus of four is above the limit for dissolving, so only the two named connectors leave, and
    // b and d remain a pair.
    KavrelUtil::DisconnectConnectors(four[0], four[2]);
    EXPECT_EQ((Texts{L"", L"four", L"", L"four"}), busIdsOf(four));

    const Connectors three{connector(one, L"e", L"shared", true, L"three"),
                           connector(two, L"f", L"shared", false, L"three"),
                           connector(two, L"g", L"shared", false, L"three")};
    // Only g would remain on this bus, so it is cleared as well, although it was not named.
    KavrelUtil::DisconnectConnectors(three[0], three[1]);
    EXPECT_EQ((Texts{L"", L"", L""}), busIdsOf(three));

    const IKV_ConnectorPtr loose1 = connector(one, L"h", L"shared", true), loose2 = connector(two, L"i", L"shared", false);
    // Their empty ids are equal, so the call does not throw; it finds no connected connectors and
    // writes nothing.
    KavrelUtil::DisconnectConnectors(loose1, loose2);
    EXPECT_EQ((Texts{L"", L"four", L"", L"four"}), busIdsOf(four)) << "two connectors on no bus change nothing";

    try {
        // "four" against an empty id: the ids are compared before anything is written, which the
        // last check of this test confirms.
        KavrelUtil::DisconnectConnectors(four[1], loose1);
        FAIL() << "connectors of different buses";
    } catch (const KavrelUtil::KavrelUtilError& error) {
        const std::wstring message = text(error.message());
        // The text starts with the fixed line of KavrelUtilError; what follows the first line
        // break is the detail.
        EXPECT_EQ(L"Invalid parameter.", message.substr(message.find(L'\n') + 1));
    }
    EXPECT_EQ(L"four", busIdOf(four[1]));
}

TEST_F(ProjectBuses, DisconnectingAComponentTakesEachOfItsConnectorsOffItsBus)
{
    const IKV_ElectronicComponentPtr one = chip(L"one"), two = chip(L"two"), three = chip(L"three");
    const IKV_ConnectorPtr pair = connector(one, L"p", L"shared", true, L"pair");
    const IKV_ConnectorPtr partner = connector(two, L"q", L"shared", false, L"pair");
    const IKV_ConnectorPtr onTriple = connector(one, L"t", L"shared", true, L"triple");
    const Connectors rest{connector(two, L"u", L"shared", false, L"triple"),
                          connector(three, L"v", L"shared", false, L"triple")};
    // Component "one" has a connector on each of the two buses. The pair falls below three
    // members, so partner is cleared with it; the triple loses only onTriple.
    KavrelUtil::DisconnectComponent(one);
    EXPECT_EQ((Texts{L"", L"", L""}), busIdsOf({pair, partner, onTriple}));
    // u and v stay connected to each other, whereas DisconnectConnectors would dissolve a bus of
    // three altogether.
    EXPECT_EQ((Texts{L"triple", L"triple"}), busIdsOf(rest));
    // The failure comes from GetComponentConnectors, before any bus id is touched.
    EXPECT_EQ(E_POINTER, codeOf(comErrorOf([] { KavrelUtil::DisconnectComponent(nullptr); })));
}

} // namespace
