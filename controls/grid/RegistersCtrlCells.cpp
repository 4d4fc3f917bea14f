// The grid's columns and cells: header columns from the host's headers, cell texts and colours
// by row kind and value state, column dragging and the sort comparison.
#include "grid/RegistersCtrl.h"
#include "grid/RowKinds.h"

#include <kcl/Conversions.h>
#include <kcl/Exception.h>

namespace KavrelCtrls {

namespace {

using Object = Zfw::Ctrl::Object;
using Zfw::Ctrl::BackColor;
using Zfw::Ctrl::SelTextColor;
using Zfw::Ctrl::TextColor;

// COLORREF packs a colour as 0x00BBGGRR with blue in the high byte, so these literals read the
// other way round from web notation: 0xFFFF00 is cyan, 0x0000FF red, 0x00FFFF yellow and 0xFF0000
// blue.
constexpr COLORREF kDisconnectedText = 0xFFFF00;
constexpr COLORREF kChangedText = 0x0000FF;
constexpr COLORREF kChangedSelectedText = 0x00FFFF;
constexpr COLORREF kBitfieldText = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGroupText = 0x6E6E6E;
constexpr COLORREF kInfoText = 0x787878;
// Red 0xFF, green 0xFA and blue 0xCD make a pale yellow.
constexpr COLORREF kDifferenceBack = 0xCDFAFF;

// Italic is the one flag that differs between row kinds: entryCellStyle passes true for info rows
// and false for registers, groups and blocks.
void setFlags(Zfw::Ctrl::CellStyle& style, bool italic)
{
    style.bold = false;
    style.italic = italic;
    style.cornerMark = false;
    style.editFlag = true;
}

// Unsigned numbers where both are numbers, else the texts in byte order.
bool lessByValue(const Register& a, const Register& b, const ztk::string& name)
{
    // If either number cannot be had, both sides fall back to text, so one pair is never compared
    // as number against text. The difference matters: 9 sorts before 10 as a number, but "10"
    // sorts before "9" as text.
    try {
        return a.getAllValueInt(name) < b.getAllValueInt(name);
    } catch (...) {
        return a.getAllValueString(name) < b.getAllValueString(name);
    }
}

// A group without visible rows goes first; true when that decides the pair.
bool emptyGroupDecides(const RegisterEntryGroup& a, const RegisterEntryGroup& b, bool& aFirst)
{
    // With a empty, aFirst is true and the pair is decided. With a visible and b empty, aFirst is
    // false but the result is still true, so b goes first. With both visible the result is false
    // and the caller goes on to compare contents.
    aFirst = !a.hasVisibleRegisters();
    return aFirst || !b.hasVisibleRegisters();
}

} // namespace

// ---- headers ----

ztk::auto_ptr<ColumnHeader> RegistersCtrl::findHeader(const ztk::string& name) const
{
    // The first header with the name wins. Null entries are passed over, and a name without a
    // header gives an empty pointer.
    for (const ztk::auto_ptr<ColumnHeader>& header : getHeaders())
        if (header && header->name == name)
            return header;
    return {};
}

// The tree identifies a column by an unsigned id, hence the cast. Callers must test the result:
// the cell methods show nothing of their own for an empty pointer, and the sort methods answer
// false.
ztk::auto_ptr<ColumnHeader> RegistersCtrl::findHeader(unsigned long columnId) const
{
    for (const ztk::auto_ptr<ColumnHeader>& header : getHeaders())
        if (header && static_cast<unsigned long>(header->columnId) == columnId)
            return header;
    return {};
}

// The list is rebuilt in the order of getHeaders(), so the arrangement that onDragColumn leaves
// there is the column order reported here.
void RegistersCtrl::onGetHeaderColumns(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>& columns)
{
    columns.clear();
    for (const ztk::auto_ptr<ColumnHeader>& header : static_cast<const RegistersCtrl*>(this)->getHeaders())
        columns.push_back(ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>(
            new Zfw::Ctrl::ColumnHdr(Zfw::Ctrl::string(header->name), header->width, header->columnId, true)));
}

// Moves one header next to another within the header list. Dragging A after C in [A, B, C, D]
// first leaves [B, C, D], then inserts behind C and gives [B, C, A, D]; with before set the result
// is [B, A, C, D]. An unknown dragged id changes nothing.
bool RegistersCtrl::onDragColumn(unsigned long dragged, unsigned long target, bool before)
{
    Headers& headers = getHeaders();
    auto from = std::find_if(headers.begin(), headers.end(), [&](const ztk::auto_ptr<ColumnHeader>& header) {
        return static_cast<unsigned long>(header->columnId) == dragged;
    });
    if (from == headers.end())
        return true;
    // The copy keeps the header alive through the erase, and the index is taken now because the
    // erase invalidates the iterator.
    const ztk::auto_ptr<ColumnHeader> moved = *from;
    const size_t origin = static_cast<size_t>(from - headers.begin());
    headers.erase(from);
    // The target is looked up after the erase, so its position already allows for the gap. A
    // column dropped on itself is no longer in the list here, so it takes the branch below and
    // returns to its old index.
    auto to = std::find_if(headers.begin(), headers.end(), [&](const ztk::auto_ptr<ColumnHeader>& header) {
        return static_cast<unsigned long>(header->columnId) == target;
    });
    if (to == headers.end()) {
        // No such target: the header goes back where it was.
        headers.insert(headers.begin() + static_cast<std::ptrdiff_t>(origin), moved);
        return true;
    }
    headers.insert(before ? to : to + 1, moved);
    return true;
}

// True for columns that findHeader knows, because the comparisons of ordinary rows and groups need
// the header's name to fetch a value.
bool RegistersCtrl::onGetNeededExternalSort(unsigned long column)
{
    return !findHeader(column).empty();
}

// ---- cells ----

bool RegistersCtrl::getSpecialProperty(const ztk::string& column, RegisterEntry* row, ztk::string& text)
{
    const Register& reg = *row->getRegister();
    const bool hexadecimal = m_numericBase == NumericBaseHex;
    // The cell is built in two parts, first the value and then a state suffix. A row without an
    // initialised value can still carry a suffix, so the cell may read just " (pending...)".
    if (column == "Value") {
        text = ztk::string();
        if (row->valueInitialized()) {
            // A value entered while disconnected is kept under "EditValue" and takes the place of
            // the one read. It also bypasses the error text, which belongs to the read value.
            const char* name = row->valueOnDisconnected() ? "EditValue" : "Value";
            if (!row->valueOnDisconnected() && row->valueError())
                text = "error";
            else if (reg.hasValidValue(name))
                text = reg.getValueString(name, hexadecimal);
        }
        // Cancelled takes precedence over pending, so a row in both states shows one suffix. The
        // pending suffix also depends on m_showValuePending.
        if (row->valueCancelled())
            text += " (cancelled)";
        else if (m_showValuePending && row->valuePending())
            text += " (pending...)";
        return true;
    }
    // A saved value that cannot be fetched leaves the cell blank, and the column still counts as
    // handled, so entryCellText does not go on to look for a property of that name.
    if (column == "SavedValue") {
        try {
            text = reg.getValueString("SavedValue", hexadecimal);
        } catch (...) {
            text = ztk::string();
        }
        return true;
    }
    if (column == "BitSize") {
        try {
            // The database text goes through an unsigned number and back, so the size is shown in
            // decimal whatever m_numericBase is. Text that does not convert gives a blank cell.
            text = kcl::toDecimalString(kcl::toUnsigned32(reg.getDatabaseProperty("BitSize", ztk::string()).c_str()));
        } catch (...) {
            text = ztk::string();
        }
        return true;
    }
    return false;
}

// Names offered in the column list besides the registers' own properties. "Category" is not
// computed by getSpecialProperty, so its text comes from the register's properties in
// entryCellText. "SavedValue" is offered just for a grid that can be changed.
void RegistersCtrl::getDisplayableSpecialProperties(std::vector<ztk::string>& names)
{
    names.push_back("Value");
    names.push_back("BitSize");
    names.push_back("Category");
    if (!m_readOnly)
        names.push_back("SavedValue");
}

void RegistersCtrl::onGetMainSubitemParameters(Object row, unsigned long column, Zfw::Ctrl::SubitemQueryFlag query,
                                               Zfw::Ctrl::MainSubitemParameters& params)
{
    // Objects that are not grid entries leave params untouched.
    auto* entry = dynamic_cast<RegisterEntryBase*>(row.get());
    if (!entry)
        return;
    // The entry kind steers all that follows, and the static casts on entries rely on it matching
    // the real class.
    const unsigned long kind = entry->getEntryType();
    // One look-up of the column's header for all the parts asked.
    const ztk::auto_ptr<ColumnHeader> header = kind == registerEntry ? findHeader(column) : ztk::auto_ptr<ColumnHeader>();
    if (query & Zfw::Ctrl::SubitemQueryStyle)
        entryCellStyle(*entry, header.get(), params);
    if (query & Zfw::Ctrl::SubitemQueryText) {
        bool hasText = false;
        Zfw::Ctrl::string text = entryCellText(*entry, header.get(), hasText);
        // Without a text of its own the cell keeps whatever params.text held on entry.
        if (hasText)
            params.text = text;
    }
    if (query & (Zfw::Ctrl::SubitemQueryType | Zfw::Ctrl::SubitemQueryHandler)) {
        // A handler is looked up for the "Value" column of a register row and nowhere else. The
        // other cells, and a value cell whose row has no handler, become plain text cells with a
        // null handler.
        RegisterEntryHandler* handler = nullptr;
        if (kind == registerEntry) {
            if (header && header->name == "Value")
                handler = static_cast<RegisterEntry*>(entry)->getCellHandler().get();
        }
        if (query & Zfw::Ctrl::SubitemQueryType)
            params.cellType = handler ? Zfw::Ctrl::HandlerCell : Zfw::Ctrl::TextCell;
        if (query & Zfw::Ctrl::SubitemQueryHandler)
            params.cellHandler = handler;
    }
}

void RegistersCtrl::entryCellStyle(RegisterEntryBase& entry, const ColumnHeader* header,
                                   Zfw::Ctrl::MainSubitemParameters& params)
{
    COLORREF* colors = params.style.colors;
    switch (entry.getEntryType()) {
    case registerEntry: {
        auto& row = static_cast<RegisterEntry&>(entry);
        setFlags(params.style, false);
        if (!header)
            return;
        // The states are tested in order: disconnected first, then error or change, then the
        // system colours. A bit field's blue is therefore used outside the value column alone.
        if (header->name == "Value") {
            if (row.valueOnDisconnected()) {
                colors[TextColor] = colors[SelTextColor] = kDisconnectedText;
            } else if (row.valueError() || row.valueChanged()) {
                colors[TextColor] = kChangedText;
                colors[SelTextColor] = kChangedSelectedText;
            } else {
                colors[TextColor] = GetSysColor(COLOR_WINDOWTEXT);
                colors[SelTextColor] = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
        } else if (row.getRegister()->isBitfield()) {
            colors[TextColor] = kBitfieldText;
            colors[BackColor] = kWhite;
            colors[SelTextColor] = kWhite;
        }
        // This comes last so that it overrides the colours chosen above. A changed value that also
        // differs from the saved one shows window text on pale yellow instead of red. The test is
        // on the row, so all its cells that have a header are marked.
        if (isHighlightDifference() && row.valueDifferentFromSaved()) {
            colors[BackColor] = kDifferenceBack;
            colors[TextColor] = GetSysColor(COLOR_WINDOWTEXT);
            colors[SelTextColor] = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        return;
    }
    case registerGroupEntry:
    case registerBlockEntry:
        colors[TextColor] = kGroupText;
        colors[BackColor] = kWhite;
        colors[SelTextColor] = kWhite;
        setFlags(params.style, false);
        return;
    case registerInfoEntry:
        colors[TextColor] = kInfoText;
        colors[BackColor] = kWhite;
        colors[SelTextColor] = kInfoText;
        colors[3] = kWhite;
        colors[4] = kInfoText;
        colors[5] = kWhite;
        setFlags(params.style, true);
        return;
    }
}

Zfw::Ctrl::string RegistersCtrl::entryCellText(RegisterEntryBase& entry, const ColumnHeader* header, bool& hasText)
{
    hasText = true;
    switch (entry.getEntryType()) {
    case registerEntry: {
        auto& row = static_cast<RegisterEntry&>(entry);
        // For register rows hasText turns true only when a source knows the column, so that a
        // known but empty property still counts as text and an unknown one does not.
        hasText = false;
        if (!header)
            return {};
        ztk::string text;
        if (getSpecialProperty(header->name, &row, text)) {
            hasText = true;
            return Zfw::Ctrl::string(text);
        }
        const Register& reg = *row.getRegister();
        // Lookup order after the computed columns: a dynamic property hides a database property of
        // the same name.
        if (reg.hasDynamicProperty(header->name))
            text = reg.getDynamicProperty(header->name, ztk::string());
        else if (reg.hasDatabaseProperty(header->name))
            text = reg.getDatabaseProperty(header->name, ztk::string());
        else
            return {};
        hasText = true;
        // Surrounding blanks and line ends are cut for display, so "\r\n Control \t" shows as
        // "Control".
        text.trim("\r\n \t");
        return Zfw::Ctrl::string(text);
    }
    case registerGroupEntry:
    case registerBlockEntry: {
        // Groups and blocks share this caption; an unnamed one reads "Category: [Default]".
        const ztk::string& name = static_cast<RegisterEntryGroup&>(entry).get_name();
        return Zfw::Ctrl::string(ztk::string("Category: ") + (name.empty() ? ztk::string("[Default]") : name));
    }
    case registerInfoEntry:
        return Zfw::Ctrl::string(static_cast<RegisterEntryInfo&>(entry).getText());
    default:
        hasText = false;
        return {};
    }
}

// ---- sorting ----

bool RegistersCtrl::onGetFirstLessData(Object a, bool aCaption, Object b, bool bCaption, unsigned long column)
{
    // A caption and an ordinary row have no order between them, and neither do two captions of
    // different kinds below. False means "a does not go before b".
    if (aCaption != bCaption)
        return false;
    const unsigned long aKind = kindOf(a);
    const unsigned long bKind = kindOf(b);
    try {
        if (aCaption) {
            if (aKind != bKind)
                return false;
            if (aKind == registerGroupEntry)
                return lessGroups(static_cast<RegisterEntryGroup&>(*a), static_cast<RegisterEntryGroup&>(*b), column);
            if (aKind == registerBlockEntry)
                return lessBlocks(static_cast<RegisterEntryGroup&>(*a), static_cast<RegisterEntryGroup&>(*b), column);
            return false;
        }
        if (aKind != registerEntry || bKind != registerEntry)
            return false;
        return lessRows(static_cast<RegisterEntry&>(*a), static_cast<RegisterEntry&>(*b), a, column);
    } catch (...) {
        // A value that cannot be compared keeps the pair's order.
        return false;
    }
}

// Picks one register from each group to stand for it, using the collection's sort key, and
// compares those two on the requested column. Without a header the answer is false, as decided has
// not been set yet.
bool RegistersCtrl::lessGroups(RegisterEntryGroup& a, RegisterEntryGroup& b, unsigned long column)
{
    const ztk::auto_ptr<ColumnHeader> header = findHeader(column);
    bool decided = false;
    if (!header || emptyGroupDecides(a, b, decided))
        return decided;
    const ztk::string sortKey = getCollection().getSortKey();
    const bool bySortKey = sortKey == header->name;
    const Row aFirst = bySortKey ? a.get_first_register() : a.get_min_element(sortKey);
    const Row bFirst = bySortKey ? b.get_first_register() : b.get_min_element(sortKey);
    if (!aFirst || !bFirst)
        return false;
    return lessByValue(*aFirst->getRegister(), *bFirst->getRegister(), header->name);
}

bool RegistersCtrl::lessBlocks(RegisterEntryGroup& a, RegisterEntryGroup& b, unsigned long column)
{
    const ztk::auto_ptr<ColumnHeader> header = findHeader(column);
    bool decided = false;
    if (!header || emptyGroupDecides(a, b, decided))
        return decided;
    // Blocks can be ordered by name, address or size. For other columns the answer is false both
    // ways round, so they count as equal.
    if (header->name == "Name")
        return a.get_name() < b.get_name();
    if (header->name == "Address" || header->name == "BitSize") {
        // The block's smallest number stands for it: a block holding addresses 0x20 and 0x10 is
        // compared as 0x10.
        const Row aFirst = a.get_min_element_numeric(header->name);
        const Row bFirst = b.get_min_element_numeric(header->name);
        if (!aFirst || !bFirst)
            return false;
        return aFirst->getRegister()->getAllValueInt(header->name) < bFirst->getRegister()->getAllValueInt(header->name);
    }
    return false;
}

bool RegistersCtrl::lessRows(RegisterEntry& a, RegisterEntry& b, const Object& aObject, unsigned long column)
{
    if (parentRegisterRow(aObject)) {
        // Bit fields keep ascending "Ordinal" order: the tree control swaps the pair when
        // it sorts descending, and this undoes it.
        bool descending = false;
        int sortColumn = 0;
        getTreeCtrl().getSortColumn(descending, sortColumn);
        // With ordinals 0 and 3 in a descending sort, the pair (0, 3) answers 3 < 0, false, and
        // (3, 0) answers true. Once the tree has swapped the result, 0 comes first again.
        const unsigned long aOrdinal = a.getRegister()->getAllValueInt("Ordinal");
        const unsigned long bOrdinal = b.getRegister()->getAllValueInt("Ordinal");
        return descending ? bOrdinal < aOrdinal : aOrdinal < bOrdinal;
    }
    const ztk::auto_ptr<ColumnHeader> header = findHeader(column);
    if (!header)
        return false;
    return lessByValue(*a.getRegister(), *b.getRegister(), header->name);
}

} // namespace KavrelCtrls
