/*
 * Holds what one row needs for drawing: a list of cells, each either text or an embedded widget.
 * DrawingContext passes requests by index to a column object, which swaps between a text part and
 * a control part. Text parts hold reference-counted text data, shared through a TextCache when the
 * caller passes one, and use the TextMeasurer to cut a line into fragments that fit. Inserting,
 * moving or refilling cells drops a cached line count, which getRowLines works out again on
 * demand. Colours, clip mode and marks belong to the cell and have a validity flag separate from
 * the text's.
 */
#include "zfw/ctrl/DrawingContext.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace Zfw::Ctrl {

namespace {

bool isBreak(wchar_t unit) { return unit == string::ms_SLASH_N || unit == string::ms_SLASH_R; }

// Describes a piece of text shown in full, used both for lines that fit and for the clipping dots.
TextFragment wholeFragment(const wchar_t* chars, int length, int width)
{
    return TextFragment{true, chars, length, 0, width, 0, length - 1};
}

} // namespace

// ---- text cell

DrawingContextText::DrawingContextText(TextMeasurer* viewPort_, int width_, int indent_)
    : width(width_), indent(indent_), viewPort(viewPort_)
{
}

DrawingContextText::~DrawingContextText() { releaseText(); }

void DrawingContextText::releaseText()
{
    // The member is cleared before the release, so it never points at data this cell has given up.
    if (textData)
        std::exchange(textData, nullptr)->release();
}

const string& DrawingContextText::text() const { return textData ? textData->text : string::ms_EMPTY_STRING; }

void DrawingContextText::intern(const string& text, bool bold, bool italic, TextCache* cache)
{
    PureTextData* shared = cache->find(text, bold, italic);
    if (!shared) {
        shared = new PureTextData(text, bold, italic);
        cache->insert(shared);
    }
    // The new reference is taken before the old one is dropped. When the cache returns the very
    // data this cell already holds, the other order could release its last reference and leave
    // shared dangling.
    shared->addRef();
    releaseText();
    textData = shared;
}

// Keeps the current bold and italic and returns whether new text data had to be created. With a
// cache, the data comes from there under text and style; without one, the cell's private data is
// overwritten in place, or created if there is none.
bool DrawingContextText::setText(const string& text, TextCache* cache)
{
    bool bold = this->bold(), italic = this->italic();
    bool made = false;
    if (cache) {
        // This has to be asked before intern, which adds a missing text to the cache and would
        // make the answer false every time.
        made = !cache->find(text, bold, italic);
        intern(text, bold, italic, cache);
    } else if (textData && !textData->cached) {
        // Data marked as cached may be in use by other cells, so it is not overwritten; the branch
        // below gives this cell data of its own.
        textData->text = text;
        textData->length = text.size();
    } else {
        releaseText();
        textData = new PureTextData(text, bold, italic);
        textData->addRef();
        made = true;
    }
    textData->valid = true;
    lineCount = text.getSubstrings();
    return made;
}

bool DrawingContextText::setTextWithParams(const string& text, const CellStyle& style, TextCache* cache)
{
    clipMode = style.clipMode;
    cornerMark = style.cornerMark;
    editFlag = style.editFlag;
    bool made;
    if (cache) {
        made = !cache->find(text, style.bold, style.italic);
        intern(text, style.bold, style.italic, cache);
        textData->valid = true;
        lineCount = text.getSubstrings();
    } else {
        // Without a cache, setText leaves the cell with private data, so bold and italic can be
        // written straight into it without affecting other cells.
        made = setText(text, nullptr);
        textData->bold = style.bold;
        textData->italic = style.italic;
    }
    std::copy(std::begin(style.colors), std::end(style.colors), colors);
    paramsCurrent = true;
    return made;
}

// Applies a new style to the text already present and marks the parameters current. The line count
// stays, as the text does not change.
void DrawingContextText::updateParams(const CellStyle& style, TextCache* cache)
{
    if (cache) {
        // Bold and italic are part of the cache key, so a style change means switching to other
        // shared data. The copy is needed because text() refers to a string inside the data that
        // intern gives up.
        string current = text();
        intern(current, style.bold, style.italic, cache);
        textData->valid = true;
    } else if (textData) {
        textData->bold = style.bold;
        textData->italic = style.italic;
    }
    clipMode = style.clipMode;
    std::copy(std::begin(style.colors), std::end(style.colors), colors);
    cornerMark = style.cornerMark;
    editFlag = style.editFlag;
    paramsCurrent = true;
}

// Gives the characters to measure or draw for one line. With multi-line rows this is a pointer
// into the text itself, less trailing line breaks; otherwise the line number is ignored and the
// whole text is joined into the view port's buffer, which another call may overwrite.
void DrawingContextText::lineChars(unsigned long line, const wchar_t*& chars, int& length) const
{
    const string& all = text();
    if (viewPort->hasMultiLineRows()) {
        unsigned long units = 0;
        all.getSubstring(line, chars, units);
        while (units && isBreak(chars[units - 1]))
            --units;
        length = static_cast<int>(units);
        return;
    }
    wchar_t* joined = viewPort->textCalculationBuffer(all.size() + 1);
    unsigned long out = 0;
    for (unsigned long i = 0; i < all.size(); ++i) {
        // A carriage return followed by a line feed counts as one break. The text "ab\r\ncd" has
        // six units and becomes five: a, b, a zero, c and d.
        if (all[i] == string::ms_SLASH_R && i + 1 < all.size() && all[i + 1] == string::ms_SLASH_N)
            ++i;
        joined[out++] = isBreak(all[i]) ? L'\0' : all[i];
    }
    chars = joined;
    length = static_cast<int>(out);
}

int DrawingContextText::lineWidth(unsigned long line) const
{
    const wchar_t* chars = nullptr;
    int length = 0;
    lineChars(line, chars, length);
    return length ? viewPort->textWidth(chars, length, bold(), italic()) : 0;
}

int DrawingContextText::widestLineWidth() const
{
    if (!viewPort->hasMultiLineRows())
        return lineWidth(0);
    int widest = 0;
    for (unsigned long line = 0; line < lineCount; ++line)
        widest = std::max(widest, lineWidth(line));
    return widest;
}

// Splits a line into at most three fragments: the whole text if it fits, otherwise the kept text
// and clipping dots in left-to-right order. The output stays empty when the indent uses up the
// space or when no form of the dots fits beside some text.
void DrawingContextText::computeClipOutput(unsigned long line, ClipOutput& out) const
{
    out = ClipOutput{};
    // Outside columns mode the scroll position adds to the space. Width 100, scroll position 30
    // and indent 20 leave 110 pixels for the text.
    int extra = viewPort->isColumnsMode() ? 0 : viewPort->horizontalScrollPos();
    if (indent >= width + extra)
        return;
    int available = width + extra - indent;
    const wchar_t* chars = nullptr;
    int length = 0;
    lineChars(line, chars, length);
    int whole = length ? viewPort->textWidth(chars, length, bold(), italic()) : 0;
    if (whole <= available) {
        out.fragments[0] = wholeFragment(chars, length, whole);
        return;
    }
    const ClippingDots& dots = viewPort->clippingDotsFor(bold(), italic());
    // Clipping in the middle needs a visible head and tail around the dots, which makes no sense
    // for one or two characters, so such a text is clipped at its end.
    int mode = (clipMode == ClipInMiddle && length <= 2) ? ClipAtEnd : clipMode;
    if (mode == ClipInMiddle) {
        // The three forms of the dots are tried in order and the first that leaves room for both
        // head and tail wins. Nothing is written to out before that, so a failed try leaves no
        // partial result for the fallback below.
        for (int d = 0; d < 3; ++d) {
            int rest = available - dots.width[d];
            if (rest < 2)
                continue;
            TextFragment head, tail;
            // The head gets the odd pixel: a rest of 7 is split into 4 for the head and 3 for the
            // tail.
            viewPort->fitFromStart(chars, length, rest - rest / 2, bold(), italic(), head);
            viewPort->fitFromEnd(chars, length, rest / 2, bold(), italic(), tail);
            if (head.visible && tail.visible) {
                out.fragments[0] = head;
                out.fragments[1] = wholeFragment(dots.text[d], dots.length[d], dots.width[d]);
                out.fragments[2] = tail;
                return;
            }
        }
        mode = ClipAtEnd;
    }
    // Reached for clipping at the start or end, and also after the middle could not be clipped.
    // The dots go before the text in start mode and after it otherwise.
    for (int d = 0; d < 3; ++d) {
        if (available < dots.width[d])
            continue;
        TextFragment part;
        TextFragment mark = wholeFragment(dots.text[d], dots.length[d], dots.width[d]);
        if (mode == ClipAtStart) {
            viewPort->fitFromEnd(chars, length, available - dots.width[d], bold(), italic(), part);
            if (part.visible) {
                out.fragments[0] = mark;
                out.fragments[1] = part;
                return;
            }
        } else {
            viewPort->fitFromStart(chars, length, available - dots.width[d], bold(), italic(), part);
            if (part.visible) {
                out.fragments[0] = part;
                out.fragments[1] = mark;
                return;
            }
        }
    }
}

// ---- widget cell

void DrawingContextControl::setWidget(bool drawerOnly_, ICellDrawer* drawer_, ICellHandler* handler_)
{
    // Just one of the two pointers is kept, chosen by drawerOnly, and the other is set to null.
    // The minimum size is read from the widget once, here, so a later change in the widget shows
    // only after another call; without a widget both values are 0.
    drawerOnly = drawerOnly_;
    drawer = drawerOnly ? drawer_ : nullptr;
    handler = drawerOnly ? nullptr : handler_;
    ICellDrawer* current = widget();
    minWidth = current ? static_cast<int>(current->getMinCellWidthPixels()) : 0;
    minLines = current ? current->getMinCellHeightLines() : 0;
}

// ---- one column

DrawingContextCOLUMNINFO::DrawingContextCOLUMNINFO(TextMeasurer* viewPort_, int width, int indent)
    : viewPort(viewPort_), textPart(new DrawingContextText(viewPort_, width, indent))
{
}

// Replaces the widget by an empty text part that takes over width and indent. The new part must be
// built before controlPart is reset, since it reads from it. isText has to match the part that
// exists, as the other methods pick their pointer by it.
void DrawingContextCOLUMNINFO::makeText()
{
    if (isText)
        return;
    textPart = new DrawingContextText(viewPort, controlPart->width, controlPart->indent);
    controlPart.reset();
    isText = true;
}

void DrawingContextCOLUMNINFO::makeControl()
{
    if (!isText)
        return;
    controlPart = new DrawingContextControl;
    controlPart->width = textPart->width;
    controlPart->indent = textPart->indent;
    textPart.reset();
    isText = false;
}

void DrawingContextCOLUMNINFO::setWidth(int width)
{
    (isText ? textPart->width : controlPart->width) = width;
}

void DrawingContextCOLUMNINFO::setIndent(int indent)
{
    (isText ? textPart->indent : controlPart->indent) = indent;
}

// ---- the row

DrawingContext::DrawingContext(TextMeasurer* viewPort) : m_viewPort(viewPort)
{
    // The row starts with one placeholder cell, and removeCell never erases cell 0, so there is a
    // first cell at all times.
    m_cells.emplace_back(new DrawingContextCOLUMNINFO(viewPort, 10, 0));
    m_cellCount = 1;
}

DrawingContextText* DrawingContext::textCell(unsigned long index) const
{
    return valid(index) && m_cells[index]->isText ? m_cells[index]->textPart.get() : nullptr;
}

// Returns the cell an insert should fill. A lone placeholder is reused whatever the index, so the
// first real insert does not add a second cell; after that a new cell goes in at index, or at the
// end if index is too large.
DrawingContextCOLUMNINFO& DrawingContext::placeCell(unsigned long index)
{
    if (m_placeholderOnly && m_cells.size() == 1) {
        m_placeholderOnly = false;
        return *m_cells.front();
    }
    ztk::auto_ptr<DrawingContextCOLUMNINFO> cell(new DrawingContextCOLUMNINFO(m_viewPort));
    auto at = index >= m_cells.size() ? m_cells.end() : m_cells.begin() + static_cast<long>(index);
    return **m_cells.insert(at, cell);
}

void DrawingContext::insertTextCell(unsigned long index, int width, int indent, int alignment,
                                    const CellStyle& style, TextCache* cache, const string& text)
{
    DrawingContextCOLUMNINFO& cell = placeCell(index);
    cell.makeText();
    cell.textPart->indent = indent;
    cell.textPart->setTextWithParams(text, style, cache);
    // A reused placeholder brings its old width and indent along, so both are set explicitly.
    cell.textPart->width = width;
    cell.alignment = alignment;
    m_rowLinesValid = false;
    // The loops over cells run up to m_cellCount, so it must follow each change in the size of
    // m_cells.
    m_cellCount = static_cast<unsigned long>(m_cells.size());
}

void DrawingContext::insertControlCell(unsigned long index, int width, int indent, int alignment,
                                       bool drawerOnly, ICellDrawer* drawer, ICellHandler* handler)
{
    DrawingContextCOLUMNINFO& cell = placeCell(index);
    cell.makeControl();
    cell.controlPart->setWidget(drawerOnly, drawer, handler);
    cell.controlPart->indent = indent;
    cell.controlPart->width = width;
    cell.alignment = alignment;
    m_rowLinesValid = false;
    m_cellCount = static_cast<unsigned long>(m_cells.size());
}

void DrawingContext::removeCell(unsigned long index, int width)
{
    if (!valid(index))
        return;
    if (index > 0) {
        m_cells.erase(m_cells.begin() + static_cast<long>(index));
        m_cellCount = static_cast<unsigned long>(m_cells.size());
    } else if (m_cellCount == 1) {
        // The last cell is kept as a placeholder with the given width, and the next insert fills
        // it instead of adding another.
        m_placeholderOnly = true;
        m_cells[0]->setWidth(width);
    }
    m_rowLinesValid = false;
}

void DrawingContext::moveCell(unsigned long from, unsigned long to)
{
    if (!valid(from) || !valid(to) || from == to)
        return;
    // The cell is held here while its slot is erased. The target is the index after the move: with
    // A B C D, moving 0 to 2 erases to B C D and inserts to B C A D.
    ztk::auto_ptr<DrawingContextCOLUMNINFO> cell = m_cells[from];
    m_cells.erase(m_cells.begin() + static_cast<long>(from));
    m_cells.insert(m_cells.begin() + static_cast<long>(to), cell);
    m_rowLinesValid = false;
}

void DrawingContext::setCellText(unsigned long index, const string& text, TextCache* cache)
{
    if (!valid(index))
        return;
    m_cells[index]->makeText();
    m_cells[index]->textPart->setText(text, cache);
    m_rowLinesValid = false;
}

void DrawingContext::setCellTextWithParams(unsigned long index, const string& text, int alignment,
                                           const CellStyle& style, TextCache* cache)
{
    if (!valid(index))
        return;
    m_cells[index]->makeText();
    m_cells[index]->alignment = alignment;
    m_cells[index]->textPart->setTextWithParams(text, style, cache);
    m_rowLinesValid = false;
}

void DrawingContext::setCellControl(unsigned long index, bool drawerOnly, int alignment, ICellDrawer* drawer,
                                    ICellHandler* handler)
{
    if (!valid(index))
        return;
    m_cells[index]->makeControl();
    m_cells[index]->alignment = alignment;
    m_cells[index]->controlPart->setWidget(drawerOnly, drawer, handler);
    m_rowLinesValid = false;
}

void DrawingContext::setCellWidth(unsigned long index, int width)
{
    if (!valid(index))
        return;
    m_cells[index]->setWidth(width);
    m_rowLinesValid = false;
}

void DrawingContext::setCellIndent(unsigned long index, int indent)
{
    if (!valid(index))
        return;
    m_cells[index]->setIndent(indent);
    m_rowLinesValid = false;
}

void DrawingContext::setFirstCellIndent(int indent) { setCellIndent(0, indent); }

// Sets the first cell's indent apart from the others. Line counts do not depend on indents, so the
// cached row line count stays valid.
void DrawingContext::setIndents(int first, int others)
{
    for (unsigned long i = 0; i < m_cellCount; ++i)
        m_cells[i]->setIndent(i == 0 ? first : others);
}

void DrawingContext::invalidateRowLines(unsigned long index)
{
    if (valid(index))
        m_rowLinesValid = false;
}

unsigned long DrawingContext::getRowLines()
{
    if (m_rowLinesValid)
        return m_rowLines;
    // Starting from 1 keeps a row at least one line high even if its cells report 0, as a control
    // cell without a widget does. Counts of 0, 3 and 2 give 3.
    unsigned long lines = 1;
    for (unsigned long i = 0; i < m_cellCount; ++i)
        lines = std::max(lines, getLineCount(i));
    m_rowLines = lines;
    m_rowLinesValid = true;
    return m_rowLines;
}

int DrawingContext::getCellWidth(unsigned long index) const { return valid(index) ? m_cells[index]->width() : 0; }

int DrawingContext::getCellIndent(unsigned long index) const
{
    return valid(index) ? m_cells[index]->indent() : 0;
}

unsigned long DrawingContext::getLineCount(unsigned long index) const
{
    if (!valid(index))
        return 0;
    const auto& cell = *m_cells[index];
    return cell.isText ? cell.textPart->lineCount : cell.controlPart->minLines;
}

// Overrides the count taken from the text or widget until the next setText or setWidget replaces
// it, and refreshes the row's maximum at once.
void DrawingContext::setLineCount(unsigned long index, unsigned long lines)
{
    if (!valid(index))
        return;
    auto& cell = *m_cells[index];
    (cell.isText ? cell.textPart->lineCount : cell.controlPart->minLines) = lines;
    m_rowLinesValid = false;
    getRowLines();
}

int DrawingContext::getFirstLineWidth(unsigned long index) const
{
    DrawingContextText* text = textCell(index);
    return text ? text->lineWidth(0) : 0;
}

int DrawingContext::getContentWidth(unsigned long index) const
{
    if (!valid(index))
        return 0;
    const auto& cell = *m_cells[index];
    return cell.isText ? cell.textPart->widestLineWidth() : cell.controlPart->minWidth;
}

// Adds the indent and also covers control cells through their minimum width, while
// getFirstLineWidth leaves out the indent and returns 0 for a control.
int DrawingContext::getRequiredFirstLineWidth(unsigned long index) const
{
    if (!valid(index))
        return 0;
    const auto& cell = *m_cells[index];
    return cell.indent() + (cell.isText ? cell.textPart->lineWidth(0) : cell.controlPart->minWidth);
}

// Measures the widest line instead of the first, and gives 0 for a control cell. In multi-line
// mode, indent 20 with lines of 40 and 70 pixels gives 90, where getRequiredFirstLineWidth gives
// 60.
int DrawingContext::getRequiredWidth(unsigned long index) const
{
    DrawingContextText* text = textCell(index);
    return text ? text->indent + text->widestLineWidth() : 0;
}

bool DrawingContext::isCellFullyVisible(unsigned long index) const
{
    if (!valid(index))
        return false;
    const auto& cell = *m_cells[index];
    if (!cell.isText)
        return cell.controlPart->width >= cell.controlPart->indent + cell.controlPart->minWidth;
    return cell.textPart->width >= cell.textPart->widestLineWidth() + cell.textPart->indent;
}

void DrawingContext::getCellText(unsigned long index, string& text) const
{
    DrawingContextText* cell = textCell(index);
    text = cell ? cell->text() : string::ms_EMPTY_STRING;
}

unsigned long DrawingContext::getTextLength(unsigned long index) const
{
    DrawingContextText* cell = textCell(index);
    return cell && cell->textData ? cell->textData->length : 0;
}

// True as soon as one character is neither punctuation, white space nor a control character; an
// empty text or a control cell gives false.
bool DrawingContext::hasWordCharacters(unsigned long index) const
{
    DrawingContextText* cell = textCell(index);
    if (!cell)
        return false;
    const string& text = cell->text();
    for (unsigned long i = 0; i < text.size(); ++i)
        if (!iswpunct(text[i]) && !iswspace(text[i]) && !iswcntrl(text[i]))
            return true;
    return false;
}

bool DrawingContext::isTextCurrent(unsigned long index) const
{
    DrawingContextText* cell = textCell(index);
    return cell && cell->textData && cell->textData->valid;
}

// Tells whether the cell already holds exactly this text, alignment and style. Stale parameters or
// text count as a mismatch even if the values agree, and the text itself is compared last, after
// the cheaper checks.
bool DrawingContext::showsText(unsigned long index, const string& text, int alignment, const CellStyle& style) const
{
    DrawingContextText* cell = textCell(index);
    if (!cell || !cell->paramsCurrent || !cell->textData || !cell->textData->valid)
        return false;
    return m_cells[index]->alignment == alignment && cell->bold() == style.bold && cell->italic() == style.italic &&
           cell->cornerMark == style.cornerMark && cell->editFlag == style.editFlag &&
           cell->clipMode == style.clipMode &&
           std::equal(std::begin(style.colors), std::end(style.colors), std::begin(cell->colors)) &&
           cell->text() == text;
}

bool DrawingContext::allTextsCurrent() const
{
    for (unsigned long i = 0; i < m_cellCount; ++i)
        if (m_cells[i]->isText && !isTextCurrent(i))
            return false;
    return true;
}

// Control cells have no text parameters to refresh and so count as current; an invalid index does
// not.
bool DrawingContext::areParamsCurrent(unsigned long index) const
{
    if (!valid(index))
        return false;
    return !m_cells[index]->isText || m_cells[index]->textPart->paramsCurrent;
}

// Only clears the flag. The old colours and style stay in use until updateCellParams or
// setCellTextWithParams stores new ones.
void DrawingContext::invalidateParams(unsigned long index)
{
    if (DrawingContextText* cell = textCell(index))
        cell->paramsCurrent = false;
}

void DrawingContext::invalidateAllParams()
{
    for (unsigned long i = 0; i < m_cellCount; ++i)
        invalidateParams(i);
}

void DrawingContext::updateCellParams(unsigned long index, const CellStyle& style, TextCache* cache)
{
    if (DrawingContextText* cell = textCell(index))
        cell->updateParams(style, cache);
}

// Returns 0 for a control cell or an index out of range, which cannot be told from real black.
COLORREF DrawingContext::getCellColor(unsigned long colorIndex, unsigned long column) const
{
    DrawingContextText* cell = textCell(column);
    return cell && colorIndex < ColorKindCount ? cell->colors[colorIndex] : 0;
}

bool DrawingContext::hasCornerMark(unsigned long index) const
{
    DrawingContextText* cell = textCell(index);
    return cell && cell->cornerMark;
}

bool DrawingContext::getEditFlag(unsigned long index) const
{
    DrawingContextText* cell = textCell(index);
    return cell && cell->editFlag;
}

void DrawingContext::getFontStyle(unsigned long index, bool& bold, bool& italic) const
{
    DrawingContextText* cell = textCell(index);
    bold = cell && cell->bold();
    italic = cell && cell->italic();
}

bool DrawingContext::isControlCell(unsigned long index) const { return valid(index) && !m_cells[index]->isText; }

// The index must be that of an existing cell, as it is not checked here; text cells give null.
ICellHandler* DrawingContext::getCellHandler(unsigned long index) const
{
    const auto& cell = *m_cells[index];
    return cell.isText ? nullptr : cell.controlPart->handler;
}

// May only be called for a control cell, because a text cell has no controlPart to read.
void DrawingContext::drawControl(CDC* dc, CRect* rect, unsigned long index, CSize* size)
{
    if (ICellDrawer* widget = m_cells[index]->controlPart->widget())
        widget->drawCell(dc, rect, size);
}

void DrawingContext::cellSetFocus(unsigned long index)
{
    if (isControlCell(index))
        if (ICellDrawer* widget = m_cells[index]->controlPart->widget())
            widget->onSetFocus();
}

void DrawingContext::cellKillFocus(unsigned long index)
{
    if (isControlCell(index))
        if (ICellDrawer* widget = m_cells[index]->controlPart->widget())
            widget->onKillFocus();
}

void DrawingContext::computeClipOutput(unsigned long index, unsigned long line, ClipOutput& out) const
{
    // Cleared here as well, so that a control cell or an invalid index gives an empty result
    // instead of fragments from an earlier call.
    out = ClipOutput{};
    if (DrawingContextText* cell = textCell(index))
        cell->computeClipOutput(line, out);
}

} // namespace Zfw::Ctrl
