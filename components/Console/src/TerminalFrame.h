// The console worksheet: a document frame hosting the console view for one electronic
// component, registered with the shell's project while its window exists, contributing the
// console menus while it is active.
#pragma once

#include "CKavrel7Pointers.h"
#include "FrameCommon/ViewWrapper.h"
#include "TerminalCtrlView.h"
#include "Zfw/Mfc/DocumentFrame.h"
#include "kcl/GIT_Ptr.h"

namespace Console {

class TerminalFrame : public Zfw::Mfc::DocumentFrame {
public:
    using ViewWrapper = KavrelCtrls::ViewWrapper_T<TerminalCtrlView>;
    static constexpr UINT kWrapperId = 1923;

    TerminalFrame(Zfw::Mfc::Document& document, const kcl::GIT_Ptr<IKV_ElectronicComponent>& component);
    // A frame of the template's view factory: no component.
    explicit TerminalFrame(Zfw::Mfc::Document& document);
    ~TerminalFrame() override;

    ViewWrapper* viewWrapper() const { return m_viewWrapper; }
    TerminalCtrlView* view() const { return m_viewWrapper ? m_viewWrapper->getView() : nullptr; }
    kcl::GIT_Ptr<IKV_ElectronicComponent> component() const { return m_component; }

    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override;
    void setDockState(Zfw::Mfc::DockState&) override {}
    HICON onGetIcon() override { return nullptr; }
    bool onClose() override;
    void onSize(UINT type, int cx, int cy) override;
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;
    int onCreate(CREATESTRUCT* createStruct) override;
    void onUpdate(unsigned long hint, ztk::ref_obj* object) override;
    // The view wrapper first: the main frame's "&Console" popup and toolbar reach the console
    // view through the active worksheet.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

private:
    ViewWrapper* m_viewWrapper = nullptr;
    kcl::GIT_Ptr<IKV_ElectronicComponent> m_component;
};

// Opens the component's console, or activates the one open for that very component object;
// nothing when it fails. Never throws.
ztk::auto_ptr<TerminalFrame> viewConsole(const kcl::GIT_Ptr<IKV_ElectronicComponent>& component);

// The consoles viewConsole opened that still exist.
size_t openConsoleCount();

// Installs viewConsole and the console test of the module's interfaces.
void installConsoleWindows();

} // namespace Console
