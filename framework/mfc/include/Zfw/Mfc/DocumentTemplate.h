#pragma once

#include "Zfw/DocumentTemplate.h"
#include "Zfw/Mfc/Interfaces.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/StatusBarItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/Mfc/Worksheet.h"
#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/smart_ptr.h"

namespace Zfw {
namespace Mfc {

class Document;

// A document template whose documents are shown in worksheets: the view factory makes a frame
// for a document and the initializer (the document manager's) turns it into a window.
class ZFWMFC_API DocumentTemplate : public Zfw::DocumentTemplate {
public:
    class IViewFactory : public ztk::ref_obj {
    public:
        ~IViewFactory() override = default;
        // A new DocumentFrame (of the component's class) for the document.
        virtual Zfw::DocumentView* createView(Document& document) = 0;
    };

    // The view factory of a frame class constructed from the document.
    template <class Frame>
    class ViewCreator : public IViewFactory {
    public:
        Zfw::DocumentView* createView(Document& document) override { return new Frame(document); }
    };

    // Takes a counted reference to the factory (may be null: opening a view then throws).
    DocumentTemplate(IViewFactory* viewFactory, bool threaded);
    ~DocumentTemplate() override;

    // The template's menu and toolbar contributions.
    virtual unsigned long getMenuButtonNumber() = 0;
    virtual ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index) = 0;
    virtual unsigned long getBitmapsNumber() = 0;
    virtual ztk::auto_ptr<ToolBar::Bitmap> getBitmap(unsigned long index) = 0;
    virtual void getMenuItemList(MenuItemList& list, const ztk::string& popupName) = 0;
    // Adds nothing.
    virtual void getStatusBarItemList(StatusBarItem::ItemSet& items, Document* owner);
    virtual void getDefaultToolBarList(ToolBarList& list);

    // A new frame on the document, made a window by the initializer; without a view factory or
    // an initializer it throws ztk::memory_exception.
    bool openView(Document& document);
    // Another frame on the view's document.
    bool cloneView(Zfw::DocumentView* view);
    void setInitializer(const ztk::smart_ptr<Worksheet::Initializer>& holder);

private:
    ztk::auto_ptr<IViewFactory> viewFactory;
    ztk::smart_ptr<Worksheet::Initializer> initializer;
};

} // namespace Mfc
} // namespace Zfw
