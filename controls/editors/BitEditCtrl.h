// The strip of bit cells under a value being edited: the most significant bit on the left, a set
// bit drawn as a bar, a clear one as a box; a click toggles a bit and tells the buddy.
#pragma once

#include <afxwin.h>

#include "ControlsApi.h"

namespace KavrelCtrls {

class Buddy;
class CInlineBitField;

class KAVRELCTRLS_API CBitEditCtrl : public CWnd {
public:
    static constexpr int kCellWidth = 15;

    CBitEditCtrl();
    ~CBitEditCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void setOwner(CInlineBitField* owner) { m_owner = owner; }
    void setBuddy(Buddy* buddy, unsigned long userData);
    void setBitCount(int count) { m_bitCount = count; }
    int getBitCount() const { return m_bitCount; }
    void setValue(unsigned long value) { m_value = value; }
    unsigned long getValue() const { return m_value; }
    int getCellWidth() const { return m_cellWidth; }
    void setDrawingHeight(int height) { m_drawingHeight = height; }
    // The bit a cell shows (0 is the leftmost cell).
    int bitOfCell(int cell) const { return (m_bitCount - 1 - cell) & 31; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void paintCell(CDC& dc, int cell);

    Buddy* m_buddy = nullptr;
    unsigned long m_userData = 0;
    unsigned long m_value = 15;
    COLORREF m_background = RGB(0, 0, 0);
    COLORREF m_setBitColor = RGB(0, 0xFF, 0);
    int m_bitCount = 8;
    int m_cellWidth = kCellWidth;
    int m_drawingHeight = 0;
    CInlineBitField* m_owner = nullptr;
};

} // namespace KavrelCtrls
