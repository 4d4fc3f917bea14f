/*
 * Keeps one pair of transaction panes in function-local statics and hands the same pair out at
 * each request. addTo makes and links the panes when there are none, followProject moves the watch
 * to another project, and release drops the references held here, after which addTo would make a
 * new pair. The test for an existing pane takes no lock, so the calls belong on one thread.
 */
#include "TransactionPanes.h"

#include "ShellServices.h"

namespace TransactionPanes {
namespace {

using Kavrel6StatusBar::StatusBarItemTransaction;
using Kavrel6StatusBar::StatusBarItemTransactionNumber;

ztk::auto_ptr<StatusBarItemTransaction>& pane()
{
    static ztk::auto_ptr<StatusBarItemTransaction> held;
    return held;
}

ztk::auto_ptr<StatusBarItemTransactionNumber>& number()
{
    static ztk::auto_ptr<StatusBarItemTransactionNumber> held;
    return held;
}

// The shell's core project; null when there is none or no component manager yet.
IKV_ProjectPtr currentProject()
{
    // With no project at hand the pane is made with null; followProject gives it the project
    // later.
    try {
        return ShellServices::coreProject();
    } catch (...) {
        return IKV_ProjectPtr();
    }
}

} // namespace

void addTo(Zfw::Mfc::StatusBarItem::ItemSet& items)
{
    if (!pane()) {
        pane() = new StatusBarItemTransaction(currentProject());
        number() = new StatusBarItemTransactionNumber;
        // Each pane is told of the other, so both must exist before the links are set.
        number()->link(pane().get());
        pane()->link(number().get());
    }
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(pane().get()));
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(number().get()));
}

void followProject()
{
    if (!pane())
        return;
    const IKV_ProjectPtr project = currentProject();
    // One object can have different pointers for its interfaces, so IUnknown pointers are
    // compared. Two nulls are equal too, and an unchanged project leaves the watch alone.
    const FrameCommon::UnknownPtr now(project.GetInterfacePtr());
    const FrameCommon::UnknownPtr before(pane()->watched());
    if (now.GetInterfacePtr() != before.GetInterfacePtr())
        pane()->watch(project);
}

StatusBarItemTransaction* transactionPane()
{
    return pane().get();
}

void release()
{
    number() = ztk::auto_ptr<StatusBarItemTransactionNumber>();
    pane() = ztk::auto_ptr<StatusBarItemTransaction>();
}

} // namespace TransactionPanes
