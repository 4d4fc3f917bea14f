// The worksheet of one Dump View: it hosts the view in a wrapper (child 1923), offers "Options"
// and "Clear Dump" in the "&Dump" popup, and registers with the shell's project while it lives.
#pragma once

#include "DumpView.h"

#include "FrameCommon/ViewWrapper.h"
#include "Zfw/Mfc/DocumentFrame.h"

namespace Dump {

class DumpFrame : public Zfw::Mfc::DocumentFrame {
public:
    static constexpr UINT kWrapperId = 1923;

    explicit DumpFrame(Zfw::Mfc::Document& document);
    ~DumpFrame() override;

    // Before the window is made; the wrapper owns it from onCreateClient on.
    void setView(DumpView* view) { m_view = view; }
    DumpView* getView() const { return m_view; }

    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override;
    HICON onGetIcon() override { return nullptr; }
    void setDockState(Zfw::Mfc::DockState&) override {}
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;
    int onCreate(CREATESTRUCT* createStruct) override;
    bool onClose() override;
    void onSize(UINT type, int cx, int cy) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

private:
    // The shell's project interface registration of this frame; errors are ignored.
    void registerWithShell(bool add);

    KavrelCtrls::ViewWrapper_T<DumpView>* m_wrapper = nullptr;
    DumpView* m_view = nullptr;
    // The view not yet handed to a wrapper.
    bool m_ownsView = true;
};

} // namespace Dump
