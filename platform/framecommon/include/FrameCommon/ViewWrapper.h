#pragma once

#include <afxwin.h>

#include <concepts>

#include "FrameCommon/FrameCommonExport.h"

namespace KavrelCtrls {

// A view that hosts one window: commands go to the hosted window first, the hosted window
// covers the client area after every WM_SIZE, and the wrapper deletes the hosted object with
// itself, exactly once, also when the hosted window was destroyed before. The hosted object
// must therefore not delete itself when its window goes (a hosted CView overrides
// PostNcDestroy).
class FRAMECOMMON_API ViewWrapper : public CView
{
    DECLARE_DYNAMIC(ViewWrapper)
public:
    ViewWrapper();
    ~ViewWrapper() override;

    // Takes the object over; a window hosted before is destroyed and deleted.
    void setHostedWindow(CWnd* hosted);
    CWnd* getHostedWindow() const { return m_hosted; }
    // The hosted object exists and has its window.
    bool isHostedWindowCreated() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnDraw(CDC* pDC) override;

    // Called after the wrapper's own WM_SIZE handling: moves the hosted window over the client
    // area.
    virtual void onSize(UINT nType, int cx, int cy);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    // Moves the hosted window, when it exists, over the whole client area.
    void fitHostedWindow();
    void deleteHostedWindow();

private:
    CWnd* m_hosted;
};

// A view wrapper that makes its T inside itself. Each module supplies the creation: T's
// `createView(CWnd* parent)` member (returning bool), or an override of the wrapper's
// createView hook in a derived class.
template <class T>
class ViewWrapper_T : public ViewWrapper
{
public:
    // The wrapper owns the view from here on (also when create fails).
    explicit ViewWrapper_T(T* view) { setHostedWindow(view); }

    // Makes the wrapper window (child, visible) over rect in parent with the id, then the view
    // inside it through createView, and moves the view over the wrapper's client area. FALSE
    // when either window could not be made.
    BOOL create(CWnd* parent, const RECT& rect, UINT nID)
    {
        if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, nID))
            return FALSE;
        T* view = getView();
        if (!view || !createView(*view))
            return FALSE;
        fitHostedWindow();
        return TRUE;
    }

    T* getView() const { return static_cast<T*>(getHostedWindow()); }

protected:
    // The module's creation hook: makes the view's window as a child of this wrapper.
    virtual bool createView(T& view)
    {
        if constexpr (requires { { view.createView(static_cast<CWnd*>(this)) } -> std::convertible_to<bool>; })
            return view.createView(this);
        else
            return false;
    }
};

} // namespace KavrelCtrls
