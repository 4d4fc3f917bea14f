// The application object, the repository and the project in this process: the version check,
// a new project's PC component and instance uid, the end of life and "KeepAlive", the component
// list and its searches, the locking of components and transactions by the connected state, and
// the project's transaction manager with a callback.
#include "ProjectTestSupport.h"

#include "objects/ObjectsTestSupport.h"
#include "objects/ServerObjectFakes.h"
#include "project/CKavrelAppImp.h"
#include "project/ProjectImp.h"
#include "transactions/RecordingCallback.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace projecttest {
namespace {

using servertest::failureOf;
using servertest::ObjectsTest;
using servertest::propertyOf;

// Fetches a fresh list on each call and compares the uid exactly, including case.
bool listed(const IKV_ProjectRepositoryPtr& repository, const std::wstring& uid)
{
    const std::vector<std::wstring> uids = listedUids(repository);
    return std::find(uids.begin(), uids.end(), uid) != uids.end();
}

// Reaches behind the interface for members that COM does not offer. The downcast holds only
// because the project was created in this process; a proxy from the server process is no
// ProjectImp. The temporary pointer gives its reference back on return, so the result is valid
// only while the caller keeps the project.
CKavrel::ProjectImp& implementationOf(const IKV_ProjectPtr& project)
{
    return *static_cast<CKavrel::ProjectImp*>(static_cast<IKV_Project2*>(IKV_Project2Ptr(project).GetInterfacePtr()));
}

class ApplicationTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ATL::CComObject<CKavrel::CKavrelAppImp>* app = nullptr;
        ASSERT_EQ(S_OK, ATL::CComObject<CKavrel::CKavrelAppImp>::CreateInstance(&app));
        // CreateInstance hands out the object with a reference count of zero. This assignment
        // takes the first reference, and releasing m_app later destroys the object.
        m_app = app;
    }
    IKV_CKavrelPtr m_app;
};

TEST_F(ApplicationTest, ServesTheVersionsFrom6_3To7_4)
{
    LONG version = 0;
    ASSERT_EQ(S_OK, m_app->get_Version(&version));
    EXPECT_EQ(0x07040000, version);

    struct Case {
        LONG required;
        bool served;
    };
    // The two ends of the served range, then their direct neighbours outside it: 0x0602FFFF is
    // 0x06030000 less one, and 0x07040001 is 0x07040000 plus one.
    for (const Case& c : {Case{0x06030000, true}, Case{0x07040000, true}, Case{0x0602FFFF, false},
                          Case{0x07040001, false}, Case{-1, false}}) {
        IKV_ProjectRepositoryPtr repository;
        const HRESULT hr = m_app->GetRepository(c.required, &repository);
        if (c.served) {
            EXPECT_EQ(S_OK, hr) << std::hex << c.required;
            EXPECT_TRUE(repository) << std::hex << c.required;
        } else {
            const servertest::Failure failure = failureOf(hr);
            EXPECT_EQ(static_cast<HRESULT>(0x80045F5C), failure.code) << std::hex << c.required;
            EXPECT_EQ(L"Incompatible version", failure.description) << std::hex << c.required;
            EXPECT_EQ(CLSID_CKavrelApp, failure.guid);
        }
    }
}

TEST_F(ApplicationTest, ANullOutPointerIsRefusedFirst)
{
    // The version -1 would be refused on its own account, yet the answer is "Null argument" and
    // not "Incompatible version". So the pointer check has to stay ahead of the version check.
    for (LONG version : {0x07040000L, -1L}) {
        const servertest::Failure failure = failureOf(m_app->GetRepository(version, nullptr));
        EXPECT_EQ(E_INVALIDARG, failure.code);
        EXPECT_EQ(L"Null argument", failure.description);
    }
    EXPECT_EQ(L"Null argument", failureOf(m_app->get_Version(nullptr)).description);
}

class ProjectTest : public ObjectsTest {
protected:
    IKV_ProjectPtr createProject()
    {
        IKV_ProjectPtr project;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. After a failure the caller gets a null pointer.
        EXPECT_EQ(S_OK, m_repository->CreateProject(&project));
        return project;
    }

    // A new repository object for each test, but the project list behind it is shared with other
    // repository objects in this process.
    IKV_ProjectRepositoryPtr m_repository = localRepository();
};

TEST_F(ProjectTest, ANewProjectHasThePcComponentAndAGuidInstanceUid)
{
    const IKV_ProjectPtr first = createProject();
    const IKV_ProjectPtr second = createProject();
    const std::vector<IKV_ElectronicComponentPtr> components = componentsOf(first);
    ASSERT_EQ(1u, components.size());
    const IKV_PropertiesPtr pc(components[0]);
    EXPECT_EQ(L"{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}", propertyOf(pc, L"DBObjectUID"));
    EXPECT_EQ(L"{C66D18F6-1775-4a40-A0F3-21D76C565222}", propertyOf(pc, L"UID"));
    EXPECT_EQ(L"PC", propertyOf(pc, L"Name"));
    // Compares addresses: the listed component and the one the project keeps as its PC component
    // must be one object, not two with equal properties.
    EXPECT_EQ(components[0].GetInterfacePtr(), implementationOf(first).pcComponent().GetInterfacePtr());

    const std::wstring uid = instanceUidOf(first);
    ASSERT_EQ(38u, uid.size()) << uid;
    EXPECT_EQ(L'{', uid.front());
    // The brace is at index 0 and eight hex digits fill 1 to 8, so the first hyphen is at 9.
    EXPECT_EQ(L'-', uid[9]);
    EXPECT_EQ(L'}', uid.back());
    EXPECT_NE(uid, instanceUidOf(second));

    // Starts with the opposite value, so that a call that returns S_OK without writing its result
    // is noticed.
    VARIANT_BOOL connected = VARIANT_TRUE;
    EXPECT_EQ(S_OK, first->IsConnected(&connected));
    EXPECT_EQ(VARIANT_FALSE, connected);
}

TEST_F(ProjectTest, InstanceUidIsEmptyOnceTheClientRemovedIt)
{
    const IKV_ProjectPtr project = createProject();
    // The instance uid is kept as an ordinary property that a client can remove. Code that reads
    // it has to cope with an empty one.
    ASSERT_EQ(S_OK, IKV_PropertiesPtr(project)->RemoveProperty(_bstr_t(L"Project instance uid")));
    EXPECT_EQ(L"", instanceUidOf(project));
}

TEST_F(ProjectTest, AReleasedProjectLeavesTheListUnlessKeepAliveIsExactlyTrue)
{
    struct Case {
        const wchar_t* keepAlive; // null: not set
        bool stays;
    };
    // "True" counts like no value at all: the comparison is case-sensitive, and only "true" keeps
    // the project.
    for (const Case& c : {Case{nullptr, false}, Case{L"True", false}, Case{L"true", true}}) {
        IKV_ProjectPtr project = createProject();
        const std::wstring uid = instanceUidOf(project);
        if (c.keepAlive)
            ASSERT_EQ(S_OK, IKV_PropertiesPtr(project)->SetProperty(_bstr_t(L"KeepAlive"), _bstr_t(c.keepAlive)));
        ASSERT_TRUE(listed(m_repository, uid));
        // Held past the release of the project so that its link can be asked for afterwards. The
        // component does not keep its project alive, or the first two cases would stay listed.
        IKV_ElectronicComponentPtr pc = componentsOf(project).front();
        // Gives up the test's last pointer to the project. The list alone does not hold a project;
        // without "true" it ends during this statement, so no polling is needed as it is across
        // processes.
        project = nullptr;
        EXPECT_EQ(c.stays, listed(m_repository, uid)) << (c.keepAlive ? c.keepAlive : L"(none)");
        IKV_ProjectPtr link;
        ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(pc)->get_Project(&link));
        // get_Project succeeds in both cases; a disposed component answers S_OK with a null
        // project. Callers must test the pointer and not only the result code.
        EXPECT_EQ(c.stays, link != nullptr) << "the PC component of a disposed project is disposed";
    }
}

TEST_F(ProjectTest, GetProjectFindsTheExactUidOnly)
{
    const IKV_ProjectPtr project = createProject();
    const std::wstring uid = instanceUidOf(project);
    IKV_ProjectPtr found;
    ASSERT_EQ(S_OK, m_repository->GetProject(_bstr_t(uid.c_str()), &found));
    EXPECT_EQ(project.GetInterfacePtr(), found.GetInterfacePtr());

    std::wstring lower = uid;
    // Changes only the letters, for example {5B27 to {5b27. It is the same GUID by value but
    // another text, and the lookup compares text.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
    IKV_ProjectPtr none;
    const servertest::Failure failure = failureOf(m_repository->GetProject(_bstr_t(lower.c_str()), &none));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F68), failure.code);
    // The detail follows the message with no separator. The find command of the test client checks
    // for this same text, so a change of wording has to be made there too.
    EXPECT_EQ(L"Project not foundGetProject(" + lower + L")", failure.description);
    EXPECT_EQ(CLSID_ProjectRepository, failure.guid);
    // The two methods answer a null out pointer differently: E_INVALIDARG from GetProject and
    // E_POINTER from CreateProject.
    EXPECT_EQ(E_INVALIDARG, m_repository->GetProject(_bstr_t(uid.c_str()), nullptr));
    EXPECT_EQ(E_POINTER, m_repository->CreateProject(nullptr));
}

TEST_F(ProjectTest, TwoRepositoriesListTheSameProjects)
{
    const IKV_ProjectPtr project = createProject();
    const IKV_ProjectRepositoryPtr other = localRepository();
    EXPECT_NE(m_repository.GetInterfacePtr(), other.GetInterfacePtr());
    // Compares whole vectors, so both repositories must agree on the order as well as on the uids.
    EXPECT_EQ(listedUids(m_repository), listedUids(other));
    EXPECT_TRUE(listed(other, instanceUidOf(project)));
}

TEST_F(ProjectTest, SearchesOverTheComponents)
{
    const IKV_ProjectPtr project = createProject();
    const IKV_ElectronicComponentPtr pc = componentsOf(project).front();

    IKV_ElectronicComponentPtr found;
    ASSERT_EQ(S_OK, project->FindElectronicComponent(nullptr, &found));
    EXPECT_EQ(pc.GetInterfacePtr(), found.GetInterfacePtr()) << "an empty filter scores 1";
    const servertest::TextArray nothing{L"Name", L"NoSuchChip"};
    ASSERT_EQ(S_OK, project->FindElectronicComponent(nothing.get(), &found));
    // Finding nothing is a success with a null result, not an error. The pointer's address
    // operator released the earlier result before the call, so the PC component cannot linger
    // here.
    EXPECT_FALSE(found) << "no component scores above 0";
    SAFEARRAY* components = nullptr;
    ASSERT_EQ(S_OK, project->FindElectronicComponents(nothing.get(), &components));
    EXPECT_TRUE(servertest::takeObjects(components).empty());
    SAFEARRAY* features = nullptr;
    ASSERT_EQ(S_OK, project->FindFeatures(nullptr, &features));
    EXPECT_TRUE(servertest::takeObjects(features).empty()) << "the PC component has no features yet";
    // Has two dimensions and no elements. The search refuses it with E_INVALIDARG and the caller
    // still owns it, hence the destroy call below.
    SAFEARRAY* twoDimensions = SafeArrayCreate(VT_VARIANT, 2, std::array<SAFEARRAYBOUND, 2>{}.data());
    EXPECT_EQ(E_INVALIDARG, project->FindElectronicComponent(twoDimensions, &found));
    SafeArrayDestroy(twoDimensions);

    BSTR id = nullptr;
    ASSERT_EQ(S_OK, pc->get_InstanceId(&id));
    // The false makes the wrapper take over the BSTR without copying it, so it is freed here
    // exactly once.
    const _bstr_t instanceId(id, false);
    ASSERT_EQ(S_OK, project->GetElectronicComponent(instanceId, &found));
    EXPECT_EQ(pc.GetInterfacePtr(), found.GetInterfacePtr());
    std::wstring lower(static_cast<const wchar_t*>(instanceId));
    std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
    // Unlike the searches above, a lookup by instance id that matches nothing is an error. The id
    // is compared with its case, as the project uid is.
    const servertest::Failure failure = failureOf(project->GetElectronicComponent(_bstr_t(lower.c_str()), &found));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F62), failure.code);
    EXPECT_EQ(L"Electronic component not foundGetElectronicComponent(" + lower + L")", failure.description);
    EXPECT_EQ(CLSID_Project, failure.guid);
}

TEST_F(ProjectTest, RemovingAComponentOfAnotherProjectLeavesItWhole)
{
    const IKV_ProjectPtr first = createProject();
    const IKV_ProjectPtr second = createProject();
    const IKV_ElectronicComponentPtr firstPc = componentsOf(first).front();

    // Removing a foreign component reports S_OK although nothing is removed. The checks that
    // follow show that neither list changed and that the component was not disposed on the way.
    ASSERT_EQ(S_OK, second->RemoveElectronicComponent(firstPc));
    EXPECT_EQ(1u, componentsOf(second).size());
    EXPECT_EQ(1u, componentsOf(first).size());
    IKV_ProjectPtr link;
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(firstPc)->get_Project(&link));
    EXPECT_EQ(first.GetInterfacePtr(), link.GetInterfacePtr()) << "still bound to its own project";
    link = nullptr;

    // The same call on the owning project takes the component off the list and cuts its link. The
    // PC component gets no special protection from removal.
    ASSERT_EQ(S_OK, first->RemoveElectronicComponent(firstPc));
    EXPECT_TRUE(componentsOf(first).empty());
    ASSERT_EQ(S_OK, IKV_ProjectObjectPtr(firstPc)->get_Project(&link));
    EXPECT_FALSE(link) << "its own project disposes it";

    const servertest::Failure failure = failureOf(first->RemoveElectronicComponent(nullptr));
    EXPECT_EQ(E_INVALIDARG, failure.code);
    EXPECT_EQ(L"The electronic component passed as parameter is null", failure.description);
}

TEST_F(ProjectTest, ComponentsChangeOnlyWhileDisconnectedAndTransactionsOnlyWhileConnected)
{
    const IKV_ProjectPtr project = createProject();
    const ATL::CComQIPtr<IKV_TransactionManager2> manager(project.GetInterfacePtr());
    IKV_TransactionPtr transaction;
    servertest::Failure failure = failureOf(manager->CreateTransaction(1000, &transaction));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F39), failure.code);
    EXPECT_EQ(L"The project is not connected", failure.description);
    EXPECT_EQ(CLSID_Project, failure.guid);
    // The project is still disconnected here, yet the null pointer is what gets reported, so that
    // check comes before the one for the connected state.
    EXPECT_EQ(L"The passed parameter is null", failureOf(manager->CreateTransaction(1000, nullptr)).description);

    // Sets the state directly on the implementation, so no database or device has to be connected
    // for the test.
    implementationOf(project).changeConnectedState(true);
    const IKV_DatabaseObjectPtr chip = servertest::FakeDatabaseObject::create({}, {});
    IKV_ElectronicComponentPtr component;
    failure = failureOf(project->CreateElectronicComponent(chip, &component));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F38), failure.code);
    EXPECT_EQ(L"The project is connected", failure.description);
    // Uses the project's own component, so the connected state is the only reason for a refusal,
    // and the count below must remain 1.
    EXPECT_EQ(static_cast<HRESULT>(0x80045F38),
              project->RemoveElectronicComponent(componentsOf(project).front()));
    EXPECT_EQ(1u, componentsOf(project).size());
    VARIANT_BOOL connected = VARIANT_FALSE;
    EXPECT_EQ(S_OK, project->IsConnected(&connected));
    EXPECT_EQ(VARIANT_TRUE, connected);
    EXPECT_EQ(S_OK, manager->CreateTransaction(1000, &transaction));
    // Closed while the project is still connected, before the state is put back.
    transaction->Close();
    implementationOf(project).changeConnectedState(false);
}

TEST_F(ProjectTest, TheManagerAnnouncesEveryChangeToItsCallbacks)
{
    const IKV_ProjectPtr project = createProject();
    implementationOf(project).changeConnectedState(true);
    const ATL::CComQIPtr<IKV_TransactionManager2> manager(project.GetInterfacePtr());
    const ATL::CComPtr<txtest::RecordingCallback> callback = txtest::RecordingCallback::create();
    ASSERT_EQ(S_OK, manager->AddTransactionCallback(callback));
    // The duplicate is accepted with S_OK but not stored twice. If it were, the nested transaction
    // would be counted twice when it opens and the final count of 1 would fail.
    ASSERT_EQ(S_OK, manager->AddTransactionCallback(callback)) << "a second registration changes nothing";

    IKV_TransactionPtr transaction, group, made;
    ASSERT_EQ(S_OK, manager->CreateTransaction(60000, &transaction));
    ASSERT_EQ(S_OK, manager->CreateTransactionGroup(60000, &group));
    ASSERT_EQ(S_OK, group->CreateNestedTransaction(1.0, &made));
    SAFEARRAY* open = nullptr;
    ASSERT_EQ(S_OK, manager->GetTransactions(&open));
    // Three transactions are open, but the list holds only the plain one and the group. The nested
    // one is reached through its group.
    EXPECT_EQ(2u, servertest::takeObjects(open).size()) << "the group's transaction is not listed";

    // The nested transaction is announced too, although it is not listed. The callback is waited
    // for, as it need not have run by the time the creating call returns.
    for (IKV_Transaction* opened : {transaction.GetInterfacePtr(), group.GetInterfacePtr(), made.GetInterfacePtr()})
        EXPECT_TRUE(callback->waitFor(txtest::transactionId(opened), 1, 10000));
    ASSERT_EQ(S_OK, transaction->Close());
    // The count per transaction is cumulative: 1 for the opening and 2 once the close has been
    // announced.
    EXPECT_TRUE(callback->waitFor(txtest::transactionId(transaction), 2, 10000)) << "its close";
    ASSERT_EQ(S_OK, manager->GetTransactions(&open));
    EXPECT_EQ(1u, servertest::takeObjects(open).size());

    // Must come before the two closes, which would otherwise be announced and raise the counts.
    ASSERT_EQ(S_OK, manager->RemoveTransactionCallback(callback));
    made->Close();
    group->Close();
    // An event that must not happen cannot be waited for, so a fixed pause gives a stray
    // announcement time to arrive. The count of 1 that remains is from the opening.
    Sleep(300);
    EXPECT_EQ(1u, callback->countFor(txtest::transactionId(made))) << "a removed callback hears nothing more";
    implementationOf(project).changeConnectedState(false);
}

TEST_F(ProjectTest, TwoProjectsDisposingThemselvesAtOnceBothEnd)
{
    // Repeated because the overlap of the two releases depends on thread timing and one round
    // might miss it.
    for (int round = 0; round < 20; ++round) {
        IKV_ProjectPtr first = createProject();
        IKV_ProjectPtr second = createProject();
        // Read in advance, since the projects are gone when the list is checked.
        const std::wstring uids[] = {instanceUidOf(first), instanceUidOf(second)};
        std::atomic<int> ready{0};
        // The test's multithreaded apartment holds the worker threads as well.
        auto release = [&](IKV_ProjectPtr& project) {
            ++ready;
            // Holds each thread until the counter reaches 2, so that both releases start as close
            // together as possible. Sleep(0) yields the processor while spinning.
            while (ready < 2)
                Sleep(0);
            // Clears the test's own pointer, which was passed by reference, so the last release
            // and the disposal run on the worker thread. With a copy, the project would survive
            // until the end of the round.
            project = nullptr;
        };
        std::thread a(release, std::ref(first));
        std::thread b(release, std::ref(second));
        // Both threads must have finished before the list is read; joining also keeps the captured
        // counter and pointers alive for as long as the threads use them.
        a.join();
        b.join();
        for (const std::wstring& uid : uids)
            EXPECT_FALSE(listed(m_repository, uid)) << "round " << round;
    }
}

} // namespace
} // namespace projecttest
