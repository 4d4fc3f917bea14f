// Chains of fake features built on the three resource templates: one transaction at a time owns
// the holding links, a second one waits at the first link that the first one holds.
#include "TransactionTestSupport.h"

#include "resources/ChainableMessengerImp.h"
#include "resources/ResourceTemplates.h"

#include <atomic>
#include <future>
#include <thread>

namespace txtest {
namespace {

using CKavrel::ActiveResourceImp;
using CKavrel::ChainableMessengerImp;
using CKavrel::HolderResourceImp;
using CKavrel::PassThroughResourceImp;

// The messenger operations of the fake links: nothing moves through them.
class ATL_NO_VTABLE IdleMessenger : public ATL::IDispatchImpl<IKV_Messenger, &IID_IKV_Messenger, &LIBID_CKavrel7> {
public:
    STDMETHODIMP SendMessage(IKV_Transaction*, long, SAFEARRAY*) override { return S_OK; }
    STDMETHODIMP ReceiveMessage(IKV_Transaction*, long, SAFEARRAY** message) override
    {
        *message = nullptr;
        return S_OK;
    }
    // The comma expression stores the size and then yields S_OK as the result.
    STDMETHODIMP MaxSendSize(long* size) override { return (*size = 0), S_OK; }
    STDMETHODIMP MaxReceiveSize(long* size) override { return (*size = 0), S_OK; }
};

// What every fake link shares: a messenger with a COM root, a count of joins that reached it,
// its next link.
template <class Base>
class ATL_NO_VTABLE FakeLink : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                               public Base,
                               public IdleMessenger,
                               public ATL::ISupportErrorInfoImpl<&IID_IKV_Resource> {
public:
    // IDispatch is reachable through both the resource and the messenger base, so its entry has to
    // name one of them.
    BEGIN_COM_MAP(FakeLink)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Resource)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        // Counted before the base does its work, so a join that then waits or fails is included.
        ++joins;
        return Base::JoinTransaction(transaction);
    }
    // The forwarding templates ask here for the next link. Null makes their join fail with
    // E_POINTER.
    ATL::CComPtr<IKV_Resource> getInnerResource() { return inner; }
    ATL::CComPtr<IKV_Transaction> owner() { return this->resourceOwner(); }

    // Atomic, because joins also run on the threads of joinElsewhere.
    std::atomic<int> joins{0};
    ATL::CComPtr<IKV_Resource> inner;
};

// A messenger that is no resource.
class ATL_NO_VTABLE PlainMessenger : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>, public IdleMessenger {
public:
    // Without an entry for IKV_Resource, a query for that interface fails; RefusedJoins relies on
    // this.
    BEGIN_COM_MAP(PlainMessenger)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

// The end of a chain: it takes ownership itself and passes no join on.
class ATL_NO_VTABLE FakeConnection : public FakeLink<ActiveResourceImp<>> {};
// Takes ownership like the connection, and also passes the first join of an owner to the next
// link.
class ATL_NO_VTABLE FakeHolder : public FakeLink<HolderResourceImp<FakeHolder>> {};
// Owns nothing and passes every join on, so a wait or a refusal comes from further in.
class ATL_NO_VTABLE FakeCommand : public FakeLink<PassThroughResourceImp<FakeCommand>> {};
// The using declaration brings back the messenger template's getInnerResource, which the one in
// FakeLink would hide. The next link therefore comes from the messenger set by chainTo, and the
// inner field plays no part.
class ATL_NO_VTABLE FakeMessenger : public FakeLink<ChainableMessengerImp<PassThroughResourceImp<FakeMessenger>>> {
public:
    using ChainableMessengerImp::getInnerResource;
    void chainTo(IKV_Messenger* messenger) { setInnerMessenger(messenger); }
};

// Creates a link, stores its owning reference in holder and returns the plain pointer for access
// to the members of the fake. That pointer is valid only as long as some reference remains.
template <class T>
ATL::CComObject<T>* make(ATL::CComPtr<IKV_Resource>& holder, IKV_Resource* inner = nullptr)
{
    ATL::CComObject<T>* link = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<T>::CreateInstance(&link));
    holder = link;
    // A connection ends its chain, so an inner link passed for it is ignored.
    if constexpr (!std::is_same_v<T, FakeConnection>)
        link->inner = inner;
    return link;
}

// command -> holder -> connection
class ResourceTest : public WithProject {
protected:
    ResourceTest()
    {
        // Built from the inner end outwards, because each link is given its next one when it is
        // made.
        m_connection = make<FakeConnection>(m_connectionLink);
        m_holder = make<FakeHolder>(m_holderLink, m_connectionLink);
        m_command = make<FakeCommand>(m_commandLink, m_holderLink);
    }

    // Joins on another thread; the future says when the join returned.
    std::future<HRESULT> joinElsewhere(IKV_Resource* link, IKV_Transaction* transaction)
    {
        // References for the new thread, taken before it starts and released by it after the join,
        // so the caller may drop its own pointers meanwhile.
        link->AddRef();
        transaction->AddRef();
        // The async policy forces a thread of its own; a deferred task would never be ready in
        // wait_for. The destructor of such a future blocks until the join has returned, also where
        // the future is only a temporary.
        return std::async(std::launch::async, [link, transaction] {
            comsupp::ScopedComInit com(COINIT_MULTITHREADED);
            const HRESULT hr = link->JoinTransaction(transaction);
            transaction->Release();
            link->Release();
            return hr;
        });
    }

    // These hold the references. The plain pointers below reach joins and owner(), which are not
    // part of any COM interface.
    ATL::CComPtr<IKV_Resource> m_connectionLink, m_holderLink, m_commandLink;
    ATL::CComObject<FakeConnection>* m_connection = nullptr;
    ATL::CComObject<FakeHolder>* m_holder = nullptr;
    ATL::CComObject<FakeCommand>* m_command = nullptr;
};

TEST_F(ResourceTest, FirstJoinTakesTheChainAndARepeatedJoinStopsAtTheHolder)
{
    ATL::CComPtr<IKV_Transaction> first = open();
    EXPECT_EQ(S_OK, m_commandLink->JoinTransaction(first));
    EXPECT_TRUE(same(m_holder->owner(), first));
    EXPECT_TRUE(same(m_connection->owner(), first));
    EXPECT_EQ(S_OK, m_commandLink->JoinTransaction(first));
    // The command forwards both joins, so the holder counts 2. It already belongs to this
    // transaction at the second one and does not go further, so the connection stays at 1.
    EXPECT_EQ(2, m_holder->joins);
    EXPECT_EQ(1, m_connection->joins) << "the inner link is joined once";
}

TEST_F(ResourceTest, SecondTransactionWaitsUntilTheFirstEnds)
{
    // The lifespan is far above the 500 ms wait below, so the second join cannot get through
    // because the owner expired.
    ATL::CComPtr<IKV_Transaction> first = open(20000);
    ASSERT_EQ(S_OK, m_commandLink->JoinTransaction(first));

    // A nested transaction of the owner joins at once.
    ATL::CComPtr<IKV_Transaction> child = nested(nested(first));
    EXPECT_EQ(std::future_status::ready, joinElsewhere(m_commandLink, child).wait_for(std::chrono::seconds(10)));

    ATL::CComPtr<IKV_Transaction> second = open(20000);
    std::future<HRESULT> join = joinElsewhere(m_commandLink, second);
    // A timeout is the expected result: the join is still waiting.
    EXPECT_EQ(std::future_status::timeout, join.wait_for(std::chrono::milliseconds(500)));
    // The single join of the connection is that of the first transaction. Those of the child and
    // of the second one got no further than the holder.
    EXPECT_EQ(0, m_connection->joins - 1) << "the wait is at the holder, not further in";
    // Neither the child's join nor the waiting one has changed the owner.
    EXPECT_TRUE(same(m_holder->owner(), first));

    EXPECT_EQ(S_OK, first->Close());
    // The close alone must let the waiter in, long before either lifespan of 20 s is over.
    ASSERT_EQ(std::future_status::ready, join.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(S_OK, join.get());
    EXPECT_TRUE(same(m_holder->owner(), second));
    EXPECT_TRUE(same(m_connection->owner(), second));
    EXPECT_FALSE(same(m_holder->owner(), first)) << "calls under the first one are no longer the owner's";
}

TEST_F(ResourceTest, ClosedOrExpiredOwnerIsTakenOverAtItsEnd)
{
    ATL::CComPtr<IKV_Transaction> closed = open();
    // Joins the connection directly, so the takeover is tested on the innermost template without a
    // holder in front.
    ASSERT_EQ(S_OK, m_connectionLink->JoinTransaction(closed));
    closed->Close();
    ATL::CComPtr<IKV_Transaction> next = open(20000);
    EXPECT_EQ(std::future_status::ready, joinElsewhere(m_connectionLink, next).wait_for(std::chrono::seconds(5)));
    EXPECT_TRUE(same(m_connection->owner(), next));

    // An owner that nobody ends holds the link to its deadline, which the waiter closes.
    ATL::CComPtr<IKV_Resource> otherLink;
    auto other = make<FakeConnection>(otherLink);
    // Taken before the transaction opens, so the measured time covers its whole lifespan of 300
    // ms. The check allows 280 because the tick count advances in steps of 10 to 16 ms.
    const ULONGLONG opened = GetTickCount64();
    ATL::CComPtr<IKV_Transaction> abandoned = open(300);
    ASSERT_EQ(S_OK, otherLink->JoinTransaction(abandoned));
    ATL::CComPtr<IKV_Transaction> waiter = open(20000);
    // Joins on this thread and returns only after the abandoned owner has reached its deadline.
    EXPECT_EQ(S_OK, otherLink->JoinTransaction(waiter));
    EXPECT_GE(GetTickCount64() - opened, 280u);
    // Status 2 is that of a closed transaction; a cancelled one would have 3.
    EXPECT_EQ(2, status(abandoned));
    EXPECT_TRUE(same(other->owner(), waiter));
}

TEST_F(ResourceTest, NestedOwnerIsCompleteWhenItsCreatorEnded)
{
    // The nested transaction is disposed with its creator; the next transaction takes over.
    ATL::CComPtr<IKV_Transaction> creator = open();
    ATL::CComPtr<IKV_Transaction> child = nested(creator);
    ASSERT_EQ(S_OK, m_commandLink->JoinTransaction(child));
    // The child is never closed itself. The end of its creator must be enough to free both links
    // that it owns.
    ASSERT_EQ(S_OK, creator->Close());
    ATL::CComPtr<IKV_Transaction> next = open();
    EXPECT_EQ(S_OK, m_commandLink->JoinTransaction(next));
    EXPECT_TRUE(same(m_holder->owner(), next));
    EXPECT_TRUE(same(m_connection->owner(), next));
}

TEST_F(ResourceTest, RefusedJoins)
{
    // A null transaction, per template.
    EXPECT_EQ(E_INVALIDARG, m_connectionLink->JoinTransaction(nullptr));
    // The connection's template adds the method name to its text, while the two forwarding ones
    // use a different text for the same code.
    EXPECT_EQ(L"The passed parameter is nullJoinTransaction", errorDescription());
    EXPECT_EQ(E_INVALIDARG, m_holderLink->JoinTransaction(nullptr));
    EXPECT_EQ(L"Invalid parameter.", errorDescription());
    EXPECT_EQ(E_INVALIDARG, m_commandLink->JoinTransaction(nullptr));
    EXPECT_EQ(L"Invalid parameter.", errorDescription());

    // A forwarding link without a next one.
    ATL::CComPtr<IKV_Transaction> transaction = open();
    ATL::CComPtr<IKV_Resource> loose;
    // No inner link is passed, so it stays null. The returned pointer is not needed, as loose
    // keeps the object alive.
    make<FakeCommand>(loose);
    EXPECT_EQ(E_POINTER, loose->JoinTransaction(transaction));
    ATL::CComPtr<IKV_Resource> looseHolder;
    make<FakeHolder>(looseHolder);
    EXPECT_EQ(E_POINTER, looseHolder->JoinTransaction(transaction));

    // A messenger without an inner messenger, and one chained to a messenger that is no resource.
    ATL::CComPtr<IKV_Resource> messengerLink;
    auto messenger = make<FakeMessenger>(messengerLink);
    // With no inner messenger the messenger template refuses with its own code, before it comes to
    // look for a next resource.
    EXPECT_EQ(static_cast<HRESULT>(0x800455F8), messengerLink->JoinTransaction(transaction));
    EXPECT_EQ(L"No inner stream", errorDescription());
    ATL::CComObject<PlainMessenger>* plain = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<PlainMessenger>::CreateInstance(&plain));
    ATL::CComPtr<IKV_Messenger> plainMessenger(plain);
    messenger->chainTo(plainMessenger);
    // Now there is an inner messenger, but it does not answer for IKV_Resource, so the result is
    // the same as for a link without a next one.
    EXPECT_EQ(E_POINTER, messengerLink->JoinTransaction(transaction));
    // The holder is a messenger too, so the chain becomes messenger -> holder -> connection and
    // the join reaches its end.
    messenger->chainTo(ATL::CComQIPtr<IKV_Messenger>(m_holderLink));
    EXPECT_EQ(S_OK, messengerLink->JoinTransaction(transaction));
    EXPECT_TRUE(same(m_connection->owner(), transaction));
}

TEST_F(ResourceTest, InnerFailureReachesTheCaller)
{
    // The next link refuses (a messenger with no inner one): the outer join fails the same way.
    ATL::CComPtr<IKV_Resource> messengerLink;
    make<FakeMessenger>(messengerLink);
    ATL::CComPtr<IKV_Resource> outer;
    make<FakeCommand>(outer, messengerLink);
    // The transaction is a temporary that lives until the end of this statement, long enough for
    // the join.
    EXPECT_EQ(static_cast<HRESULT>(0x800455F8), outer->JoinTransaction(open()));
    // Searched for and not compared, so the test still holds if the outer link adds text of its
    // own.
    EXPECT_NE(std::wstring::npos, errorDescription().find(L"No inner stream"));
}

} // namespace
} // namespace txtest
