// The worksheet of one register listing: it hosts the listing view in a wrapper (child 999),
// offers the register commands in "Registers", "&View" and "&Edit", and registers with the
// shell's project while its window lives.
#pragma once

#include "RegistersCtrlView.h"

#include "FrameCommon/ViewWrapper.h"
#include "Zfw/Mfc/WrappedViewFrame.h"

#include <CKavrel7Pointers.h>

namespace RegisterTable {

class DatabaseRegisterFrame : public Zfw::Mfc::WrappedViewFrame<KavrelCtrls::ViewWrapper_T<RegistersCtrlView>> {
public:
    static constexpr UINT kWrapperId = 999;

    // The template's view factory: a frame without component makes no view.
    explicit DatabaseRegisterFrame(Zfw::Mfc::Document& document);
    DatabaseRegisterFrame(Zfw::Mfc::Document& document, IKV_ElectronicComponentPtr component);
    // A listing of the registers selected in another listing.
    DatabaseRegisterFrame(Zfw::Mfc::Document& document, IKV_ElectronicComponentPtr component,
                          const KavrelCtrls::RegistersCtrl::Headers& headers,
                          const KavrelCtrls::RegisterEntryCollection& collection);
    ~DatabaseRegisterFrame() override;

    IKV_ElectronicComponentPtr getComponent() const { return m_component; }
    bool isFromSelection() const { return m_fromSelection; }
    // The hosted view, null before the client is made.
    RegistersCtrlView* getView() const;

    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override;
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;

private:
    void registerWithShell(bool add) override;

    IKV_ElectronicComponentPtr m_component;
    bool m_fromSelection = false;
    KavrelCtrls::RegistersCtrl::Headers m_headers;
    KavrelCtrls::RegisterEntryCollection m_collection;
};

} // namespace RegisterTable
