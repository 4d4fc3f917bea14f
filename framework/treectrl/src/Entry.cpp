/*
 * Implements one node of the tree: its links to parent and children, its place in the list of
 * visible entries, and the cells of its row. An entry reports its creation and destruction to the
 * model. Cell calls go on to the DrawingContext, after adjusting for entries whose single cell
 * spans the whole row. Values such as check state, child count and first line are stored with a
 * flag telling whether they are known.
 */
#include "zfw/ctrl/Entry.h"

#include "zfw/ctrl/MainModel.h"

namespace Zfw::Ctrl {

Entry::Entry(MainModel* model, Entry* parent, Object object, TextMeasurer* viewPort)
    : m_object(std::move(object)), m_model(model), m_parent(parent), m_drawing(viewPort)
{
    if (m_model)
        m_model->onEntryCreated(this);
}

Entry::~Entry()
{
    // Children are dropped here instead of in the member destruction after this body, so that
    // those destroyed with this entry report to the model before their parent does.
    m_children.clear();
    if (m_model)
        m_model->onEntryDestroyed(this);
}

// Counts the ancestors, so the root has depth 0.
unsigned long Entry::getDepth() const
{
    unsigned long depth = 0;
    for (Entry* up = m_parent; up; up = up->m_parent)
        ++depth;
    return depth;
}

Entry* Entry::getRoot()
{
    Entry* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

// Follows the last child downwards to the entry that ends this subtree in display order; without
// children that is the entry itself.
Entry* Entry::getDeepestLast()
{
    Entry* last = this;
    while (last->hasChildren())
        last = last->getLastChild();
    return last;
}

// Searches the parent's children from the start, so the cost grows with their number. The root and
// a last child give null.
Entry* Entry::getNextSibling() const
{
    if (!m_parent)
        return nullptr;
    auto& siblings = m_parent->m_children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == this)
            return ++it == siblings.end() ? nullptr : it->get();
    return nullptr;
}

// Adds this entry first and then each child's subtree, giving top-to-bottom display order. Each
// entry keeps its own list position, and no expansion state is checked here.
void Entry::appendSubtreeToList(VisibleList& list)
{
    setVisiblePosition(list.insert(list.end(), this));
    for (auto& child : m_children)
        child->appendSubtreeToList(list);
}

void Entry::setVisiblePosition(VisibleList::iterator position)
{
    m_visiblePosition = position;
    m_visibleValid = true;
}

void Entry::setAppearance(const MainEntryParameters& appearance)
{
    m_wholeRow = appearance.wholeRow;
    m_imageWithChildren = appearance.imageWithChildren;
    m_imageWithoutChildren = appearance.imageWithoutChildren;
    m_hasCheckBox = appearance.hasCheckBox;
    m_appearanceCached = true;
}

void Entry::setFirstLine(int line)
{
    m_firstLine = line;
    m_firstLineValid = true;
}

void Entry::setChildCount(unsigned long count)
{
    m_childCount = count;
    m_childCountCached = true;
}

void Entry::setChecked(bool checked)
{
    m_checkBoxChecked = checked;
    m_checkedCached = true;
}

void Entry::setGrayed(bool grayed)
{
    m_checkBoxGrayed = grayed;
    m_grayedCached = true;
}

// In a whole-row entry, cell 0 covers all columns, so a new column widens it instead of adding a
// cell: 100 plus a column of 40 gives 140. Index 0 and a row with just its placeholder still take
// a real insert.
bool Entry::widensInstead(unsigned long index, int width)
{
    if (!m_wholeRow || index == 0 || m_drawing.isPlaceholderOnly())
        return false;
    m_drawing.setCellWidth(0, m_drawing.getCellWidth(0) + width);
    return true;
}

void Entry::insertTextCell(unsigned long index, int width, int indent, int alignment, const CellStyle& style,
                           TextCache* cache, const string& text)
{
    if (!widensInstead(index, width))
        m_drawing.insertTextCell(index, width, indent, alignment, style, cache, text);
}

void Entry::insertControlCell(unsigned long index, int width, int indent, int alignment, bool drawerOnly,
                              ICellDrawer* drawer, ICellHandler* handler)
{
    if (!widensInstead(index, width))
        m_drawing.insertControlCell(index, width, indent, alignment, drawerOnly, drawer, handler);
}

void Entry::removeCell(unsigned long index, int width) { m_drawing.removeCell(m_wholeRow ? 0 : index, width); }

void Entry::setCellText(unsigned long index, const string& text, TextCache* cache)
{
    m_drawing.setCellText(index, text, cache);
}

void Entry::setCellTextWithParams(unsigned long index, const string& text, int alignment, const CellStyle& style,
                                  TextCache* cache)
{
    m_drawing.setCellTextWithParams(index, text, alignment, style, cache);
    // The stored first line counts as unknown until setFirstLine is called again.
    m_firstLineValid = false;
}

void Entry::setCellControl(unsigned long index, bool drawerOnly, int alignment, ICellDrawer* drawer,
                           ICellHandler* handler)
{
    m_drawing.setCellControl(index, drawerOnly, alignment, drawer, handler);
    m_firstLineValid = false;
}

void Entry::setCellWidth(unsigned long index, int width)
{
    m_drawing.setCellWidth(index, width);
    m_firstLineValid = false;
}

void Entry::setCellIndent(unsigned long index, int indent)
{
    m_drawing.setCellIndent(index, indent);
    m_firstLineValid = false;
}

void Entry::setIndents(int first, int others)
{
    m_drawing.setIndents(first, others);
    m_firstLineValid = false;
}

void Entry::invalidateRowLines(unsigned long index)
{
    m_drawing.invalidateRowLines(index);
    m_firstLineValid = false;
}

} // namespace Zfw::Ctrl
