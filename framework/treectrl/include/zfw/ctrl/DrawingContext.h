/*
 * Holds what a row shows and answers questions about its size, text and colours. DrawingContext
 * keeps a list of column records, and each record has a text part or a control part, chosen by
 * isText. A text part points to a text record obtained with the help of a TextCache, and is given
 * a TextMeasurer; a control part points to a client's widget. Separate flags tell whether the
 * style parameters and the row's line total are current, so callers can test them before relying
 * on the stored values.
 */
#pragma once

#include <vector>

#include "zfw/ctrl/TextCache.h"
#include "zfw/ctrl/TextMeasurer.h"

namespace Zfw::Ctrl {

class ZFW_TREECTRL_API DrawingContextText : public ztk::ref_obj {
public:
    DrawingContextText(TextMeasurer* viewPort_, int width_ = 10, int indent_ = 0);
    ~DrawingContextText() override;

    // True when a new record was made.
    bool setText(const string& text, TextCache* cache);
    bool setTextWithParams(const string& text, const CellStyle& style, TextCache* cache);
    void updateParams(const CellStyle& style, TextCache* cache);
    const string& text() const;
    // The styles belong to the text record, not to the cell, so a cell without a record reads as
    // neither bold nor italic.
    bool bold() const { return textData && textData->bold; }
    bool italic() const { return textData && textData->italic; }

    // A line without its break units; single-line mode joins the whole text (breaks become 0).
    void lineChars(unsigned long line, const wchar_t*& chars, int& length) const;
    int lineWidth(unsigned long line) const;
    int widestLineWidth() const;
    void computeClipOutput(unsigned long line, ClipOutput& out) const;

    int width;
    int indent;
    unsigned long lineCount = 1;
    bool cornerMark = false;
    bool editFlag = true;
    bool paramsCurrent = false;
    // Indexed by colour kind. COLORREF keeps blue in the high byte, so 0xFF0000 is blue, not red.
    COLORREF colors[ColorKindCount] = {0x000000, 0xFFFFFF, 0x000000, 0xFF0000, 0x000000, 0xFF0000};
    int clipMode = ClipAtEnd;
    PureTextData* textData = nullptr;
    // Not owned: it must stay alive as long as this cell measures with it.
    TextMeasurer* viewPort;

private:
    void intern(const string& text, bool bold, bool italic, TextCache* cache);
    void releaseText();
};

class ZFW_TREECTRL_API DrawingContextControl : public ztk::ref_obj {
public:
    void setWidget(bool drawerOnly_, ICellDrawer* drawer_, ICellHandler* handler_);
    // drawerOnly alone decides. With it false and only a drawer set, the answer is the null
    // handler, not the drawer.
    ICellDrawer* widget() const { return drawerOnly ? drawer : handler; }

    int width = 0;
    int minWidth = 0;
    int indent = 0;
    unsigned long minLines = 0;
    bool drawerOnly = true;
    // Both are plain pointers and this class declares no destructor, so destroying the part leaves
    // the widgets untouched.
    ICellDrawer* drawer = nullptr;
    ICellHandler* handler = nullptr;
};

class ZFW_TREECTRL_API DrawingContextCOLUMNINFO : public ztk::ref_obj {
public:
    explicit DrawingContextCOLUMNINFO(TextMeasurer* viewPort_, int width = 10, int indent = 0);

    void makeText();
    void makeControl();
    // The part that isText selects must exist, as neither this nor indent() tests for null.
    int width() const { return isText ? textPart->width : controlPart->width; }
    int indent() const { return isText ? textPart->indent : controlPart->indent; }
    void setWidth(int width);
    void setIndent(int indent);

    TextMeasurer* viewPort;
    ztk::auto_ptr<DrawingContextText> textPart;
    ztk::auto_ptr<DrawingContextControl> controlPart;
    bool isText = true;
    // Kept on the column rather than in a part, so it can be read the same way for text and
    // control cells.
    int alignment = 0;
};

// The display content of one row: one cell per column.
class ZFW_TREECTRL_API DrawingContext {
public:
    explicit DrawingContext(TextMeasurer* viewPort);
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;
    virtual ~DrawingContext() = default;

    void insertTextCell(unsigned long index, int width, int indent, int alignment, const CellStyle& style,
                        TextCache* cache, const string& text);
    void insertControlCell(unsigned long index, int width, int indent, int alignment, bool drawerOnly,
                           ICellDrawer* drawer, ICellHandler* handler);
    void removeCell(unsigned long index, int width);
    // Moves a cell with its text and data to another position.
    void moveCell(unsigned long from, unsigned long to);
    void setCellText(unsigned long index, const string& text, TextCache* cache);
    void setCellTextWithParams(unsigned long index, const string& text, int alignment, const CellStyle& style,
                               TextCache* cache);
    // Here drawerOnly comes before alignment, while insertControlCell() takes them the other way
    // round. Bool and int convert silently, so a swapped call still compiles.
    void setCellControl(unsigned long index, bool drawerOnly, int alignment, ICellDrawer* drawer,
                        ICellHandler* handler);
    void setCellWidth(unsigned long index, int width);
    void setCellIndent(unsigned long index, int indent);
    void setFirstCellIndent(int indent);
    void setIndents(int first, int others);
    void invalidateRowLines(unsigned long index);
    bool isRowLinesValid() const { return m_rowLinesValid; }
    bool isPlaceholderOnly() const { return m_placeholderOnly; }
    // Not const, unlike isRowLinesValid(): asking for the total may change the row's state, so it
    // needs a row that can be modified.
    unsigned long getRowLines();
    unsigned long getCellCount() const { return m_cellCount; }

    int getCellWidth(unsigned long index) const;
    int getCellIndent(unsigned long index) const;
    unsigned long getLineCount(unsigned long index) const;
    void setLineCount(unsigned long index, unsigned long lines);
    int getFirstLineWidth(unsigned long index) const;
    int getContentWidth(unsigned long index) const;
    int getRequiredFirstLineWidth(unsigned long index) const;
    int getRequiredWidth(unsigned long index) const;
    bool isCellFullyVisible(unsigned long index) const;
    void getCellText(unsigned long index, string& text) const;
    unsigned long getTextLength(unsigned long index) const;
    bool hasWordCharacters(unsigned long index) const;
    bool isTextCurrent(unsigned long index) const;
    // True when the text cell shows this text with these parameters, and they are current.
    bool showsText(unsigned long index, const string& text, int alignment, const CellStyle& style) const;
    bool allTextsCurrent() const;
    bool areParamsCurrent(unsigned long index) const;
    void invalidateParams(unsigned long index);
    void invalidateAllParams();
    void updateCellParams(unsigned long index, const CellStyle& style, TextCache* cache);
    // The colour kind comes first and the column second, unlike the calls that start with the cell
    // index. Both are unsigned long, so the compiler does not catch a swap.
    COLORREF getCellColor(unsigned long colorIndex, unsigned long column) const;
    bool hasCornerMark(unsigned long index) const;
    bool getEditFlag(unsigned long index) const;
    void getFontStyle(unsigned long index, bool& bold, bool& italic) const;
    // Indexes the list directly: the index must be below getCellCount().
    int getAlignment(unsigned long index) const { return m_cells[index]->alignment; }
    bool isControlCell(unsigned long index) const;
    ICellHandler* getCellHandler(unsigned long index) const;
    void drawControl(CDC* dc, CRect* rect, unsigned long index, CSize* size);
    void cellSetFocus(unsigned long index);
    void cellKillFocus(unsigned long index);
    void computeClipOutput(unsigned long index, unsigned long line, ClipOutput& out) const;

private:
    // One comparison is enough because the index is unsigned: a -1 turns into the largest value
    // and fails. With three cells, 0 to 2 pass and 3 fails.
    bool valid(unsigned long index) const { return index < m_cellCount; }
    DrawingContextText* textCell(unsigned long index) const;
    // The column a new cell goes to: the placeholder, or a new one inserted at index.
    DrawingContextCOLUMNINFO& placeCell(unsigned long index);

    bool m_rowLinesValid = false;
    bool m_placeholderOnly = true;
    // The starting 1 counts for nothing until m_rowLinesValid is set.
    unsigned long m_rowLines = 1;
    unsigned long m_cellCount = 0;
    std::vector<ztk::auto_ptr<DrawingContextCOLUMNINFO>> m_cells;
    TextMeasurer* m_viewPort;
};

} // namespace Zfw::Ctrl
