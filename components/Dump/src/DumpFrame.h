// The worksheet of one Dump View: it hosts the view in a wrapper (child 1923), offers "Options"
// and "Clear Dump" in the "&Dump" popup, and registers with the shell's project while it lives.
#pragma once

#include "DumpView.h"

#include "FrameCommon/ViewWrapper.h"
#include "Zfw/Mfc/WrappedViewFrame.h"

namespace Dump {

class DumpFrame : public Zfw::Mfc::WrappedViewFrame<KavrelCtrls::ViewWrapper_T<DumpView>> {
public:
    static constexpr UINT kWrapperId = 1923;

    explicit DumpFrame(Zfw::Mfc::Document& document);
    ~DumpFrame() override;

    // Before the window is made; the wrapper owns it from onCreateClient on.
    void setView(DumpView* view) { m_view = view; }
    DumpView* getView() const { return m_view; }

    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override;
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;

private:
    void registerWithShell(bool add) override;

    DumpView* m_view = nullptr;
    // The view not yet handed to a wrapper.
    bool m_ownsView = true;
};

} // namespace Dump
