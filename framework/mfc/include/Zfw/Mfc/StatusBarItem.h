#pragma once

#include <afxwin.h>

#include <set>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// One pane of the main frame's status bar that a component declares. Without a handler the
// item ignores updates, drawing and mouse events; with one it passes them on.
class ZFWMFC_API StatusBarItem : public ztk::ref_obj {
public:
    class IHandler {
    public:
        virtual void update(CCmdUI* pCmdUI, StatusBarItem* item) = 0;
        virtual void draw(LPDRAWITEMSTRUCT drawItem, StatusBarItem* item) = 0;
        virtual void leftButtonDown(StatusBarItem* item) = 0;
        virtual void rightButtonDown(StatusBarItem* item) = 0;
        virtual void leftDoubleClick(StatusBarItem* item) = 0;
        virtual void rightDoubleClick(StatusBarItem* item) = 0;

    protected:
        ~IHandler() = default;
    };

    class TextItem;
    class CapsLockItem;
    class NumLockItem;
    class ScrlLockItem;

    // Orders items by pane id: a set holds one item per pane.
    struct lessItem {
        bool operator()(const ztk::auto_ptr<StatusBarItem>& a, const ztk::auto_ptr<StatusBarItem>& b) const
        {
            return a->getID() < b->getID();
        }
    };
    typedef std::set<ztk::auto_ptr<StatusBarItem>, lessItem> ItemSet;

    StatusBarItem(unsigned long paneId, bool ownerDraw, IHandler* handler);
    ~StatusBarItem() override;

    unsigned long getID() const { return paneId; }
    bool isOwnerDraw() const { return ownerDraw; }
    IHandler* getHandler() const { return handler; }

    virtual void drawItem(LPDRAWITEMSTRUCT drawItem);
    virtual void onUpdateStatusBarItem(CCmdUI* pCmdUI);
    virtual void onLeftButtonDown();
    virtual void onRightButtonDown();
    virtual void onLeftButtonDblClick();
    virtual void onRightButtonDblClick();
    // The pane's width in pixels in the context's font; 0 here.
    virtual unsigned long getWidth(CDC* pDC);

private:
    IHandler* handler;
    bool ownerDraw;
    unsigned long paneId;
};

// A pane showing a text; its updates set that text and do not reach the handler.
class ZFWMFC_API StatusBarItem::TextItem : public StatusBarItem {
public:
    TextItem(unsigned long paneId, const ztk::string& text, bool ownerDraw = false, IHandler* handler = nullptr);
    void onUpdateStatusBarItem(CCmdUI* pCmdUI) override;
    // The text's width; an empty text measures as one blank.
    unsigned long getWidth(CDC* pDC) override;
    virtual ztk::string getText();

private:
    ztk::string text;
};

// The lock-key indicators: enabled exactly while the key's toggle is on.
class ZFWMFC_API StatusBarItem::CapsLockItem : public StatusBarItem::TextItem {
public:
    CapsLockItem();
    void onUpdateStatusBarItem(CCmdUI* pCmdUI) override;
};

class ZFWMFC_API StatusBarItem::NumLockItem : public StatusBarItem::TextItem {
public:
    NumLockItem();
    void onUpdateStatusBarItem(CCmdUI* pCmdUI) override;
};

class ZFWMFC_API StatusBarItem::ScrlLockItem : public StatusBarItem::TextItem {
public:
    ScrlLockItem();
    void onUpdateStatusBarItem(CCmdUI* pCmdUI) override;
};

} // namespace Mfc
} // namespace Zfw
