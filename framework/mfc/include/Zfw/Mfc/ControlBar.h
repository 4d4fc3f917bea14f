#pragma once

#include <afxext.h>
#include <afxwin.h>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// A docking pane of a component. It holds no window code: its window is a proxy the docking
// binding makes, which calls the hooks below back when window messages arrive.
class ZFWMFC_API BaseControlBar : public CCmdTarget {
public:
    // The window side of a bar. Header-only: the docking binding implements it without linking
    // this library.
    class Proxy : public ztk::ref_obj {
    public:
        ~Proxy() override = default;
        virtual bool isPinned() = 0;
        virtual bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) = 0;
        virtual void setVisible(bool visible) = 0;
        virtual void showBar(bool show) = 0;
        virtual void setActive(bool active) = 0;
        virtual CControlBar* getControlBar() = 0;
        // The client area inside the borders and the gripper.
        virtual CRect getInsideRect() = 0;
        virtual bool isWindowVisible() = 0;
        virtual bool destroyWindow() = 0;
        virtual bool create(CWnd* parent, LPCSTR title, DWORD style, DWORD exStyle, UINT id, CCreateContext* context,
                            const CRect& rect) = 0;
        virtual void enableDocking(DWORD alignment) = 0;
        virtual void invalidateRect(const RECT* rect, BOOL erase) = 0;
        virtual void invalidate(bool erase) = 0;
        virtual void updateWindow() = 0;
    };

    // Asks the docking binding for the proxy (none when it could not be made: every forwarding
    // operation then throws ztk::memory_exception).
    BaseControlBar();
    ~BaseControlBar() override;

    // Keeps size as the maximum width and height.
    bool create(CWnd* parent, LPCSTR title, DWORD style, DWORD exStyle, UINT id, CCreateContext* context, const CSize& size);
    bool destroyWindow() { return proxy->destroyWindow(); }
    bool isWindowVisible() { return proxy->isWindowVisible(); }
    bool isPinned() { return proxy->isPinned(); }
    CControlBar* getControlBar() { return proxy->getControlBar(); }
    CRect getInsideRect() { return proxy->getInsideRect(); }
    void setActive(bool active) { proxy->setActive(active); }
    void showBar(bool show) { proxy->showBar(show); }
    void enableDocking(DWORD alignment) { proxy->enableDocking(alignment); }
    void invalidate(bool erase = true) { proxy->invalidate(erase); }
    void invalidateRect(const RECT* rect, BOOL erase = TRUE) { proxy->invalidateRect(rect, erase); }
    void updateWindow() { proxy->updateWindow(); }
    // The proxy first, then onSetVisible.
    void setVisible(bool visible);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    static UINT getUniqueBarID(CFrameWnd* frame, UINT start);

    // Window hooks.
    virtual int onCreate(LPCREATESTRUCT createStruct);
    virtual bool onSize(UINT type, int cx, int cy);
    // Clamps the new size to the maximum width and height; false (default processing goes on).
    virtual bool onWindowPosChanging(WINDOWPOS* position);
    virtual bool onEraseBkgnd(CDC* dc);
    virtual bool onSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual bool preCreateWindow(CREATESTRUCT& createStruct);
    virtual void onSetVisible(bool visible);

    bool hasProxy() const { return static_cast<bool>(proxy); }
    long getMaxWidth() const { return maxWidth; }
    long getMaxHeight() const { return maxHeight; }

private:
    long maxWidth;
    long maxHeight;
    ztk::auto_ptr<Proxy> proxy;
};

// A bar a component registers with the shell: its id, title, styles and docking sides (1 left,
// 2 top, 4 right, 8 bottom).
class ZFWMFC_API ControlBar : public ztk::ref_obj {
public:
    ControlBar(UINT id, const ztk::string& name, DWORD style, DWORD exStyle);
    ~ControlBar() override;

    virtual bool initialize(CFrameWnd* frame) = 0;
    virtual bool isVisible();
    virtual void setVisible(bool visible);
    virtual void showBar(bool show);
    virtual BaseControlBar* getBar() = 0;

    UINT getID() const { return id; }
    const ztk::string& getName() const { return name; }
    void setName(const ztk::string& text) { name = text; }
    UINT getDockableFlags() const { return dockableFlags; }
    void setDockableFlags(UINT flags) { dockableFlags = flags; }
    UINT getDefaultDock() const { return defaultDock; }
    void setDefaultDock(UINT side) { defaultDock = side; }
    DWORD getStyle() const { return style; }
    DWORD getExStyle() const { return exStyle; }

protected:
    CFrameWnd* frame;

private:
    UINT id;
    UINT dockableFlags;
    UINT defaultDock;
    ztk::string name;
    DWORD style;
    DWORD exStyle;
};

// A registered bar hosting one BaseControlBar, which it owns.
class ZFWMFC_API SimpleCtrlBar : public ControlBar {
public:
    // The size is not used: the hosted bar is created with 0 by 0.
    SimpleCtrlBar(BaseControlBar* bar, UINT id, const ztk::string& name, DWORD style, DWORD exStyle, const CSize& size = CSize(0, 0));
    ~SimpleCtrlBar() override;

    bool initialize(CFrameWnd* frame) override;
    BaseControlBar* getBar() override { return bar; }

private:
    BaseControlBar* bar;
};

} // namespace Mfc
} // namespace Zfw
