// The memory worksheet: an MDI child of the main frame showing one memory accessor in a wrapped
// MemoryView, behind it a document of the memory template, which carries no data. Each
// accessor, identified by its whole property set, has at most one worksheet.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/ViewWrapper.h"
#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentFrame.h"
#include "Zfw/Mfc/DocumentTemplate.h"
#include "kcl/GIT_Ptr.h"

namespace MemoryPane {

class MemoryView;

class MemoryPaneDocumentTempl : public Zfw::Mfc::DocumentTemplate {
public:
    // A document that holds nothing; new, load and save succeed without doing anything.
    class Doc : public Zfw::Mfc::Document {
    public:
        using Zfw::Mfc::Document::Document;
        bool onCreate() override { return true; }
        bool onLoad(bool) override { return true; }
        bool onSave() override { return true; }
        void onActivate() override {}
        void onDeactivate() override {}
    };

    MemoryPaneDocumentTempl();

    // The module's popup list ("&Memory").
    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override;
};

class MemoryPaneFrame : public Zfw::Mfc::DocumentFrame {
public:
    // Made by the template's view factory: without an accessor it refuses its client window.
    explicit MemoryPaneFrame(Zfw::Mfc::Document& document);
    MemoryPaneFrame(Zfw::Mfc::Document& document, const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor);
    ~MemoryPaneFrame() override;

    const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor() const { return m_accessor; }
    // The hosted view, null before the client window exists and after it is gone.
    MemoryView* view() const;

    int onCreate(CREATESTRUCT* createStruct) override;
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;
    void onSize(UINT type, int cx, int cy) override;
    bool onClose() override;
    // The upload and download items for "&Memory"; nothing for other popups.
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override;
    HICON onGetIcon() override { return nullptr; }
    void setDockState(Zfw::Mfc::DockState&) override {}
    void updateTitles() override {}

protected:
    afx_msg void OnCancelTasks();
    afx_msg void OnUpdateCancelTasks(CCmdUI* cmdUI);
    afx_msg void OnUpload();
    afx_msg void OnDownload();
    afx_msg void OnUpdateTransfer(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void createClient();

    kcl::GIT_Ptr<IKV_MemoryAccessor> m_accessor;
    KavrelCtrls::ViewWrapper_T<MemoryView>* m_wrapper = nullptr;
    HWND m_wrapperWindow = nullptr;
};

// Opens the accessor's worksheet, or activates the open one whose accessor has the same
// properties; null (without a message) when it cannot.
MemoryPaneFrame* openMemoryView(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor);

// The number of open memory worksheets (for tests).
size_t openMemoryFrameCount();

} // namespace MemoryPane
