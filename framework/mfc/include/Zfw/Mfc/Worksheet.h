#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/StatusBarItem.h"
#include "Zfw/Mfc/WindowStyles.h"
#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

class DockState;

// The window-independent side of a frame: what a component writes its frame logic against. The
// window itself belongs to the MDI shell, which binds it through a Proxy and calls the hooks
// below from its window messages.
class ZFWMFC_API Worksheet : public CCmdTarget, public ztk::ref_obj {
    DECLARE_DYNAMIC(Worksheet)
public:
    // The window of a worksheet, implemented by the MDI shell's frame windows. Header-only.
    class Proxy : public ztk::ref_obj {
    public:
        ~Proxy() override = default;
        virtual void setTitle(const ztk::string& title) = 0;
        // The window shows the icon its kind shares (and must not destroy it).
        virtual void setIconShared() = 0;
        virtual CFrameWnd* getFrame() = 0;
        virtual Worksheet* getWorksheet() = 0;
        virtual WindowStyles getStyles() = 0;
        virtual void modifyStyles(const WindowStyles& remove, const WindowStyles& add) = 0;
        virtual void setFullScreen(bool fullScreen) = 0;
        virtual void setToolbarsHidable(bool hidable) = 0;
        // Screen coordinates.
        virtual CRect getWindowRect() = 0;
        virtual CRect getClientRect() = 0;
        // rect in screen coordinates.
        virtual void moveWindow(const CRect& rect) = 0;
    };

    // Turns a new worksheet into a window (the document manager opens it as an MDI child).
    class Initializer {
    public:
        virtual ~Initializer() = default;
        virtual bool initialize(Worksheet* worksheet) = 0;
    };

    ~Worksheet() override;

    // Binds the window; a shared-icon request made while unbound is passed on now.
    bool init(Proxy* windowProxy);
    // Binds another window (as init) and returns the previous one.
    Proxy* reInitialize(Proxy* windowProxy);
    Proxy* getProxy() const { return proxy; }

    void setIconShared();
    // Without a window these do nothing and are not remembered.
    void setToolbarsHidable(bool hidable);
    void setFullScreen(bool fullScreen);
    // These need a window: without one they throw ztk::memory_exception.
    void setTitle(const ztk::string& title);
    WindowStyles getStyles();
    void modifyStyles(const WindowStyles& remove, const WindowStyles& add);
    CRect getWindowRect();
    CRect getClientRect();
    void moveWindow(const CRect& rect);

    // Hooks, called by the window.
    virtual void getMenuItemList(MenuItemList& list, const char* popupName);
    virtual void getDockState(DockState& state);
    virtual void setDockState(DockState& state);
    virtual void getStatusBarItemList(StatusBarItem::ItemSet& items, CWnd* owner);
    virtual void updateTitles();
    virtual HICON onGetIcon();
    virtual HACCEL onGetAccelTable();
    virtual CFrameWnd* getFrame();
    // False keeps the window.
    virtual bool onClose();
    virtual void onSize(UINT type, int cx, int cy);
    virtual void onMove(int x, int y);
    virtual void onSetFocus(CWnd* oldWindow);
    virtual bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context);
    virtual int onCreate(CREATESTRUCT* createStruct);
    virtual void onMDIActivate(bool activate, CWnd* activated, CWnd* deactivated);
    virtual void onChildActivate();
    virtual void onActivate(UINT state, CWnd* other, bool minimized);
    virtual bool onNcActivate(bool active);
    virtual int onMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    // True: erased.
    virtual bool onEraseBkgnd(CDC* dc);
    // True: consumed.
    virtual bool preTranslateMessage(MSG* message);
    virtual bool preCreateWindow(CREATESTRUCT& createStruct);
    virtual long doAction(unsigned action, unsigned param, long value);
    virtual bool onParentChanged(CFrameWnd* parent);
    virtual void onGetMinMaxSize(POINT& minSize, POINT& maxSize);
    virtual void onTimer(UINT_PTR id);

protected:
    Worksheet();
    // Sends WM_CLOSE to the frame window; true when the window is gone afterwards (the worksheet
    // may have gone with it).
    bool closeFrameWindow();

private:
    void bind(Proxy* windowProxy);
    Proxy& window() const;

    Proxy* proxy;
    bool iconShared;
};

} // namespace Mfc
} // namespace Zfw
