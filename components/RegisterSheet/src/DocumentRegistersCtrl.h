// The register grid of a register document: answers the grid's host hooks from its document,
// adds the "ChipID" and "Bitfield" texts, handles Group Categories, Highlight Difference and
// Register Dump itself, hands the one selected register to the help bar, follows the
// "MarkPendingRegisters" setting and opens selected registers in a new worksheet.
#pragma once

#include "RegisterSheet.h"

#include "FrameCommon/Event.h"
#include "grid/RegistersCtrl.h"
#include "kcl/GIT_Ptr.h"
#include "ztk/crit_sect.h"

namespace RegisterDocument {

class RegistersCtrl : public KavrelCtrls::RegistersCtrl {
public:
    struct SelectionFrame {};

    static constexpr const char* kDumpHeader = "All Registers on Document";

    // For a document's own frame: editable, grouped as the document says, the six default
    // columns when the document has none.
    explicit RegistersCtrl(RegisterSheet& document);
    // For a selection frame: grouped, no default columns, the document's registers cleared.
    RegistersCtrl(RegisterSheet& document, SelectionFrame);
    ~RegistersCtrl() override;

    // The form view deletes the control.
    void destroy() override {}
    bool getSpecialProperty(const ztk::string& column, KavrelCtrls::RegisterEntry* row, ztk::string& text) override;
    void getDisplayableSpecialProperties(std::vector<ztk::string>& names) override;

    void markModified(bool modified) override;
    int nextColumnId() override;
    // Runs on the grid's worker: the project the GUI thread last took from the shell.
    void getProject(IKV_Project** project) override;
    const Headers& getHeaders() const override { return m_document.headers(); }
    Headers& getHeaders() override { return m_document.headers(); }
    const KavrelCtrls::RegisterEntryCollection& getCollection() const override { return m_document.registers(); }
    KavrelCtrls::RegisterEntryCollection& getCollection() override { return m_document.registers(); }
    Components& getComponents() override { return m_chips; }
    // Adds the names not held yet; a held name keeps its component.
    void mergeComponents(const Components& components) override;
    bool isHighlightDifference() override { return m_highlightDifference; }
    void setHighlightDifference(bool highlight) override { m_highlightDifference = highlight; }
    bool isEditable() override { return true; }
    // Opens the selected registers (with the rows of selected groups) in a new worksheet.
    void showRegistersInCategory() override;

    void onSelChanged() override;

    // A shell event: every one renews the project the worker uses; 11 (settings changed) also
    // applies "MarkPendingRegisters" (only "true" turns it on; an absent setting changes nothing).
    void handleEvent(const FrameCommon::Event& event);

    void OnGroupCategories();
    void OnUpdateGroupCategories(CCmdUI* command);
    void OnHighlightDifference();
    void OnUpdateHighlightDifference(CCmdUI* command);
    void OnDump();
    void OnUpdateDump(CCmdUI* command);

    RegisterSheet& document() const { return m_document; }
    using KavrelCtrls::RegistersCtrl::isInlineEditorActive;

protected:
    DECLARE_MESSAGE_MAP()

private:
    class EventPart;

    void addDefaultColumns();
    void registerForEvents();
    void applyMarkPendingSetting();
    void renewProject();
    void repaintGrid();
    void showHelpForSelection();

    RegisterSheet& m_document;
    bool m_highlightDifference = true;
    Components m_chips;
    ztk::auto_ptr<FrameCommon::IEventHandler> m_eventPart;
    ztk::crit_sect m_projectLock;
    kcl::GIT_Ptr<IKV_Project> m_project;
};

} // namespace RegisterDocument
