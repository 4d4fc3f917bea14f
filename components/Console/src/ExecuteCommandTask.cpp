/*
 * Carries a command line from the queue to its end report across three parties: the caller that
 * queues it, the worker that runs it and the thread that cancels it. queueCommandTask puts a task
 * into the group, run() executes it, and output passes the task's gate and then the group's gate
 * to reach the view. The end report passes the group's gate alone, so a cancelled task that has
 * lost its view can still report. Worker and cancelling thread share the view pointer and the
 * marshalled transaction under m_lock; whichever swaps the transaction out is the one that ends
 * it.
 */
#include "ExecuteCommandTask.h"

#include "ComCalls.h"
#include "ECommandExecute.h"

#include "ztk/event.h"
#include "ztk/single_lock.h"

namespace Console {

namespace {

IStream* marshalled(IKV_Transaction* transaction)
{
    // The caller owns the returned stream and gets rid of it through unmarshalled(), which also
    // accepts the null returned on failure.
    IStream* stream = nullptr;
    if (FAILED(CoMarshalInterThreadInterfaceInStream(IID_IKV_Transaction, transaction, &stream)))
        return nullptr;
    return stream;
}

// Consumes the stream; the transaction for the calling thread, or null.
IKV_TransactionPtr unmarshalled(IStream* stream)
{
    IKV_Transaction* transaction = nullptr;
    if (!stream || FAILED(CoGetInterfaceAndReleaseStream(stream, IID_IKV_Transaction, reinterpret_cast<void**>(&transaction))))
        return nullptr;
    // The false adopts the reference the call above handed out; counting it again would leak the
    // transaction.
    return IKV_TransactionPtr(transaction, false);
}

// The worker's last task: the model lets go of what it keeps for the worker's apartment, on the
// worker, before the worker ends its apartment.
class FarewellTask : public kcl::Task {
public:
    explicit FarewellTask(ExecuteCommandTaskGroup& group) : m_group(group), m_done(false, true) {}
    void run() override
    {
        // Goes through the group, not through a task's own view, so it works only while the
        // group's gate is still open.
        m_group.withView([](CommandView& view) { view.terminalData().releaseRepository(); });
        m_done.set();
    }
    // A farewell that is cancelled instead of run must signal too, or the group's destructor would
    // wait on done() forever.
    void onCancel(bool) override { m_done.set(); }
    HANDLE done() { return m_done.get_handle(); }

private:
    ExecuteCommandTaskGroup& m_group;
    ztk::event m_done;
};

} // namespace

// ---- ExecuteCommandTask: life, cancel and output ----

ExecuteCommandTask::ExecuteCommandTask(const std::string& commandText, CommandView* view, ExecuteCommandTaskGroup* group)
    : m_commandText(commandText), m_group(group), m_view(view)
{
}

ExecuteCommandTask::~ExecuteCommandTask()
{
    // Unmarshals only to drop the result at once, which frees marshal data still held; with a null
    // stream it does nothing.
    unmarshalled(m_transactionStream);
}

_bstr_t ExecuteCommandTask::errorText() const
{
    return m_errorText;
}

void ExecuteCommandTask::run()
{
    // Without a view the task ends here with m_succeeded false and an empty error text.
    if (!hasView())
        return;
    m_succeeded = false;
    try {
        IKV_ElectronicComponentPtr component;
        // The component is read when the line starts, not when it was queued, so a change made by
        // an earlier line in the queue counts. It stays null if the view goes away in between.
        withView([&](CommandView& view) { component = view.terminalData().currentComponent(); });
        executeCommand(component);
        m_succeeded = true;
    } catch (...) {
        // No failure leaves run(): it is turned into text here, and taskFinished picks that text
        // up for the end report.
        m_errorText = errorTextOf(std::current_exception());
    }
}

// Rethrows the failure to sort it by type. A batch failure is unwrapped by recursion, so nested
// batches come down to the text of the innermost cause.
_bstr_t ExecuteCommandTask::errorTextOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BatchFailure& batch) {
        return errorTextOf(batch.cause);
    } catch (const _com_error& error) {
        _bstr_t text(L"ExecuteCommandTask Error.");
        // Empty parts are left out: an error with a message and a source but no description gives
        // three lines, the heading included.
        for (const _bstr_t& part : {_bstr_t(error.ErrorMessage()), error.Description(), error.Source()}) {
            if (part.length() > 0)
                text += L"\n" + part;
        }
        return text;
    } catch (...) {
        return _bstr_t(L"ExecuteCommandTask: Unknown error.");
    }
}

// Clears the view first, so no new delivery starts, then cancels the transaction and closes the
// gate last, since closing waits for a delivery under way. A task that was not running is left
// untouched.
void ExecuteCommandTask::onCancel(bool wasRunning)
{
    if (!wasRunning)
        return;
    bool open = false;
    IStream* stream = nullptr;
    {
        const ztk::single_lock guard(m_lock, true);
        // Swapping with false and null takes the transaction over: endTransaction later finds it
        // not open and leaves it alone. Only the swaps happen under the lock; the COM calls follow
        // after it, so the worker is not held up at m_lock by them.
        std::swap(open, m_transactionOpen);
        std::swap(stream, m_transactionStream);
        m_view = nullptr;
    }
    // The worker's transaction, for this thread's apartment.
    if (const IKV_TransactionPtr transaction = unmarshalled(stream); transaction && open)
        transaction->Cancel();
    m_viewGate.close();
}

bool ExecuteCommandTask::hasView() const
{
    const ztk::single_lock guard(m_lock, true);
    return m_view != nullptr;
}

bool ExecuteCommandTask::withView(const std::function<void(CommandView&)>& use)
{
    // The pass is taken before m_view is read. A cancel clears m_view and then closes the gate, so
    // a delivery either sees null here or is waited for.
    const GatePass pass(m_viewGate);
    CommandView* view = nullptr;
    {
        const ztk::single_lock guard(m_lock, true);
        view = m_view;
    }
    if (!pass || !view || !m_group)
        return false;
    // The task's own pointer only tells whether it is still attached; the group hands its own view
    // to `use`, under its own gate.
    return m_group->withView(use);
}

void ExecuteCommandTask::output(const std::string& text)
{
    withView([&](CommandView& view) { view.sendCommandOutput(text); });
}

// Marshals the transaction before taking the lock, then stores it only if no cancel has come.
// Expects to run on the worker, whose pointer m_transaction is.
void ExecuteCommandTask::holdTransaction(const IKV_TransactionPtr& transaction)
{
    // A transaction still held from before is closed with error first, so at most one is held at a
    // time.
    endTransaction(true);
    IStream* stream = marshalled(transaction);
    bool cancelled = false;
    {
        const ztk::single_lock guard(m_lock, true);
        // A cancel that came while the transaction was being made found nothing to cancel.
        cancelled = m_view == nullptr;
        if (!cancelled) {
            m_transactionOpen = true;
            std::swap(stream, m_transactionStream);
        }
    }
    // After a cancel this is the unused stream of the new transaction, which must still be
    // consumed. Otherwise the swap left null here and nothing happens.
    unmarshalled(stream);
    if (cancelled) {
        // The cancel has already passed and will not come back for this transaction, so the worker
        // cancels it itself and abandons the command.
        transaction->Cancel();
        throw ECommandExecute(_bstr_t(L"Cancelled"));
    }
    m_transaction = transaction;
}

void ExecuteCommandTask::endTransaction(bool failed)
{
    // The member is emptied before any call that can fail, so a second endTransaction finds
    // nothing to end and returns early.
    const IKV_TransactionPtr transaction = m_transaction;
    m_transaction = nullptr;
    bool open = false;
    IStream* stream = nullptr;
    {
        const ztk::single_lock guard(m_lock, true);
        std::swap(open, m_transactionOpen);
        std::swap(stream, m_transactionStream);
    }
    unmarshalled(stream);
    // A cancel took it and ended it already.
    if (!open || !transaction)
        return;
    // Only Close has its result checked, so that a command whose changes could not be closed
    // counts as failed; on the error path the original failure stays the one reported.
    if (failed)
        transaction->CloseWithError();
    else
        checkCall(transaction->Close(), transaction, IID_IKV_Transaction);
}

// ---- ExecuteCommandTaskGroup ----

ExecuteCommandTaskGroup::ExecuteCommandTaskGroup(CommandView* view)
    : kcl::TaskGroup(1, COINIT_APARTMENTTHREADED), m_view(view)
{
}

// The order matters: cancel the queued lines, let the worker run the farewell, detach the view,
// then stop the worker. Detaching earlier would make the farewell's withView return false and skip
// its release.
ExecuteCommandTaskGroup::~ExecuteCommandTaskGroup()
{
    // Comes before the farewell is queued, so that the farewell is not among the tasks cancelled.
    cancelAllTasks();
    const ztk::auto_ptr<FarewellTask> farewell(new FarewellTask(*this));
    // A line still ending may be sending its end report to this thread meanwhile.
    if (addTask(farewell))
        waitHandlingSentMessages(farewell->done());
    detachView();
    stop();
}

bool ExecuteCommandTaskGroup::withView(const std::function<void(CommandView&)>& use)
{
    // The pass is held for the whole of `use`, which is what lets detachView wait until a running
    // report is over.
    const GatePass pass(m_viewGate);
    if (!pass || !m_view)
        return false;
    use(*m_view);
    return true;
}

void ExecuteCommandTaskGroup::detachView()
{
    m_viewGate.close();
}

void ExecuteCommandTaskGroup::taskFinished(ztk::auto_ptr<kcl::Task> task)
{
    // The base class does its own bookkeeping first, before the early return below can skip the
    // rest.
    kcl::TaskGroup::taskFinished(task);
    // A line cancelled before it ran has nothing to report, the worker's farewell neither.
    if ((task->isCancelled() && !task->isCompleted()) || dynamic_cast<const FarewellTask*>(task.get()))
        return;
    const auto* command = dynamic_cast<const ExecuteCommandTask*>(task.get());
    // A task that is not a command line counts as succeeded, with an empty error text.
    const bool succeeded = command ? command->succeeded() : true;
    const _bstr_t errorText = command ? command->errorText() : _bstr_t();
    try {
        withView([&](CommandView& view) { view.sendCommandFinished(succeeded, errorText); });
    } catch (...) {
        // The worker goes on with the next line.
    }
}

// The task keeps plain pointers to the group and the view, so both must outlive its run. The
// returned pointer lets the caller follow or cancel the line.
ztk::auto_ptr<ExecuteCommandTask> queueCommandTask(ExecuteCommandTaskGroup& group, const std::string& commandLine,
                                                   CommandView* view)
{
    ztk::auto_ptr<ExecuteCommandTask> task(new ExecuteCommandTask(commandLine, view, &group));
    group.addTask(task, false);
    return task;
}

} // namespace Console
