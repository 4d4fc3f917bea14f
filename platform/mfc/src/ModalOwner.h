#pragma once

#include <afxwin.h>

namespace mfc_internal {

// The window a modal dialog or sheet disables: the parent's top-level window, else the calling
// thread's main window; null on a thread without a CWinThread (a worker) and without a parent.
HWND modalOwner(const CWnd* pParentWnd);

// Disables the owner while a modal window runs; enables it again (and activates it) when
// released or gone, unless it was disabled before.
class ModalOwnerLock
{
public:
    explicit ModalOwnerLock(HWND owner);
    ~ModalOwnerLock();
    ModalOwnerLock(const ModalOwnerLock&) = delete;
    ModalOwnerLock& operator=(const ModalOwnerLock&) = delete;

    HWND owner() const { return owner_; }
    void release();

private:
    HWND owner_;
    bool disabled_;
};

} // namespace mfc_internal
