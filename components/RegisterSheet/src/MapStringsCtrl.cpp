/*
 * Shows a flat two-column list of names and their mapped texts and lets the user change the second
 * column in a combo box. The entries own the data: the tree asks for headers, rows and cells
 * through the onGet callbacks, and a finished edit writes back into the entry. getMappings then
 * reads the texts in row order. The free function at the end narrows the combo box's list as the
 * user types.
 */
#include "MapStringsCtrl.h"

#include "ComboBoxDisplayer.h"

#include <algorithm>
#include <cctype>

namespace RegisterDocument {

namespace {

// The column numbers also index m_headings, so they must stay 0 and 1.
constexpr unsigned long kNameColumn = 0;
constexpr unsigned long kMappedColumn = 1;
constexpr int kDefaultWidth = 200;
const char* const kDoNotImport = "Do not import";

std::wstring wide(const std::string& text)
{
    return Zfw::Ctrl::string(ztk::string(text.c_str())).convertToWide();
}

std::string upper(std::string text)
{
    // Going through unsigned char matters: std::toupper is undefined for negative values, which a
    // signed char gives for codes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Null for the empty root object and for rows of another type; callers test for it.
MapStringsCtrl::Entry* entryOf(const Zfw::Ctrl::Object& row)
{
    return dynamic_cast<MapStringsCtrl::Entry*>(row.get());
}

} // namespace

// The window has to exist before the settings below are applied, so a failed creation returns
// first.
bool MapBaseCtrl::create(CWnd* parent)
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    if (!tree.create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 0, 0), parent, 1, false, nullptr))
        return false;
    initialize();
    // A flat list of two columns with an editable second one.
    tree.setHierarchyLines(false);
    tree.setCheckBoxes(false);
    tree.setGlobalCheckBox(false);
    tree.setMultiLineRows(false);
    tree.setHeaderVisible(true);
    tree.setHeaderPushButtons(false);
    tree.setTreeLinesMode(0);
    tree.setFullRowSelection(true);
    tree.setSingleSelection(true);
    tree.setImages(false);
    tree.setGridLines(true);
    tree.refresh();
    return true;
}

MapStringsCtrl::MapStringsCtrl(std::string nameHeading, std::string mappedHeading)
    : m_headings{std::move(nameHeading), std::move(mappedHeading)}
{
}

MapStringsCtrl::~MapStringsCtrl() = default;

// With choices A and B, the names A and C give A mapped to "A" and C mapped to an empty text.
// Repeated names each get their own row. The tree is not reloaded here.
void MapStringsCtrl::setEntries(const std::vector<std::string>& choices, const std::vector<std::string>& names)
{
    m_choices = choices;
    m_entries.clear();
    for (const std::string& name : names) {
        const bool known = std::find(choices.begin(), choices.end(), name) != choices.end();
        ztk::auto_ptr<Entry> entry(new Entry(name, known ? name : std::string()));
        // The tree may have no window yet at this point; onGetMainSubitemParameters hands the
        // displayer the current one later.
        entry->displayer = new ComboBoxDisplayer(wide(entry->mapped), getTreeCtrl().getWnd(), this, entry.get());
        m_entries.push_back(entry);
    }
}

void MapStringsCtrl::getMappings(std::vector<std::string>& mappings) const
{
    mappings.clear();
    for (const auto& entry : m_entries)
        mappings.push_back(entry->mapped);
}

void MapStringsCtrl::setColumnWidths(int width)
{
    getTreeCtrl().setColumnWidth(width, static_cast<int>(kNameColumn));
    getTreeCtrl().setColumnWidth(width, static_cast<int>(kMappedColumn));
}

void MapStringsCtrl::onGetHeaderColumns(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>& columns)
{
    // A list that is already filled is left alone, so the columns are not added twice.
    if (!columns.empty())
        return;
    for (unsigned long column : {kNameColumn, kMappedColumn})
        columns.push_back(new Zfw::Ctrl::ColumnHdr(Zfw::Ctrl::string(ztk::string(m_headings[column].c_str())),
                                                   kDefaultWidth, static_cast<int>(column)));
}

void MapStringsCtrl::onGetMainEntryParameters(Zfw::Ctrl::Object row, Zfw::Ctrl::EntryQueryFlag query,
                                              Zfw::Ctrl::MainEntryParameters& params)
{
    // Only the root, an empty object, has children; leaving early for a real row keeps the list
    // flat.
    if (row)
        return;
    if (query & Zfw::Ctrl::EntryQueryChildCount)
        params.childCount = static_cast<unsigned long>(m_entries.size());
    if (query & Zfw::Ctrl::EntryQueryChildren)
        for (const auto& entry : m_entries)
            params.children.push_back(Zfw::Ctrl::Object(entry.get()));
}

void MapStringsCtrl::onGetMainSubitemParameters(Zfw::Ctrl::Object row, unsigned long column,
                                                Zfw::Ctrl::SubitemQueryFlag query, Zfw::Ctrl::MainSubitemParameters& params)
{
    Entry* entry = entryOf(row);
    if (!entry)
        return;
    if (query & Zfw::Ctrl::SubitemQueryText)
        params.text = Zfw::Ctrl::string(ztk::string((column == kMappedColumn ? entry->mapped : entry->name).c_str()));
    if (column != kMappedColumn || !entry->displayer)
        return;
    // The displayer keeps its own text and window, so both are renewed from the entry before it is
    // handed out for drawing.
    entry->displayer->setText(wide(entry->mapped));
    entry->displayer->setWindow(getTreeCtrl().getWnd());
    if (query & Zfw::Ctrl::SubitemQueryType)
        params.cellType = Zfw::Ctrl::DrawerCell;
    if (query & Zfw::Ctrl::SubitemQueryDrawer)
        params.drawer = entry->displayer.get();
}

bool MapStringsCtrl::onBeginEditLabel(Zfw::Ctrl::ELabelEditSource, Zfw::Ctrl::Object row, CRect cell,
                                      unsigned long column)
{
    Entry* entry = entryOf(row);
    if (!entry || column != kMappedColumn)
        return false;
    KavrelCtrls::InlineComboBox& combo = getInlineCombo();
    combo.resetContent();
    combo.addString("", 0);
    // Value 0 belongs to the empty text, so choices A and B get 1 and 2.
    unsigned long value = 1;
    for (const std::string& choice : m_choices)
        combo.addString(choice.c_str(), value++);
    runInlineComboEdit(true, row, entry->mapped.c_str(), kMappedColumn, cell);
    // False is returned even though the combo box is already running; its text comes back through
    // onEndEditLabel.
    return false;
}

bool MapStringsCtrl::onEndEditLabel(Zfw::Ctrl::Object row, Zfw::Ctrl::string text, unsigned long column)
{
    Entry* entry = entryOf(row);
    if (!entry || column != kMappedColumn)
        return false;
    // Any text is accepted, not just one of m_choices, so "Do not import" reaches getMappings as
    // that literal string.
    entry->mapped = text.convertToANSI().c_str();
    getTreeCtrl().updateEntry(row, 1);
    return true;
}

// With the items "", "U1" and "U2", typing "u2" gives "Do not import" and "U2". An empty text is
// found in every item, so it gives "Do not import" followed by all three.
void filterChoices(ztk::string typed, KavrelCtrls::InlineComboBox::Items all, KavrelCtrls::InlineComboBox::Items& matching)
{
    std::string text = typed.c_str();
    // Without this, a cell already holding "Do not import" would filter away the real choices when
    // its list opens.
    if (text.find(kDoNotImport) != std::string::npos)
        text.clear();
    text = upper(text);
    matching.clear();
    for (const auto& item : all)
        if (upper(item.first.c_str()).find(text) != std::string::npos)
            matching.push_back(item);
    // The check on the first item avoids a second copy. The inserted item shares value 0 with the
    // empty text, so the two differ by text alone.
    if (matching.empty() || std::string(matching.front().first.c_str()) != kDoNotImport)
        matching.insert(matching.begin(), KavrelCtrls::InlineComboBox::Item(ztk::string(kDoNotImport), 0ul));
}

} // namespace RegisterDocument
