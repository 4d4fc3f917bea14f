// One submitted command line, run on the console view's command worker: it interprets the line
// (and, for BATCH, every line of the file) against the console's current component, sends the
// output to the view while it runs, and records whether it succeeded. A cancel while it runs
// cancels the core transaction of the command being executed and drops the rest of its output.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "CKavrel7Pointers.h"
#include "CommandParser.h"
#include "CommandView.h"
#include "DeliveryGate.h"
#include "kcl/TaskGroup.h"
#include "ztk/crit_sect.h"

namespace Console {

class ExecuteCommandTaskGroup;

class ExecuteCommandTask : public kcl::Task {
public:
    // The core transaction of a command feature: the longest lifespan the core takes.
    static constexpr long kTransactionLifespan = 0x3FFFFFF;

    ExecuteCommandTask(const std::string& commandText, CommandView* view, ExecuteCommandTaskGroup* group);
    ~ExecuteCommandTask() override;

    // Interprets the line against the view's current component and records the outcome.
    void run() override;
    // While running: cancels the transaction of the command being executed and detaches the
    // task from its view.
    void onCancel(bool wasRunning) override;

    bool succeeded() const { return m_succeeded; }
    _bstr_t errorText() const;

    // Interprets the current command text against the component; prints its results and
    // failures, and raises the failure after printing it.
    void executeCommand(const IKV_ElectronicComponentPtr& component);
    // Hands the text to the view and waits until it is delivered; dropped once the task has no
    // view.
    void output(const std::string& text);

private:
    class CurrentFolder;
    // A failing line of a batch file, already reported: its cause goes on to the caller.
    struct BatchFailure {
        std::exception_ptr cause;
    };

    // Runs `use` with the view unless the task or its group has left it; false then.
    bool withView(const std::function<void(CommandView&)>& use);

    // The look-up of the line's first token; registerAccess is set once the line is taken as one.
    void interpretLine(CommandParser& line, const IKV_ElectronicComponentPtr& component, bool& registerAccess);
    void runCommandFeature(const IKV_ElectronicComponentFeaturePtr& feature, const CommandParser& line,
                           const IKV_ElectronicComponentPtr& component);
    // Prints the failure being handled (called inside its catch block).
    void reportFailure(const std::string& firstToken, bool registerAccess, bool connected);

    // Keywords of the command language.
    void runBatch(const CommandParser& line, const IKV_ElectronicComponentPtr& component);
    void echo(const CommandParser& line);
    void setProperty(const CommandParser& line, const IKV_ElectronicComponentPtr& component);
    void getProperty(const CommandParser& line, const IKV_ElectronicComponentPtr& component);
    void getAllProperties(const CommandParser& line, const IKV_ElectronicComponentPtr& component);
    // The object a path of 0, 1 or 2 name parts names, as properties; null when none.
    IKV_PropertiesPtr findObject(const std::vector<std::string>& parts, const IKV_ElectronicComponentPtr& component);
    // As findObject, but a path of more than two parts or one that names nothing fails.
    IKV_PropertiesPtr propertyOwner(const std::vector<std::string>& parts, const IKV_ElectronicComponentPtr& component);

    // A file name of the line as a full path: relative names are taken against the folder of the
    // batch file being run, else the process's current folder.
    std::string fullPath(const std::string& name) const;

    // The transaction of the running command: the worker's own pointer, and the same marshalled
    // once for the thread of a cancel. Whoever takes the marshalled form unmarshals it (the
    // cancel, or the worker when the command ends): under Wine, marshal data of a proxy that is
    // released unused keeps the core's reference, and the core never leaves.
    void holdTransaction(const IKV_TransactionPtr& transaction);
    // Ends the held transaction unless a cancel took it: closed, or closed with error.
    void endTransaction(bool failed);
    bool hasView() const;
    static _bstr_t errorTextOf(std::exception_ptr failure);

    std::string m_commandText;
    ExecuteCommandTaskGroup* m_group;
    bool m_succeeded = false;
    _bstr_t m_errorText;
    bool m_echo = false;
    // The folders of the batch files being run, innermost last.
    std::vector<std::string> m_batchFolders;
    IKV_TransactionPtr m_transaction;

    int m_lineWidth = 0;

    // Closed by a cancel, which waits for a delivery under way.
    DeliveryGate m_viewGate;
    mutable ztk::crit_sect m_lock;
    // Guarded by m_lock: cleared by a cancel.
    CommandView* m_view;
    bool m_transactionOpen = false;
    IStream* m_transactionStream = nullptr;
};

// The command worker of one console view: one worker thread in a single-threaded apartment,
// taking lines in the order they were queued, reporting each end to the view.
class ExecuteCommandTaskGroup : public kcl::TaskGroup {
public:
    explicit ExecuteCommandTaskGroup(CommandView* view);
    // Detaches the view, then stops and joins the worker.
    ~ExecuteCommandTaskGroup() override;

    // Runs `use` with the view unless it is detached; false when it is.
    bool withView(const std::function<void(CommandView&)>& use);
    // Ends the reports to the view: no report starts from now on, and the call returns once none
    // is under way, handling the messages sent to the calling thread meanwhile (a report may be
    // a message sent to this very thread's window).
    void detachView();

protected:
    // After every task the worker took, cancelled or not: the end report to the view.
    void taskFinished(ztk::auto_ptr<kcl::Task> task) override;

private:
    CommandView* m_view;
    DeliveryGate m_viewGate;
};

// Queues a new task for the line at the back of the view's group.
ztk::auto_ptr<ExecuteCommandTask> queueCommandTask(ExecuteCommandTaskGroup& group, const std::string& commandLine,
                                                   CommandView* view);

} // namespace Console
