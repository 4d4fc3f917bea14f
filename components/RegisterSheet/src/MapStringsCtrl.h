// The grid of the chip mapping: one row per name (column 0, fixed) and its mapped text
// (column 1), chosen in an in-place combo box of the choices that narrows while the user types.
// General: any list of strings mapped to a choice list of strings.
#pragma once

#include "ComboBoxDisplayer.h"

#include "grid/TreeCtrlBase.h"

#include <string>
#include <vector>

namespace RegisterDocument {

// The tree-list window of a mapping grid.
class MapBaseCtrl : public KavrelCtrls::TreeCtrlBase {
public:
    // A visible child with both scroll bars and id 1, the editors' fonts, the flat list's
    // display settings; false when the window cannot be created.
    bool create(CWnd* parent);
    // Deletes the controller.
    void release() { delete this; }
};

class MapStringsCtrl : public MapBaseCtrl {
public:
    class Entry : public ztk::ref_obj {
    public:
        Entry(std::string name_, std::string mapped_) : name(std::move(name_)), mapped(std::move(mapped_)) {}
        std::string name;
        std::string mapped;
        ztk::auto_ptr<ComboBoxDisplayer> displayer;
    };

    MapStringsCtrl(std::string nameHeading, std::string mappedHeading);
    ~MapStringsCtrl() override;

    // One row per name, in order; a name that is one of the choices starts mapped to itself.
    void setEntries(const std::vector<std::string>& choices, const std::vector<std::string>& names);
    // Every row's mapped text, in row order.
    void getMappings(std::vector<std::string>& mappings) const;
    const std::vector<ztk::auto_ptr<Entry>>& entries() const { return m_entries; }
    void setColumnWidths(int width);

    void onGetHeaderColumns(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>& columns) override;
    void onGetMainEntryParameters(Zfw::Ctrl::Object row, Zfw::Ctrl::EntryQueryFlag query,
                                  Zfw::Ctrl::MainEntryParameters& params) override;
    void onGetMainSubitemParameters(Zfw::Ctrl::Object row, unsigned long column, Zfw::Ctrl::SubitemQueryFlag query,
                                    Zfw::Ctrl::MainSubitemParameters& params) override;
    // Column 1 opens the combo box of the empty text and the choices; answers false.
    bool onBeginEditLabel(Zfw::Ctrl::ELabelEditSource source, Zfw::Ctrl::Object row, CRect cell,
                          unsigned long column) override;
    // Column 1 takes the text; other columns refuse.
    bool onEndEditLabel(Zfw::Ctrl::Object row, Zfw::Ctrl::string text, unsigned long column) override;

private:
    std::string m_headings[2];
    std::vector<std::string> m_choices;
    std::vector<ztk::auto_ptr<Entry>> m_entries;
};

// The combo box's filter: the items whose text holds the typed text (any case), "Do not
// import" first; typed text holding "Do not import" counts as empty.
void filterChoices(ztk::string typed, KavrelCtrls::InlineComboBox::Items all, KavrelCtrls::InlineComboBox::Items& matching);

} // namespace RegisterDocument
