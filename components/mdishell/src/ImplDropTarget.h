#pragma once

#include <windows.h>

#include <oleidl.h>

#include <deque>
#include <string>

#include "ComReference.h"

namespace Mdx {

// The main frame's OLE drop target: files dragged onto the window are opened through the
// document manager (interface 1397), as documents when it takes them as such, else as projects,
// in the order of the drop. A drop that arrives while files are being opened (a modal loop of
// the document manager) only joins the queue that the run under way works off.
class ImplDropTarget : public IDropTarget {
public:
    // Count 0: the first AddRef is the owner's.
    ImplDropTarget();
    ImplDropTarget(const ImplDropTarget&) = delete;
    ImplDropTarget& operator=(const ImplDropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // The paths still waiting, oldest first.
    const std::deque<std::string>& getQueue() const { return queue; }
    bool isBusy() const { return busy; }

private:
    virtual ~ImplDropTarget();
    void queuePaths(HDROP drop);
    void workOffQueue();

    LONG references;
    ComReference<IDataObject> held;  // the data object of the drag under way
    std::deque<std::string> queue;
    bool busy;
};

} // namespace Mdx
