/*
 * Ties a client object to its place in the tree, its cached answers and its cells. Children are
 * held by reference-counted pointers, while the parent and the model are plain ones. Most cached
 * values have a flag beside them; the invalidate calls clear the flag and leave the old value
 * readable, so a caller tests the flag, fetches and stores the value if needed, and then reads it.
 * Queries about cells pass straight to the DrawingContext, as do some changes, while changes that
 * may affect a whole-row entry or the first line have methods of their own. A row on display also
 * remembers its position in a separate list of visible rows.
 */
#pragma once

#include <list>

#include "zfw/ctrl/DrawingContext.h"

namespace Zfw::Ctrl {

class MainModel;

// The control's record of one loaded client object.
class ZFW_TREECTRL_API Entry : public ztk::ref_obj {
public:
    // Each value is a single bit, so states can be combined in one mask and set or cleared without
    // disturbing the others.
    enum StateBit : unsigned long {
        Selected = 128,
        PendingSelectionChange = 512,
        LineMarkA = 0x10000,
        LineMarkB = 0x20000
    };
    using Children = std::list<ztk::auto_ptr<Entry>>;
    using VisibleList = std::list<Entry*>;

    Entry(MainModel* model, Entry* parent, Object object, TextMeasurer* viewPort);
    ~Entry() override;

    // Returns a reference to the member, so it must not be kept beyond the life of the entry.
    const Object& getObject() const { return m_object; }
    MainModel* getModel() const { return m_model; }

    // Tree navigation
    Entry* getParent() const { return m_parent; }
    unsigned long getDepth() const;
    Entry* getRoot();
    bool hasChildren() const { return !m_children.empty(); }
    // Null for a row with no loaded children. The plain pointer holds no reference; the child
    // lives on through m_children.
    Entry* getFirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    Entry* getLastChild() const { return m_children.empty() ? nullptr : m_children.back().get(); }
    Entry* getDeepestLast();
    Children::iterator childrenBegin() { return m_children.begin(); }
    Children::iterator childrenEnd() { return m_children.end(); }
    Children& children() { return m_children; }
    Entry* getNextSibling() const;
    // Goes by the children that are loaded, not by getChildCount(): a row with a count of 5 and an
    // empty list still gets the image for a row without children.
    int getImageIndex() const { return hasChildren() ? m_imageWithChildren : m_imageWithoutChildren; }
    void appendSubtreeToList(VisibleList& list);
    void setVisiblePosition(VisibleList::iterator position);
    void clearVisiblePosition() { m_visibleValid = false; }
    bool isVisible() const { return m_visibleValid; }
    // Meaningful only while isVisible() is true: clearVisiblePosition() drops the flag and leaves
    // the old iterator in place, which may by then point at an erased element.
    VisibleList::iterator getVisiblePosition() const { return m_visiblePosition; }

    // State and caches
    void setStateBits(unsigned long mask) { m_stateBits |= mask; }
    void clearStateBits(unsigned long mask) { m_stateBits &= ~mask; }
    // True when at least one bit of the mask is set, not necessarily all. With Selected and
    // LineMarkA set the state is 0x10080, and a mask of LineMarkA | LineMarkB answers true.
    bool testStateBits(unsigned long mask) const { return (m_stateBits & mask) != 0; }
    bool isAppearanceCached() const { return m_appearanceCached; }
    // The images, the check box and the whole-row setting share this one flag, so they go stale
    // together.
    void invalidateAppearance() { m_appearanceCached = false; }
    void setAppearance(const MainEntryParameters& appearance);
    bool hasCheckBox() const { return m_hasCheckBox; }
    bool isWholeRow() const { return m_wholeRow; }
    void setFirstLine(int line);
    int getFirstLine() const { return m_firstLine; }
    bool isFirstLineValid() const { return m_firstLineValid; }
    // Moves the number without looking at the valid flag: 12 shifted by 3 becomes 15, but a row
    // whose line was invalid stays invalid.
    void shiftFirstLine(int delta) { m_firstLine += delta; }
    bool isChildCountCached() const { return m_childCountCached; }
    void invalidateChildCount() { m_childCountCached = false; }
    unsigned long getChildCount() const { return m_childCount; }
    void setChildCount(unsigned long count);
    bool isCheckedCached() const { return m_checkedCached; }
    // Checked and grayed have separate flags; a change that affects both needs invalidateGrayed()
    // as well.
    void invalidateChecked() { m_checkedCached = false; }
    bool getChecked() const { return m_checkBoxChecked; }
    void setChecked(bool checked);
    bool isGrayedCached() const { return m_grayedCached; }
    void invalidateGrayed() { m_grayedCached = false; }
    bool getGrayed() const { return m_checkBoxGrayed; }
    void setGrayed(bool grayed);

    // The row's cells. The changes below keep a whole-row entry at one cell across all columns
    // and clear the first-line mark where the layout changes; the rest go to drawing() as is.
    DrawingContext& drawing() { return m_drawing; }
    const DrawingContext& drawing() const { return m_drawing; }
    void insertTextCell(unsigned long index, int width, int indent, int alignment, const CellStyle& style,
                        TextCache* cache, const string& text);
    void insertControlCell(unsigned long index, int width, int indent, int alignment, bool drawerOnly,
                           ICellDrawer* drawer, ICellHandler* handler);
    void removeCell(unsigned long index, int width);
    void setCellText(unsigned long index, const string& text, TextCache* cache);
    void setCellTextWithParams(unsigned long index, const string& text, int alignment, const CellStyle& style,
                               TextCache* cache);
    void setCellControl(unsigned long index, bool drawerOnly, int alignment, ICellDrawer* drawer,
                        ICellHandler* handler);
    void setCellWidth(unsigned long index, int width);
    void setCellIndent(unsigned long index, int indent);
    // Goes straight to the cells, so m_firstLineValid keeps its value, whatever the new indent.
    void setFirstCellIndent(int indent) { m_drawing.setFirstCellIndent(indent); }
    void setIndents(int first, int others);
    void invalidateRowLines(unsigned long index);
    void getCellText(unsigned long index, string& text) const { m_drawing.getCellText(index, text); }
    // Not const, because the call it passes on may change the stored line total.
    unsigned long getRowLines() { return m_drawing.getRowLines(); }
    bool isRowLinesValid() const { return m_drawing.isRowLinesValid(); }
    unsigned long getCellCount() const { return m_drawing.getCellCount(); }
    int getCellWidth(unsigned long index) const { return m_drawing.getCellWidth(index); }
    int getCellIndent(unsigned long index) const { return m_drawing.getCellIndent(index); }
    unsigned long getLineCount(unsigned long index) const { return m_drawing.getLineCount(index); }
    // Leaves the first-line marks of this row and of the others as they are; a caller that changes
    // the count has to deal with those itself.
    void setLineCount(unsigned long index, unsigned long lines) { m_drawing.setLineCount(index, lines); }
    int getFirstLineWidth(unsigned long index) const { return m_drawing.getFirstLineWidth(index); }
    int getContentWidth(unsigned long index) const { return m_drawing.getContentWidth(index); }
    int getRequiredFirstLineWidth(unsigned long index) const { return m_drawing.getRequiredFirstLineWidth(index); }
    int getRequiredWidth(unsigned long index) const { return m_drawing.getRequiredWidth(index); }
    bool isCellFullyVisible(unsigned long index) const { return m_drawing.isCellFullyVisible(index); }
    unsigned long getTextLength(unsigned long index) const { return m_drawing.getTextLength(index); }
    bool hasWordCharacters(unsigned long index) const { return m_drawing.hasWordCharacters(index); }
    bool isTextCurrent(unsigned long index) const { return m_drawing.isTextCurrent(index); }
    bool allTextsCurrent() const { return m_drawing.allTextsCurrent(); }
    bool areParamsCurrent(unsigned long index) const { return m_drawing.areParamsCurrent(index); }
    void invalidateParams(unsigned long index) { m_drawing.invalidateParams(index); }
    void invalidateAllParams() { m_drawing.invalidateAllParams(); }
    void updateCellParams(unsigned long index, const CellStyle& style, TextCache* cache)
    {
        m_drawing.updateCellParams(index, style, cache);
    }
    // Colour kind first, then column, in the same order as the call it passes on.
    COLORREF getCellColor(unsigned long colorIndex, unsigned long column) const
    {
        return m_drawing.getCellColor(colorIndex, column);
    }
    bool hasCornerMark(unsigned long index) const { return m_drawing.hasCornerMark(index); }
    bool getEditFlag(unsigned long index) const { return m_drawing.getEditFlag(index); }
    void getFontStyle(unsigned long index, bool& bold, bool& italic) const { m_drawing.getFontStyle(index, bold, italic); }
    // The index must be below getCellCount(), as the cell is read without a range test.
    int getAlignment(unsigned long index) const { return m_drawing.getAlignment(index); }
    bool isControlCell(unsigned long index) const { return m_drawing.isControlCell(index); }
    ICellHandler* getCellHandler(unsigned long index) const { return m_drawing.getCellHandler(index); }
    void drawControl(CDC* dc, CRect* rect, unsigned long index, CSize* size) { m_drawing.drawControl(dc, rect, index, size); }
    void cellSetFocus(unsigned long index) { m_drawing.cellSetFocus(index); }
    void cellKillFocus(unsigned long index) { m_drawing.cellKillFocus(index); }
    void computeClipOutput(unsigned long index, unsigned long line, ClipOutput& out) const
    {
        m_drawing.computeClipOutput(index, line, out);
    }

private:
    // The model can write the private members directly, so a cached value or its flag may change
    // without going through the setters here.
    friend class MainModel;
    bool widensInstead(unsigned long index, int width);

    Object m_object;
    // Holds a counted reference to each child, so dropping a child from the list frees it unless
    // something else still refers to it.
    Children m_children;
    unsigned long m_stateBits = 0;
    MainModel* m_model;
    // A plain pointer, so parent and child do not keep each other alive. A child kept elsewhere
    // must not use it once the parent is gone.
    Entry* m_parent;
    bool m_appearanceCached = false;
    int m_imageWithChildren = 0;
    int m_imageWithoutChildren = 0;
    // A new entry answers true here before any appearance has been set; isAppearanceCached() tells
    // whether the answer is real.
    bool m_hasCheckBox = true;
    bool m_wholeRow = false;
    bool m_firstLineValid = false;
    int m_firstLine = 0;
    bool m_childCountCached = false;
    // Stored apart from m_children, so a count can be known while no child is loaded.
    unsigned long m_childCount = 0;
    bool m_checkedCached = false;
    bool m_checkBoxChecked = false;
    bool m_grayedCached = false;
    bool m_checkBoxGrayed = false;
    DrawingContext m_drawing;
    bool m_visibleValid = false;
    // Stays valid while other rows are added to or removed from the list, as std::list guarantees.
    // A vector would not, and each change would then mean renewing the stored positions.
    VisibleList::iterator m_visiblePosition;
};

} // namespace Zfw::Ctrl
