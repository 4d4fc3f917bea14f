// The owner-drawn hex editor: sixteen bytes a line with address, digits and characters, over the
// paged byte cache; caret, keys, typing in both panes, mouse selection with auto-scroll, copying
// as binary or text, and dragging the selection out as text.
#pragma once

#include <afxwin.h>
#include <afxole.h>

#include "HexEditorData.h"
#include "HexLayout.h"

namespace MemoryPane {

// Sent to the parent on a left-button press (both parameters 0); as a command, copy as text.
constexpr UINT kHexEditorPressMessage = WM_USER + 1;
constexpr UINT kCopyTextCommand = 1025;
constexpr UINT kHexEditorControlId = 2013;
constexpr UINT_PTR kAutoScrollTimer = 1;
// Moves the vertical bar when the bytes of a scroll have not come within two frames.
constexpr UINT_PTR kVerticalBarTimer = 2;
constexpr UINT kVerticalBarWaitMs = 32;
// Paints a scroll's lines when their bytes have not come within a frame.
constexpr UINT_PTR kScrollPaintTimer = 3;
constexpr UINT kScrollPaintWaitMs = 16;
constexpr char kBinaryClipboardFormat[] = "Binary.Data-clipboard.zframework";

class HexEditorCtrl : public CWnd {
public:
    static constexpr COLORREF kChangedColour = 0x0000FF00;
    static constexpr COLORREF kPendingColour = 0x000000FF;

    HexEditorCtrl();
    ~HexEditorCtrl() override;

    BOOL Create(const RECT& rect, CWnd* parent);
    void SetData(HexEditorData* data);
    // [start, end): end exclusive.
    void SetAddressRange(uint32_t start, uint32_t end);
    void GoToAddress(uint32_t address);
    void CommitEdit();

    void SelectAll();
    void CopyBinary();
    void CopyText();

    BOOL PreTranslateMessage(MSG* message) override;

    // For tests.
    const layout::Spot& caret() const { return m_caret; }
    bool selectionActive() const { return m_selActive; }
    bool selecting() const { return m_selecting; }
    uint32_t selectionStart() const { return m_selStart; }
    uint32_t selectionEnd() const { return m_selEnd; }
    int verticalPosition() const { return m_vertical; }
    // The last paint drew a byte still to be read.
    bool paintedUnreadBytes() const { return m_paintAwaitsBytes; }
    layout::Metrics metrics() const { return {m_charWidth, m_lineHeight}; }
    uint32_t size() const { return m_rangeEnd - m_rangeStart; }
    // The visible range the control gives the cache: whole lines, cut at the range end.
    std::pair<uint32_t, uint32_t> visibleRange() const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    afx_msg void OnEditCopy();
    afx_msg void OnEditSelectAll();
    afx_msg void OnCopyText();
    afx_msg LRESULT OnVerticalBarDue(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int pageLines() const;
    int dataLinesOnScreen() const;
    void UpdateScrollBars();
    void UpdateVisibleRange();
    void PlaceCaret();
    void ScrollToCaret();
    void MoveCaret(const layout::Spot& to);
    void ExtendSelection(const layout::Spot& old);
    void SetVertical(int line);
    // Posts the vertical bar's redraw once per burst of moves, after a paint that drew no byte
    // still to be read; applied on its message, or on the bar's timer when the bytes are late.
    void PostVerticalBar();
    void ApplyVerticalBar();
    // Invalidates after a scroll; lines whose bytes are still to come wait for them a frame.
    void InvalidateScrolled();
    bool VisibleBytesKnown() const;
    void StopScrollPaintTimer();
    void SetHorizontal(int pixels);
    std::optional<layout::Spot> HitTest(CPoint point) const;
    bool InsideSelection(const layout::Spot& hit) const;
    layout::ByteView ByteAt(uint32_t offset) const;
    std::vector<uint8_t> SelectedBytes(bool& allAvailable) const;
    void StartDrag(CPoint point);
    void EndEditWrite();
    void PaintLines(CDC& dc, const CRect& client);
    // The off-screen picture of the client size, kept between paints (null when it cannot be made).
    CBitmap* PaintPicture(CDC& like, CSize size);
    // The two colour tiles (changed above, pending below), kept while the font's cell stays.
    CBitmap* PaintTiles(CDC& like);

    HexEditorData* m_data = nullptr;
    CFont m_font;
    int m_charWidth = 8;
    int m_lineHeight = 15;
    layout::Spot m_caret;
    bool m_caretEnabled = false;
    bool m_caretShown = false;
    CBitmap m_caretShape;
    bool m_editing = false;
    uint32_t m_editOffset = 0;
    uint8_t m_editValue = 0;
    bool m_editFirstOnly = false; // only the first digit of a byte that was not available
    uint32_t m_selStart = 0, m_selEnd = 0;
    bool m_selActive = false, m_selecting = false;
    bool m_startSide = true, m_endSide = true;
    bool m_timerRunning = false;
    bool m_mouseDown = false;
    COleDataSource m_dragSource;
    uint32_t m_rangeStart = 0, m_rangeEnd = 0;
    int m_vertical = 0, m_horizontal = 0;
    // The vertical bar is moved to m_vertical on a posted message after the paint that shows the
    // move's bytes, or on the bar's timer when they are late: Wine redraws a bar at once on every
    // change, 7-11 ms that neither the new range's read nor its paints need wait for (beside the
    // read it slowed the read, and it held the paint of bytes that came during it).
    bool m_verticalBarDue = false;
    bool m_verticalBarPosted = false;
    bool m_verticalBarTimer = false;
    // The last paint drew a byte still to be read ("??").
    bool m_paintAwaitsBytes = false;
    // A scroll's paint waits for the bytes of its lines, a frame at most: under Wine the paint of
    // the lines still unread ran beside their read and held it back by about its own length.
    bool m_scrollPaintTimer = false;
    // Kept between paints: under Wine making a picture and its tiles for every paint took about
    // a third of the paint. Not selected into a device context between paints.
    CBitmap m_picture;
    CSize m_pictureSize;
    CBitmap m_tiles;
    CSize m_tilesSize;
};

} // namespace MemoryPane
