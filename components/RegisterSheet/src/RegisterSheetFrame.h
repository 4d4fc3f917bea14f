// The worksheet of a register document: the view wrapper (id 999) with the document's form
// view and register grid, the document's menu entries while it is active, and its place among
// the shell project's frames while its window exists. A selection frame shows a copy of
// registers selected in another document, in a new document of its own.
#pragma once

#include "RegisterSheet.h"
#include "RegistersCtrlView.h"

#include "FrameCommon/ViewWrapper.h"
#include "Zfw/Mfc/DocumentFrame.h"

namespace RegisterDocument {

class RegisterSheetFrame : public Zfw::Mfc::DocumentFrame {
public:
    using ViewWrapper = KavrelCtrls::ViewWrapper_T<RegistersCtrlView>;
    static constexpr UINT kWrapperId = 999;

    // The document's own frame (the template's view factory).
    explicit RegisterSheetFrame(Zfw::Mfc::Document& document);
    // A selection frame: shows copies of the headers and registers.
    RegisterSheetFrame(RegisterSheet& document, const RegisterSheet::Headers& headers,
                       const KavrelCtrls::RegisterEntryCollection& registers);

    ViewWrapper* viewWrapper() const { return m_viewWrapper; }
    RegistersCtrlView* view() const { return m_viewWrapper ? m_viewWrapper->getView() : nullptr; }
    bool isSelectionFrame() const { return m_selectionFrame; }

    // The register document's entries of the popup (exact names).
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override;
    void setDockState(Zfw::Mfc::DockState&) override {}
    bool onClose() override;
    void onSize(UINT type, int cx, int cy) override;
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;
    int onCreate(CREATESTRUCT* createStruct) override;
    // The view wrapper first: the main frame's menus and toolbars reach the register control
    // through the active worksheet.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

private:
    RegisterSheet& registerDocument() const;
    void buildClient();

    bool m_selectionFrame = false;
    RegisterSheet::Headers m_headers;
    KavrelCtrls::RegisterEntryCollection m_registers;
    ViewWrapper* m_viewWrapper = nullptr;
};

// The title of a selection's worksheet and the path of its document: the first named group
// followed by " Registers"; empty when no group is named (ungrouped registers sit in one group
// without a name).
ztk::string selectionTitle(const KavrelCtrls::RegisterEntryCollection& registers);

} // namespace RegisterDocument
