// The OLE drop target of a register grid's tree window: register drags move rows inside the
// grid or paste them from elsewhere, group drags reorder the grid's own groups.
#pragma once

#include "ControlsApi.h"

#include <afxole.h>

#include "zfw/ctrl/TreeCtrl.h"

namespace KavrelCtrls {

class RegistersCtrl;

class KAVRELCTRLS_API RegistersCtrlDropTarget : public COleDropTarget {
public:
    // Set once the target is registered on the owner's tree window.
    void setOwner(RegistersCtrl* owner) { m_owner = owner; }

    DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
    void OnDragLeave(CWnd* window) override;
    BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;

private:
    struct Offer {
        bool groups = false;
        bool registers = false;
        // Register data of this target's own tree window.
        bool fromThisWindow = false;
    };

    Offer offerOf(COleDataObject* data);
    DROPEFFECT effectOf(const Offer& offer, DWORD keyState) const;
    void markRowAt(CPoint point);
    void forgetMarkedRow();
    void clearTreeMarker();
    bool dropData(COleDataObject* data, const Offer& offer, DROPEFFECT effect, CPoint point);

    RegistersCtrl* m_owner = nullptr;
    Zfw::Ctrl::Object m_markedRow;
    // Read once per drag: where the register data comes from, and the last Ctrl state.
    bool m_sourceKnown = false;
    bool m_fromThisWindow = false;
    bool m_copyKeyHeld = false;
};

} // namespace KavrelCtrls
