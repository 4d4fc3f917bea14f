/*
 * Exercises message delivery through Manager: immediate sends, posts that wait for flushQueue,
 * filters, removal of recipients and copying, and at the end the notification callback. Most tests
 * register a Probe for a fresh id; its handler runs when the message is sent or flushed and
 * records what came in local variables. The checks then compare the order and number of deliveries
 * with what was posted.
 */
#include "ZMsg/ZMsg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ZMsg::Manager;
using ZMsg::Message;
using ZMsg::TMessage;
using ZMsg::UID;

namespace {

// A default-constructed UID is null, so each id a test uses has to go through createUID first.
UID freshUID()
{
    UID id;
    id.createUID();
    return id;
}

// A recipient that hands every message to a function of the test.
class Probe : public ZMsg::Recipient {
public:
    // The result becomes the answer of receive, so the handler decides whether a message counts as
    // handled.
    typedef std::function<bool(const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*)> Handler;
    Probe(ZMsg::Sender& sender, Handler handler) : Recipient(sender), m_handler(std::move(handler)) {}
    bool receive(const ztk::auto_ptr<Message>& message, ZMsg::ResultRecipient* result) override
    {
        // Counted before the handler runs, so a delivery whose handler throws is counted too.
        ++received;
        return m_handler(message, result);
    }
    int received = 0;

private:
    Handler m_handler;
};

// T comes from the argument and fixes the message type: make(id, 1) builds a TMessage<int>, which
// only valueOf<int> can read. A text is therefore passed as std::string, not as a literal.
template <class T>
ztk::auto_ptr<Message> make(const UID& id, const T& value)
{
    return ztk::auto_ptr<Message>(new TMessage<T>(id, value));
}

// Casting to a reference throws std::bad_cast when the message carries another type, so a wrong T
// fails the test at this point.
template <class T>
const T& valueOf(const ztk::auto_ptr<Message>& message)
{
    return dynamic_cast<const TMessage<T>&>(*message).getValue();
}

TEST(UIDTest, CreatedIdsAreUniqueAndCopiesEqual)
{
    UID a;
    UID b;
    // Two ids that were not created are both null and equal; they differ only after createUID.
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a, b);
    a.createUID();
    b.createUID();
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.isNull());
    UID c;
    c = a;
    EXPECT_EQ(c, a);
}

TEST(ManagerTest, PostsFromFourThreadsArriveWholeAndInOrderPerThread)
{
    Manager manager;
    const UID id = freshUID();
    // One list per poster: the order is checked within each thread, while the interleaving of the
    // threads is left open.
    std::vector<std::vector<int>> arrived(4);
    Probe probe(manager, [&](const ztk::auto_ptr<Message>& message, ZMsg::ResultRecipient*) {
        const auto& value = valueOf<std::pair<int, int>>(message);
        // Runs inside flushQueue, which only the main thread calls here, so the lists need no lock
        // of their own.
        arrived[value.first].push_back(value.second);
        return true;
    });
    probe.addID(id);

    std::vector<std::thread> posters;
    for (int thread = 0; thread < 4; ++thread) {
        // thread is copied because the loop goes on changing it while the poster runs; the manager
        // is shared by reference.
        posters.emplace_back([&manager, id, thread] {
            for (int i = 0; i < 1000; ++i)
                manager.post(make(id, std::make_pair(thread, i)), nullptr);
        });
    }
    // The main thread flushes while they post, and once more after they ended.
    const DWORD deadline = GetTickCount() + 30000;
    // Stops at 4000 messages or at the deadline 30000 ms ahead, so that a lost message shows as a
    // wrong count below and not as an endless loop.
    while (probe.received < 4000 && GetTickCount() < deadline)
        manager.flushQueue();
    // Joining comes before the checks: an ASSERT that left the test with a joinable std::thread
    // would end the whole program.
    for (auto& poster : posters)
        poster.join();
    manager.flushQueue();

    EXPECT_EQ(probe.received, 4000);
    for (int thread = 0; thread < 4; ++thread) {
        // ASSERT leaves the test when the size is wrong, so the loop below does not index past the
        // end.
        ASSERT_EQ(arrived[thread].size(), 1000u) << thread;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(arrived[thread][i], i) << thread;
    }
    EXPECT_EQ(manager.beginQueue(), manager.endQueue());
}

// Notices share one document through the reference count. Document has no comparison of its own,
// so two notices match when they point at the same object, not when the names agree.
struct Document : ztk::ref_obj {
    explicit Document(std::string name) : name(std::move(name)) {}
    std::string name;
};
typedef TMessage<ztk::auto_ptr<Document>> DocumentMessage;

// Drops a notice (under either of two ids) for a document that already has one queued.
class CoalescingFilter : public ZMsg::IFilter {
public:
    CoalescingFilter(const UID& a, const UID& b) : m_a(a), m_b(b) {}
    // Called by post before the new message is appended, so the scan meets only earlier messages.
    // Returning false makes post drop the new one.
    bool filter(ZMsg::Sender& sender, const ztk::auto_ptr<Message>& message, ZMsg::ResultRecipient*) override
    {
        // The cast gives null for a message with another kind of value; such a message passes, as
        // does one with an id that is not watched.
        auto* notice = dynamic_cast<DocumentMessage*>(message.get());
        if (!notice || (message->getUID() != m_a && message->getUID() != m_b))
            return true;
        // The id of the waiting message is not compared, which is why a document queued under the
        // first id also holds back its notice under the second.
        for (auto queued = sender.beginQueue(); queued != sender.endQueue(); ++queued) {
            auto* waiting = dynamic_cast<DocumentMessage*>(queued->first.get());
            if (waiting && waiting->getValue() == notice->getValue())
                return false;
        }
        return true;
    }

private:
    UID m_a;
    UID m_b;
};

TEST(ManagerTest, AFilterDropsASecondNoticeForADocumentStillQueued)
{
    Manager manager;
    const UID changed = freshUID();
    const UID readOnly = freshUID();
    const UID other = freshUID();
    std::vector<std::string> delivered;
    Probe probe(manager, [&](const ztk::auto_ptr<Message>& message, ZMsg::ResultRecipient*) {
        delivered.push_back(valueOf<ztk::auto_ptr<Document>>(message)->name);
        return true;
    });
    probe.addID(changed);
    probe.addID(readOnly);
    probe.addID(other);
    const ztk::auto_ptr<ZMsg::IFilter> filter(new CoalescingFilter(changed, readOnly));
    manager.registerPostFilter(filter);
    manager.registerPostFilter(filter); // once is enough

    const ztk::auto_ptr<Document> a(new Document("a"));
    const ztk::auto_ptr<Document> b(new Document("b"));
    manager.post(make(changed, a), nullptr);
    manager.post(make(readOnly, a), nullptr); // same document, other id: dropped
    manager.post(make(changed, b), nullptr);
    manager.post(make(other, a), nullptr);    // an id the filter does not watch passes
    manager.flushQueue();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "b", "a"}));

    // Once delivered, a new notice passes again; without the filter nothing is dropped.
    delivered.clear();
    // This one passes because the flush emptied the queue. The next post of the same document
    // finds it still waiting and gets through only because the filter was unregistered in between,
    // hence two deliveries.
    manager.post(make(changed, a), nullptr);
    manager.unregisterPostFilter(filter);
    manager.post(make(changed, a), nullptr);
    manager.flushQueue();
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "a"}));
    // Only the local pointer is left, so the manager gave up its reference when the filter was
    // unregistered.
    EXPECT_EQ(filter->ref_count(), 1u);
}

struct ComboData : ztk::ref_obj {
    unsigned long id = 0;
    std::vector<std::string> items;
};

// Keeps a reference to each answer, so the messages can still be read after send has returned.
class Answer : public ZMsg::ResultRecipient {
public:
    void onResult(const ztk::auto_ptr<Message>& result) override { results.push_back(result); }
    std::vector<ztk::auto_ptr<Message>> results;
};

TEST(ManagerTest, SendDeliversAtOnceAndTheSenderReadsTheAnswerBack)
{
    Manager manager;
    const UID init = freshUID();
    const UID nobody = freshUID();
    Probe filler(manager, [&](const ztk::auto_ptr<Message>& message, ZMsg::ResultRecipient* result) {
        // Fills the record it was sent and answers with a message of its own.
        const auto& data = valueOf<ztk::auto_ptr<ComboData>>(message);
        // The message carries a pointer to the record, so this writes into the very object the
        // sender holds.
        data->items = {"one", "two"};
        // A message may come without a result recipient, as in the firstOnly send further down.
        if (result)
            result->onResult(make(init, std::string("filled ") + std::to_string(data->id)));
        return true;
    });
    Probe second(manager, [](const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*) { return true; });
    // The order matters: recipients are called in the order they registered, so the firstOnly send
    // reaches filler and stops there.
    filler.addID(init);
    second.addID(init);

    const ztk::auto_ptr<ComboData> record(new ComboData);
    record->id = 57;
    Answer answer;
    // Without firstOnly the second recipient is called too, although the first has already handled
    // the message.
    EXPECT_TRUE(manager.send(make(init, record), &answer, false));
    EXPECT_EQ(record->items, (std::vector<std::string>{"one", "two"}));
    ASSERT_EQ(answer.results.size(), 1u);
    EXPECT_EQ(valueOf<std::string>(answer.results[0]), "filled 57");
    EXPECT_EQ(second.received, 1);
    EXPECT_EQ(manager.beginQueue(), manager.endQueue()); // nothing was queued

    // firstOnly stops at the first recipient that handled it.
    EXPECT_TRUE(manager.send(make(init, record), nullptr, true));
    // filler was called by both sends, second only by the first of them.
    EXPECT_EQ(filler.received, 2);
    EXPECT_EQ(second.received, 1);
    // Nobody registered, or a null message: not handled.
    EXPECT_FALSE(manager.send(make(nobody, record), nullptr, false));
    EXPECT_FALSE(manager.send(ztk::auto_ptr<Message>(), nullptr, false));

    // A posted message reaches its result recipient at the flush.
    Answer later;
    // later must outlive the flush, since its address travels with the queued message.
    manager.post(make(init, record), &later);
    EXPECT_TRUE(later.results.empty());
    manager.flushQueue();
    EXPECT_EQ(later.results.size(), 1u);
}

TEST(ManagerTest, RemovedRecipientsGetNoneOfTheirQueuedMessages)
{
    Manager manager;
    const UID id = freshUID();
    int kept = 0;
    // The comma expression counts the message and then yields true as the answer.
    Probe keeper(manager, [&](const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*) { return ++kept, true; });
    keeper.addID(id);
    keeper.addID(id); // registered once
    // Held by unique_ptr so that the test can destroy the recipient while a message is still
    // waiting.
    auto removed = std::make_unique<Probe>(manager, [](const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*) {
        ADD_FAILURE() << "a removed recipient received a message";
        return true;
    });
    removed->addID(id);
    auto unsubscribed = std::make_unique<Probe>(manager, [](const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*) {
        return true;
    });
    unsubscribed->addID(id);

    manager.post(make(id, 1), nullptr);
    removed.reset();             // destroyed while its message waits
    unsubscribed->removeID(id);  // or only unsubscribed
    manager.flushQueue();
    // All three were registered when the message was posted, but what counts is who is registered
    // at delivery, and by then only keeper is.
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(unsubscribed->received, 0);

    // A recipient removed by another one during the same delivery gets nothing either.
    auto victim = std::make_unique<Probe>(manager, [](const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*) {
        ADD_FAILURE() << "removed during the delivery";
        return true;
    });
    Probe remover(manager, [&](const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*) {
        // send has already copied both recipients into its list at this moment. It asks
        // isRegistered before each call, and that check skips the destroyed one.
        victim.reset();
        return true;
    });
    const UID other = freshUID();
    // remover has to register first; the other way round victim would get the message before it is
    // removed.
    remover.addID(other);
    victim->addID(other);
    manager.send(make(other, 2), nullptr, false);
    EXPECT_EQ(victim, nullptr);
}

TEST(ManagerTest, APostMadeDuringAFlushWaitsForTheNextFlush)
{
    Manager manager;
    const UID id = freshUID();
    std::vector<int> seen;
    Probe probe(manager, [&](const ztk::auto_ptr<Message>& message, ZMsg::ResultRecipient*) {
        const int value = valueOf<int>(message);
        seen.push_back(value);
        // The handler posts while the flush is running: 1 posts 2, 2 posts 3, and 3 posts nothing,
        // which ends the chain.
        if (value < 3)
            manager.post(make(id, value + 1), nullptr);
        return true;
    });
    probe.addID(id);
    manager.post(make(id, 1), nullptr);
    manager.flushQueue();
    EXPECT_EQ(seen, std::vector<int>{1});
    // These flushes deliver 2, then 3, and the last finds the queue empty.
    manager.flushQueue();
    manager.flushQueue();
    manager.flushQueue();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(ManagerTest, ARecipientThatThrowsLeavesTheRestQueued)
{
    Manager manager;
    const UID id = freshUID();
    std::vector<int> seen;
    Probe probe(manager, [&](const ztk::auto_ptr<Message>& message, ZMsg::ResultRecipient*) {
        // Recorded before the throw, so seen shows that 2 was delivered and would show a second
        // delivery as well.
        seen.push_back(valueOf<int>(message));
        if (seen.back() == 2)
            throw ztk::exception("refused");
        return true;
    });
    probe.addID(id);
    for (int value = 1; value <= 3; ++value)
        manager.post(make(id, value), nullptr);
    // The exception passes through flushQueue to the caller. Message 3 goes back to the queue and
    // 4 lines up behind it, while 2 is not repeated, so the next flush completes 1, 2, 3, 4.
    EXPECT_THROW(manager.flushQueue(), ztk::exception);
    manager.post(make(id, 4), nullptr);
    manager.flushQueue();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ManagerTest, ACopySharesTheFiltersButNeitherRecipientsNorQueue)
{
    Manager original;
    const UID id = freshUID();
    Probe probe(original, [](const ztk::auto_ptr<Message>&, ZMsg::ResultRecipient*) { return true; });
    probe.addID(id);
    const ztk::auto_ptr<ZMsg::IFilter> coalesce(new CoalescingFilter(id, id));
    original.registerPostFilter(coalesce);
    original.post(make(id, ztk::auto_ptr<Document>(new Document("x"))), nullptr);

    // The original has a recipient and a waiting message at this point, so the checks below can
    // tell that neither was copied.
    Manager copy(original);
    EXPECT_EQ(copy.beginQueue(), copy.endQueue());
    EXPECT_FALSE(copy.send(make(id, 1), nullptr, false));
    // The shared filter drops in the copy too: one notice, then its duplicate.
    const ztk::auto_ptr<Document> doc(new Document("y"));
    copy.post(make(id, doc), nullptr);
    copy.post(make(id, doc), nullptr);
    // The queue starts empty, the first notice enters it and the second is dropped, which leaves
    // 1.
    EXPECT_EQ(std::distance(copy.beginQueue(), copy.endQueue()), 1);

    Manager assigned;
    assigned = original;
    assigned.post(make(id, doc), nullptr);
    assigned.post(make(id, doc), nullptr);
    EXPECT_EQ(std::distance(assigned.beginQueue(), assigned.endQueue()), 1);
    // The original still holds its own notice, and its probe receives just that one; the notices
    // posted to the copies do not reach it.
    original.flushQueue();
    EXPECT_EQ(probe.received, 1);
}

class Editor {
public:
    void onEndEdit() { ++ended; }
    int ended = 0;
};

TEST(NotificationTest, SimpleCallbackCallsTheMemberFunction)
{
    Editor editor;
    // Held through the interface, so notify goes by way of the virtual call to the member function
    // of editor.
    std::shared_ptr<ZMsg::Notification::ISimpleNotification> handler(
        new ZMsg::Notification::SimpleCallback<Editor>(&editor, &Editor::onEndEdit));
    handler->notify();
    handler->notify();
    EXPECT_EQ(editor.ended, 2);
    // A null object is refused on construction, before any notify could use it.
    EXPECT_THROW(ZMsg::Notification::SimpleCallback<Editor>(nullptr, &Editor::onEndEdit), ztk::memory_exception);
}

} // namespace
