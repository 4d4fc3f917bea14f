// The cell handler of one register row's cell: it draws the cell and gets the cell's mouse and
// key events. Every event default here leaves the event to the tree.
#pragma once

#include "ControlsApi.h"
#include "zfw/ctrl/CellInterfaces.h"
#include "zfw/ctrl/Parameters.h"
#include "zfw/ctrl/String.h"
#include "ztk/string.h"

namespace Zfw::Ctrl {
class TreeCtrlController;
}

namespace KavrelCtrls {

class RegisterEntry;

class KAVRELCTRLS_API RegisterEntryHandler : public Zfw::Ctrl::ICellHandler {
public:
    // entry: the RegisterEntry shown in the row.
    explicit RegisterEntryHandler(void* entry);
    ~RegisterEntryHandler() override;

    unsigned long getMinCellHeightLines() override { return 0; }
    unsigned long getMinCellWidthPixels() override { return 0; }
    void onSetFocus() override {}
    void onKillFocus() override {}
    void onMouseEnter() override {}
    void onMouseLeave() override {}
    bool onMouseMove(UINT, CPoint) override { return false; }
    bool onMouseWheel(UINT, short, CPoint) override { return false; }
    bool onMouseClicked(Zfw::Ctrl::ENUMButton) override { return false; }
    bool onMouseDoubleClicked(Zfw::Ctrl::ENUMButton) override { return false; }
    bool onKeyDown(UINT, UINT, UINT) override { return false; }
    // Called by the in-place editor the handler started when it ends.
    virtual void onEditorEnd() = 0;
    virtual void setParent(CWnd* parent) { m_parent = parent; }
    virtual void setControl(Zfw::Ctrl::TreeCtrlController* controller) { m_controller = controller; }

    CWnd* getParent() const { return m_parent; }
    Zfw::Ctrl::TreeCtrlController* getController() const { return m_controller; }
    RegisterEntry* getEntry() const { return m_entry; }

    // The tree row the handler is attached to, set by the grid. Not counted: the row holds its
    // handler.
    Zfw::Ctrl::Object row() const { return Zfw::Ctrl::Object(m_row); }
    void setRow(const Zfw::Ctrl::Object& row) { m_row = row.get(); }

    // Filled by the grid when it attaches the handler.
    ztk::string columnName;
    unsigned long columnId = 0;

protected:
    RegisterEntry* m_entry;
    CWnd* m_parent = nullptr;
    Zfw::Ctrl::TreeCtrlController* m_controller = nullptr;
    Zfw::Ctrl::string m_displayText;

private:
    ztk::ref_obj* m_row = nullptr;
};

} // namespace KavrelCtrls
