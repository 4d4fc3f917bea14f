// Paints a mapping grid's second column as a closed combo box: the entry's text and a
// drop-down arrow button at the right.
#pragma once

#include <afxwin.h>

#include "zfw/ctrl/CellInterfaces.h"
#include "zfw/ctrl/TreeCtrlController.h"

#include <string>

namespace RegisterDocument {

class ComboBoxDisplayer : public Zfw::Ctrl::ICellDrawer {
public:
    static constexpr COLORREF kInactiveSelection = RGB(0xBF, 0xBF, 0xBF);
    static constexpr int kButtonWidth = 17;

    // entry: the row it paints (not owned; the row owns the displayer).
    ComboBoxDisplayer(const std::wstring& text, CWnd* window, Zfw::Ctrl::TreeCtrlController* controller,
                      ztk::ref_obj* entry);

    void drawCell(CDC* dc, CRect* cell, CSize* offset) override;
    unsigned long getMinCellHeightLines() override { return 0; }
    unsigned long getMinCellWidthPixels() override { return 0; }
    void onSetFocus() override {}
    void onKillFocus() override {}

    void setWindow(CWnd* window) { m_window = window; }
    void setController(Zfw::Ctrl::TreeCtrlController* controller) { m_controller = controller; }
    CWnd* getWindow() const { return m_window; }
    void setText(const std::wstring& text) { m_text = text; }

private:
    std::wstring m_text;
    CWnd* m_window;
    Zfw::Ctrl::TreeCtrlController* m_controller;
    ztk::ref_obj* m_entry;
};

} // namespace RegisterDocument
