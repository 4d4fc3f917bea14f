// In-place editing of the grid: which editor a cell gets, the deferred end of an edit, and the
// changes it makes: a new "Value" is written to the board, "SavedValue" is merged into the
// register and its bit fields, any other property changes the host document.
#include "grid/RegistersCtrl.h"
#include "grid/RowKinds.h"

#include "Messages.h"
#include "editors/BitFieldsHandler.h"

#include <kcl/Conversions.h>
#include <ztk/exception.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace KavrelCtrls {

namespace {

using Object = Zfw::Ctrl::Object;

constexpr char kCategoryPrefix[] = "Category: ";

bool hasHexPrefix(const std::string& text)
{
    return text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Digits of the base only, at most 32 bits; anything else throws kcl::EConversion.
unsigned long parseDigits(const std::string& text, int base)
{
    if (text.empty())
        kcl::parseUnsigned(text.c_str()); // throws for the empty text
    unsigned long long value = 0;
    for (char character : text) {
        // The appended "?" makes the text unparsable, so parseUnsigned has to throw; the digit
        // computation below relies on never seeing a character outside the base.
        if (!kcl::isDigit(character, base))
            kcl::parseUnsigned(("0x" + text + "?").c_str()); // throws naming the text
        const int digit = std::isdigit(static_cast<unsigned char>(character))
                              ? character - '0'
                              : std::toupper(static_cast<unsigned char>(character)) - 'A' + 10;
        // value is at most 0xFFFFFFFF before each step, so the 64-bit product can't overflow. For
        // "4294967296" the last step is 429496729 * 10 + 6 = 4294967296, one above the limit, and
        // throws.
        value = value * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
        if (value > 0xFFFFFFFFull)
            kcl::parseUnsigned("4294967296?");
    }
    return static_cast<unsigned long>(value);
}

// Shifting a 32-bit value by 32 or more is undefined in C++, so such a StartBit gives 0 here and
// in shiftedRight.
unsigned long shiftedLeft(unsigned long value, unsigned long bits)
{
    return bits >= 32 ? 0 : static_cast<unsigned long>((static_cast<uint32_t>(value) << bits) & 0xFFFFFFFFu);
}

unsigned long shiftedRight(unsigned long value, unsigned long bits)
{
    return bits >= 32 ? 0 : static_cast<unsigned long>(static_cast<uint32_t>(value) >> bits);
}

} // namespace

EditorType RegistersCtrl::getFieldEditorType(const ztk::string& column) const
{
    if (column == "Value" || column == "SavedValue" || column == "Category")
        return textEditor;
    if (column == "NumericBase")
        return listEditor;
    return noEditor;
}

bool RegistersCtrl::isInlineEditorActive()
{
    return getTreeCtrl().isEditing() || m_customInlineEditActive;
}

// The base is chosen in order: a 0x prefix, then a hexadecimal display base, then the digits
// themselves. So "10" is 16 in a hexadecimal grid and 10 in a decimal one, while "1F" reads as 31
// in both. Blanks around the text are dropped; empty or malformed text and numbers above 32 bits
// throw, which changeRegisters catches.
unsigned long RegistersCtrl::parseValueText(const ztk::string& typed) const
{
    ztk::string text = typed;
    text.trim("\r\n \t");
    if (hasHexPrefix(text))
        return parseDigits(text.substr(2), 16);
    if (m_numericBase == NumericBaseHex)
        return parseDigits(text, 16);
    const bool hexLetter = std::any_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)); });
    return parseDigits(text, hexLetter ? 16 : 10);
}

// Tells the tree whether to open its own text editor. False doesn't always mean that the cell is
// fixed: its column may belong to the row's cell handler, or the combo box for "NumericBase" has
// been started here instead.
bool RegistersCtrl::onBeginEditLabel(Zfw::Ctrl::ELabelEditSource, Object row, CRect cell, unsigned long column)
{
    switch (kindOf(row)) {
    case registerGroupEntry:
        return !static_cast<RegisterEntryGroup&>(*row).isPersistant();
    case registerEntry: {
        const Row entry(static_cast<RegisterEntry*>(row.get()));
        if (ztk::auto_ptr<RegisterEntryHandler> handler = entry->getCellHandler())
            if (handler->columnId == column)
                return false;
        const ztk::auto_ptr<ColumnHeader> header = findHeader(column);
        if (!header)
            return false;
        const EditorType editor = getFieldEditorType(header->name);
        if (editor == textEditor) {
            m_editColumn = header->name;
            return true;
        }
        if (editor == listEditor && header->name == "NumericBase")
            runSizeEditor(entry, cell, column, {{"16", 16}, {"10", 10}},
                          kcl::toDecimalString(static_cast<unsigned long>(m_numericBase)));
        return false;
    }
    default:
        return false;
    }
}

// Posts the edit instead of applying it, so that the work of endEditLabel, which can reload the
// tree, waits until this callback has returned.
bool RegistersCtrl::onEndEditLabel(Object row, Zfw::Ctrl::string text, unsigned long column)
{
    CWnd* tree = getTreeCtrl().getWnd();
    if (!tree || !tree->GetSafeHwnd())
        return false;
    auto record = std::make_unique<EndEditRecord>(EndEditRecord{std::move(row), std::move(text), column});
    // Ownership travels in WPARAM: once posted, the receiver of the message has to free the
    // record. If posting fails, unique_ptr deletes it and the edit is dropped.
    if (PostMessageA(tree->GetSafeHwnd(), MSG_ENDLABELEDIT, reinterpret_cast<WPARAM>(record.get()), 0))
        record.release();
    return false;
}

void RegistersCtrl::endEditLabel(Object row, Zfw::Ctrl::string text, unsigned long column)
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    switch (kindOf(row)) {
    case registerGroupEntry: {
        auto& group = static_cast<RegisterEntryGroup&>(*row);
        if (group.isPersistant())
            return;
        ztk::string name = text.convertToANSI();
        // Strips the ten characters of the prefix, so "Category: Timers" renames the group to
        // "Timers"; a name typed without the prefix is used whole.
        if (name.compare(0, sizeof kCategoryPrefix - 1, kCategoryPrefix) == 0)
            name = name.substr(sizeof kCategoryPrefix - 1);
        // Taken before the rename and the reload; afterwards the group is looked up by its new
        // name to restore its open state.
        const bool wasOpen = tree.isEntryOpen(row);
        getCollection().renameGroup(group.get_name(), name);
        markModified(true);
        tree.reload();
        if (wasOpen)
            if (ztk::auto_ptr<RegisterEntryGroup> renamed = getCollection().findGroup(name, false))
                tree.openEntry(Object(renamed), true);
        return;
    }
    case registerEntry: {
        Rows rows;
        getSelectedRegisterEntries(rows, true);
        const ztk::auto_ptr<ColumnHeader> header = findHeader(column);
        if (!header)
            return;
        // An edit of a row outside the selection changes that row alone.
        const Row edited(static_cast<RegisterEntry*>(row.get()));
        if (std::find(rows.begin(), rows.end(), edited) == rows.end())
            rows.assign(1, edited);
        changeRegisters(rows, header->name, text.convertToANSI());
        // changeRegisters may have erased rows whose register refused the value, so the list can
        // be empty by now.
        if (!rows.empty())
            tree.ensureVisible(Object(rows.front()));
        return;
    }
    default:
        return;
    }
}

// rows is input and output: the "Value" branch removes the rows whose register refuses the value.
// Bad text throws out of parseValueText before anything is changed, and with changed still false
// the edit ends without a message.
void RegistersCtrl::changeRegisters(Rows& rows, ztk::string property, const ztk::string& text)
{
    bool changed = false;
    try {
        std::vector<ztk::string> oldTexts;
        // oldTexts runs parallel to rows, and updateChange receives both, so a row erased below
        // takes its old text with it.
        for (const Row& row : rows)
            oldTexts.push_back(row->getRegister()->getDynamicProperty(property, ztk::string()));
        const bool hexadecimal = m_numericBase == NumericBaseHex;
        if (property == "Value") {
            const unsigned long value = parseValueText(text);
            std::vector<unsigned long> values;
            // i advances only when a row stays, since an erase moves the next row into its place.
            // With rows A, B and C and B refusing, A and C remain, with two old texts and two
            // equal values.
            for (size_t i = 0; i < rows.size();) {
                if (!rows[i]->getRegister()->valueWithinBoundaries(value)) {
                    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
                    oldTexts.erase(oldTexts.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                values.push_back(value);
                ++i;
            }
            writeAndReadRegisters(rows, values);
        } else if (property == "SavedValue") {
            const unsigned long value = parseValueText(text);
            ztk::string typed = text;
            typed.trim("\r\n \t");
            for (const Row& row : rows) {
                const ztk::auto_ptr<Register>& reg = row->getRegister();
                if (!reg->valueWithinBoundaries(value))
                    continue;
                Row current = row;
                unsigned long combined = value;
                if (reg->getDatabaseProperty("ObjectType", ztk::string()) != "Bitfield") {
                    // Kept as typed where the text reads the same without the display base;
                    // bare hexadecimal digits are stored with their prefix.
                    const bool plainDecimal = !hexadecimal && std::all_of(typed.begin(), typed.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c)) != 0;
                    });
                    // In a decimal grid "31" and "0x1F" are stored as typed, while "1F" goes
                    // through setValueInt as 31. In a hexadecimal grid "10" goes through it as 16.
                    if (hasHexPrefix(typed) || plainDecimal)
                        reg->setValueString("SavedValue", typed);
                    else
                        reg->setValueInt("SavedValue", value);
                    changed = true;
                } else if (Row parent = parentRegisterRow(Object(row))) {
                    const unsigned long start = reg->getDatabaseProperty("StartBit", 0ul);
                    const ztk::auto_ptr<Register>& parentRegister = parent->getRegister();
                    // A parent without a saved value counts as 0. Reading it anew for each row
                    // lets several selected fields of one register build on each other's result.
                    const unsigned long old =
                        parentRegister->hasValidValue("SavedValue") ? parentRegister->getValueInt("SavedValue") : 0;
                    // Clears the field's bits in the old value and puts the new ones in. With old
                    // 0xAB, StartBit 4, maximum 0xF and value 3: 0xAB & ~0xF0 = 0x0B, and 0x0B |
                    // 0x30 = 0x3B.
                    combined = (old & ~shiftedLeft(reg->getMaxValue(), start)) | shiftedLeft(value, start);
                    parentRegister->setValueInt("SavedValue", combined);
                    changed = true;
                    current = parent;
                }
                // For a bit field with a parent row, current is that parent, so the sibling fields
                // are rewritten too and agree with the combined value. Of 0x3B, a field with
                // StartBit 4 and maximum 0xF gets (0xF0 & 0x3B) >> 4 = 3.
                if (current->hasSubRegisters())
                    for (const Row& field : current->getSubRegisters()) {
                        const ztk::auto_ptr<Register>& fieldRegister = field->getRegister();
                        const unsigned long start = fieldRegister->getDatabaseProperty("StartBit", 0ul);
                        const unsigned long part =
                            shiftedRight(shiftedLeft(fieldRegister->getMaxValue(), start) & combined, start);
                        fieldRegister->setDynamicProperty("SavedValue", kcl::toString(part, hexadecimal));
                        changed = true;
                    }
            }
            markModified(true);
        } else {
            for (const Row& row : rows) {
                row->getRegister()->setDynamicProperty(property, text);
                changed = true;
            }
            markModified(true);
        }
        // A change of the property that rows are grouped by can move them between groups, so the
        // collection is updated before the refresh. The new group and those old ones still found
        // are then opened, to keep the rows in view.
        const bool groupKey = getCollection().getGroupKey() == property;
        if (groupKey)
            getCollection().updateChange(rows, property, oldTexts, text);
        refreshRegisters(rows);
        if (groupKey) {
            Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
            if (ztk::auto_ptr<RegisterEntryGroup> group = getCollection().findGroup(text, false))
                tree.openEntry(Object(group), true);
            for (const ztk::string& old : oldTexts)
                if (ztk::auto_ptr<RegisterEntryGroup> group = getCollection().findGroup(old, false))
                    tree.openEntry(Object(group), true);
        }
    } catch (...) {
        // Changes made before the failure stay: the host and the tree learn of them.
        if (changed) {
            // The "Value" branch never sets changed, so a failed write to the board doesn't mark
            // the document as modified.
            markModified(true);
            getTreeCtrl().reload();
        }
    }
}

// Starts an edit on the first selected row as if the character had been typed into it. False means
// that no register row is selected or no column was found to edit.
bool RegistersCtrl::editSelectionValue(char character, bool withValue)
{
    Rows rows;
    getSelectedRegisterEntries(rows, true);
    if (rows.empty())
        return false;
    m_editColumn = findEditLabel();
    const ztk::auto_ptr<ColumnHeader> header = findHeader(m_editColumn);
    if (!header)
        return false;
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    tree.ensureVisible(Object(rows.front()));
    tree.editLabel(Object(rows.front()), header->columnId);
    HWND editor = GetFocus();
    ztk::string text;
    const ztk::auto_ptr<Register>& reg = rows.front()->getRegister();
    if (withValue && reg->hasValidValue("Value"))
        text = reg->getValueString("Value", m_numericBase == NumericBaseHex);
    if (editor) {
        SendMessageA(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // End puts the caret behind the old text before the character arrives, so "12" and '3'
        // give "123". Without a value the editor holds the character alone.
        SendMessageA(editor, WM_KEYDOWN, VK_END, 1);
        SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(character), 1);
    }
    return true;
}

// The last edited column wins; until there is one, the first text column in header order is used.
ztk::string RegistersCtrl::findEditLabel() const
{
    if (!m_editColumn.empty())
        return m_editColumn;
    for (const ztk::auto_ptr<ColumnHeader>& header : getHeaders())
        if (getFieldEditorType(header->name) == textEditor)
            return header->name;
    return ztk::string();
}

// Changes no state despite its name: it returns the first text column in header order other than
// m_editColumn, or m_editColumn when there is no other.
ztk::string RegistersCtrl::setNextEditLabel() const
{
    for (const ztk::auto_ptr<ColumnHeader>& header : getHeaders())
        if (getFieldEditorType(header->name) == textEditor && header->name != m_editColumn)
            return header->name;
    return m_editColumn;
}

void RegistersCtrl::runSizeEditor(const Row& row, CRect& rect, unsigned long column, const ComboItems& items,
                                  const ztk::string& current)
{
    if (!row)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator*");
    InlineComboBox& combo = getInlineCombo();
    // The items are kept in the combo object and, once its window exists, in the list box as well.
    // Both are emptied, or choices of an earlier edit could remain.
    combo.resetContent();
    if (combo.GetSafeHwnd())
        combo.SendMessage(CB_RESETCONTENT);
    for (const auto& [text, value] : items)
        combo.addString(text, static_cast<unsigned long>(value));
    runInlineComboEdit(false, Object(row), current, column, rect);
}

void RegistersCtrl::addEntryHandlers()
{
    Rows rows;
    getCollection().getTopLevelRegisterEntries(rows, false);
    const ztk::auto_ptr<ColumnHeader> value = findHeader(ztk::string("Value"));
    for (const Row& row : rows) {
        // Rows that already have a handler keep it, so the method can run again after rows were
        // added.
        if (row->getCellHandler())
            continue;
        ztk::auto_ptr<RegisterEntryHandler> handler(new BitFieldsHandler(row.get()));
        handler->setParent(getTreeCtrl().getWnd());
        handler->setControl(this);
        handler->setRow(Object(row));
        if (value) {
            // columnId ties the handler to the "Value" column, where onBeginEditLabel then refuses
            // the tree's text editor. Bit field rows get no handler here, since the list holds
            // top-level rows only.
            handler->columnName = value->name;
            handler->columnId = static_cast<unsigned long>(value->columnId);
        }
        row->setCellHandler(handler);
    }
}

} // namespace KavrelCtrls
