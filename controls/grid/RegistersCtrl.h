// The register grid: the controller of one tree-list control that shows a host's register
// collection (groups, registers, bit fields) with columns, edits values in place and reads and
// writes registers on its own background worker. It owns none of the data it shows: a host
// class derives from it and answers the thirteen hooks (collection, headers, core project,
// settings, the modified flag).
#pragma once

#include "ControlsApi.h"
#include "grid/ColumnHeader.h"
#include "grid/RegisterGridState.h"
#include "grid/RegistersCtrlDropTarget.h"
#include "grid/RegisterTaskGroup.h"
#include "grid/TreeCtrlBase.h"

#include <afxcmn.h>
#include "model/RegisterEntryCollection.h"

#include <CKavrel7Pointers.h>
#include <ZXml/Node.h>
#include <ztk/crit_sect.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KavrelCtrls {

class KAVRELCTRLS_API RegistersCtrl : public TreeCtrlBase, public RegisterGridState {
public:
    using Row = ztk::auto_ptr<RegisterEntry>;
    using Rows = RegisterEntry::Rows;
    using Object = Zfw::Ctrl::Object;
    using Headers = std::vector<ztk::auto_ptr<ColumnHeader>>;
    using Registers = std::vector<ztk::auto_ptr<Register>>;
    using Groups = std::vector<ztk::auto_ptr<RegisterEntryGroup>>;
    using Components = std::map<std::string, IKV_ElectronicComponentPtr>;
    using ComboItems = std::vector<std::pair<ztk::string, int>>;
    using Names = std::vector<ztk::string>;
    using ColumnCandidates = KavrelCtrls::ColumnCandidates;

    // The rows a worker asked to be redrawn, taken by the GUI thread all at once: one posted
    // redraw serves every row added until it is taken.
    class KAVRELCTRLS_API SyncData {
    public:
        virtual ~SyncData() = default;
        // True when no redraw is outstanding: the caller posts one (and tells of a failed post).
        bool add(const Rows& rows);
        void postFailed();
        Rows takeAll();
        void clear();

    private:
        ztk::crit_sect m_lock;
        Rows m_rows;
        bool m_posted = false;
    };

    RegistersCtrl();
    ~RegistersCtrl() override;

    // Creates the tree window in the parent and hooks its window procedure; false when the
    // window cannot be created (nothing else is set up then).
    virtual bool create(CWnd* parent);
    virtual void destroy();
    virtual bool isValid();
    // Texts of the computed columns ("Value", "SavedValue", "BitSize"); false for others.
    virtual bool getSpecialProperty(const ztk::string& column, RegisterEntry* row, ztk::string& text);
    // Appends the computed columns' names.
    virtual void getDisplayableSpecialProperties(std::vector<ztk::string>& names);

    // Host hooks.
    virtual void markModified(bool modified) = 0;
    virtual int nextColumnId() = 0;
    // Called on the grid's worker thread; the project with one reference, or null.
    virtual void getProject(IKV_Project** project) = 0;
    virtual const Headers& getHeaders() const = 0;
    virtual Headers& getHeaders() = 0;
    virtual const RegisterEntryCollection& getCollection() const = 0;
    virtual RegisterEntryCollection& getCollection() = 0;
    virtual Components& getComponents() = 0;
    virtual void mergeComponents(const Components& components) = 0;
    virtual bool isHighlightDifference() = 0;
    virtual void setHighlightDifference(bool highlight) = 0;
    virtual bool isEditable() = 0;
    virtual void showRegistersInCategory() = 0;

    virtual void onUpdate(unsigned long long hint, Object object);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isImmediateWriteMode() const { return m_immediateWriteMode; }
    void setImmediateWriteMode(bool immediate) { m_immediateWriteMode = immediate; }
    bool isShowValuePending() const { return m_showValuePending; }
    void setShowValuePending(bool show) { m_showValuePending = show; }
    bool isGroupCategories() const { return m_groupCategories; }
    void setGroupCategories(bool group) { m_groupCategories = group; }
    bool isShowCustomControl() const override { return m_showCustomControl; }
    void setCustomView(bool custom) { m_showCustomControl = custom; }
    bool getCustomeInlineEditActive() const { return m_customInlineEditActive; }
    void setCustomInlineEditActive(bool active) override { m_customInlineEditActive = active; }
    bool isShowCategories();
    NumericBase getNumericBase() const override { return m_numericBase; }
    void setNumericBase(NumericBase base);
    Object getLastClickedObject() const override { return m_lastClicked; }
    unsigned long getStep() const { return m_step; }
    const ztk::string& getEditColumn() const { return m_editColumn; }

    // Rows, selection and refresh.
    void addRegisters(const Registers& registers, CPoint point);
    void deleteRegisterEntries(const Rows& rows);
    ztk::auto_ptr<RegisterEntryGroup> findParentGroup(const Row& row) const;
    void appendDependentRegisterEntries(const Row& row, bool withAncestors, Rows& out) const;
    void getDependents(const Rows& rows, Rows& out);
    void appendTree(const Row& row, std::set<RegisterEntry*>& visited, Rows& out);
    void expandGroups();
    void collapseGroups();
    // GUI thread: redraws each row's register row and all its bit-field rows.
    void refreshRegisters(const Rows& rows);
    // Any thread: queues the rows and posts one redraw message.
    void postRefreshRegisters(const Rows& rows);
    unsigned long getEntryType(CPoint point) const;
    unsigned long geSelectionSize() const;
    void getSelectedRegisterEntries(Rows& out, bool withGroups) const;
    void getSelectedEntries(Rows& registers, Groups& groups) const;
    bool getSelectedGroup(ztk::auto_ptr<RegisterEntryGroup>& group) const;
    Row getFirstSelectedRegisterEntry() const;

    // Background reads and writes.
    void readRegisters(const Rows& rows);
    void writeRegisters(const Rows& rows, const std::vector<unsigned long>& values);
    // Writes, then reads the written rows' registers with all their bit fields.
    void writeAndReadRegisters(const Rows& rows, const std::vector<unsigned long>& values);
    void OnActiveTaskCancel();
    void OnUpdateActiveTaskCancel(CCmdUI* command);
    RegisterTaskGroup& getTaskGroup() { return m_taskGroup; }
    // The host's project on the worker thread; E_POINTER when there is none.
    IKV_ProjectPtr projectForWorker();

    // Editing: applies the text to the rows' registers; "Value" is written to the board.
    void changeRegisters(Rows& rows, ztk::string property, const ztk::string& text);

    // Commands; each Can predicate holds the rule of its update handler.
    void OnReadAll();
    void OnWriteAll();
    void OnReadSelected();
    void OnWriteSelected();
    void OnSaveAll();
    void OnSaveSelected();
    void OnExpandAllCategories();
    void OnCollapseAllCategories();
    void OnSelectAll();
    void OnDeselectAll();
    void OnInvertSelection();
    void OnGridView();
    void OnCustomView();
    void OnNumericBaseDec();
    void OnNumericBaseHex();
    void OnShowAllRegistersInCategory();
    void OnUpdateReadAll(CCmdUI* command);
    void OnUpdateWriteAll(CCmdUI* command);
    void OnUpdateReadSelected(CCmdUI* command);
    void OnUpdateWriteSelected(CCmdUI* command);
    void OnUpdateSaveAll(CCmdUI* command);
    void OnUpdateSaveSelected(CCmdUI* command);
    void OnUpdateExpandAllCategories(CCmdUI* command);
    void OnUpdateCollapseAllCategories(CCmdUI* command);
    void OnUpdateSelectAll(CCmdUI* command);
    void OnUpdateDeselectAll(CCmdUI* command);
    void OnUpdateInvertSelection(CCmdUI* command);
    void OnUpdateGridView(CCmdUI* command);
    void OnUpdateCustomView(CCmdUI* command);
    void OnUpdateNumericBaseDec(CCmdUI* command);
    void OnUpdateNumericBaseHex(CCmdUI* command);
    void OnUpdateShowAllRegistersInCategory(CCmdUI* command);
    bool CanReadAll();
    bool CanWriteAll();
    bool CanReadSelected();
    bool CanWriteSelected();
    bool CanSaveAll();
    bool CanSaveSelected();
    bool CanSelectAll();
    bool CanDeselectAll();
    bool CanInvertSelection();

    // Search and filter, as the user types: a prefix search of the shown properties (rows) or of
    // the block names; a substring filter of rows or of group names. Case is ignored.
    void on_edit_search(ztk::string text, bool expandedOnly);
    void on_edit_search_cat(ztk::string text);
    void on_edit_filter(ztk::string text, bool expandedOnly);
    void on_edit_filter_cat(ztk::string text);

    // Clipboard: registers travel as references ("Register" elements of uids and chip names) and
    // are rebuilt against the target's project.
    ZXml::NodePtr registerToXmlNode(const ztk::auto_ptr<Register>& reg) const;
    // Empty when the register cannot be rebuilt in the component; never throws.
    ztk::auto_ptr<Register> registerFromXmlNode(const ZXml::NodePtr& element, IKV_ElectronicComponentPtr component,
                                                IKV_ProjectPtr project);
    // Rebuilds the element's registers against the host's project and inserts them at the point
    // ((-1,-1): none); an entry that cannot be rebuilt is left out. Never throws; the number of
    // registers added.
    size_t pasteRegisters(const ZXml::NodePtr& registers, CPoint point);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnDelete();
    void OnUpdateEditCopy(CCmdUI* command);
    void OnUpdateEditCut(CCmdUI* command);
    void OnUpdateEditPaste(CCmdUI* command);
    void OnUpdateDelete(CCmdUI* command);
    bool CanEditCopy();
    bool CanEditCut();
    bool CanEditPaste();
    bool CanDelete();

    // Drag and drop: a drag of register rows or of group rows (not both) runs the OLE drag loop
    // here; drops inside the grid move, drops from elsewhere paste.
    void beginDrag(Zfw::Ctrl::ENUMButton button) override;
    void moveRegisters(const Registers& registers, CPoint point);
    void moveGroups(const Groups& groups, CPoint point);
    // The objects that the "Pointer" children of the element name among this grid's current
    // drag, still shown here, in document order; unknown or malformed tokens are skipped.
    Registers draggedRegisters(const ZXml::NodePtr& pointers) const;
    Groups draggedGroups(const ZXml::NodePtr& pointers) const;
    // The effect the last drag loop of this grid ended with; (DROPEFFECT)-1 when the last
    // attempt started none.
    DROPEFFECT getLastDragEffect() const { return m_lastDragEffect; }
    RegistersCtrlDropTarget& dropTarget() { return m_dropTarget; }

    // Column arrangement: the current columns (checked), the chips' declared "Columns" (else the
    // registers' property names, timed) and the computed ones; the dialog's choice keeps the
    // shown columns' order and appends new ones by name.
    void OnArrangeColumns();
    void OnUpdateArrangeColumns(CCmdUI* command);
    // Throws the COM error of a chip, or boost::escaped_list_error of a malformed declaration.
    ColumnCandidates columnCandidates();
    void applyColumnChoice(const ColumnCandidates& chosen);
    static const char* const timingReportName;

    // Asks for a file and writes every group, register and bit field with its value into it.
    void OnRegisterDump(ztk::string header);
    // The dump's text: the header line, then the groups with their rows, TAB-separated, CRLF.
    ztk::string registerDumpText(const ztk::string& header);
    // Writes the text through a temporary file beside the path that then replaces it, so a
    // failure leaves an existing file as it was; false when nothing was written.
    static bool replaceFileWith(const ztk::string& path, const ztk::string& text);
    static const char* const notReadText;

    // A value stepped by delta, wrapped into the register's bounds: past the maximum it starts
    // again at the minimum, below the minimum at the maximum.
    static unsigned long steppedValue(unsigned long value, long long delta, unsigned long minimum,
                                      unsigned long maximum);

    // Tree controller.
    void onSelChanged() override;
    bool onMouseClicked(Zfw::Ctrl::ENUMButton button, Object row, unsigned long column) override;
    bool onMouseDoubleClicked(Zfw::Ctrl::ENUMButton button, Object row, unsigned long column) override;
    void onContextMenu(CWnd* window, CPoint point) override;
    bool preTranslateMessage(MSG* message) override;
    void onGlobalCheckBoxClicked(bool) override {}
    void onCheckBoxClicked(Object) override {}
    void onOpenChanged(Object row, bool open) override;
    bool onBeginEditLabel(Zfw::Ctrl::ELabelEditSource source, Object row, CRect cell, unsigned long column) override;
    bool onEndEditLabel(Object row, Zfw::Ctrl::string text, unsigned long column) override;
    void onGetMainEntryParameters(Object row, Zfw::Ctrl::EntryQueryFlag query,
                                  Zfw::Ctrl::MainEntryParameters& params) override;
    void onGetMainSubitemParameters(Object row, unsigned long column, Zfw::Ctrl::SubitemQueryFlag query,
                                    Zfw::Ctrl::MainSubitemParameters& params) override;
    void onGetHeaderColumns(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>& columns) override;
    bool onGetNeededExternalSort(unsigned long column) override;
    bool onGetFirstLessData(Object a, bool aCaption, Object b, bool bCaption, unsigned long column) override;
    bool onDragColumn(unsigned long dragged, unsigned long target, bool before) override;
    bool onBeginDragHeaderColumn(unsigned long) override { return true; }
    bool onColumnWidthIsAboutToChange(unsigned long, unsigned long) override { return true; }

    static const char* const noRegistersText;
    static const char* const emptyListText;

protected:
    void add_registers(const Registers& registers, CPoint point);
    void add_registers(const Registers& registers, const Row& position, const ztk::string& groupName);
    void delete_registers(const Registers& registers);
    ztk::auto_ptr<ColumnHeader> findHeader(const ztk::string& name) const;
    ztk::auto_ptr<ColumnHeader> findHeader(unsigned long columnId) const;

    void endEditLabel(Object row, Zfw::Ctrl::string text, unsigned long column);
    bool editSelectionValue(char character, bool withValue);
    void runSizeEditor(const Row& row, CRect& rect, unsigned long column, const ComboItems& items,
                       const ztk::string& current);
    EditorType getFieldEditorType(const ztk::string& column) const;
    bool isInlineEditorActive() override;
    void addEntryHandlers();

    DECLARE_MESSAGE_MAP()

private:
    struct EndEditRecord {
        Object row;
        Zfw::Ctrl::string text;
        unsigned long column;
    };

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void drainRefreshes();
    void childrenOf(const Object& row, std::list<Object>& children);
    void bindHandler(const Row& row);
    // A cell's style and text; header: the column's header for a register row (null: none).
    void entryCellStyle(RegisterEntryBase& entry, const ColumnHeader* header, Zfw::Ctrl::MainSubitemParameters& params);
    Zfw::Ctrl::string entryCellText(RegisterEntryBase& entry, const ColumnHeader* header, bool& hasText);
    Row parentRegisterRow(const Object& row) const;
    ztk::string findEditLabel() const;
    ztk::string setNextEditLabel() const;
    bool lessGroups(RegisterEntryGroup& a, RegisterEntryGroup& b, unsigned long column);
    bool lessBlocks(RegisterEntryGroup& a, RegisterEntryGroup& b, unsigned long column);
    bool lessRows(RegisterEntry& a, RegisterEntry& b, const Object& aObject, unsigned long column);
    // The edit's value: "0x..." is hexadecimal; bare digits follow the display base.
    unsigned long parseValueText(const ztk::string& text) const;
    bool hasSelection() const;
    void writeSavedValues(Rows rows);
    void saveValues(const Rows& rows);
    Names searchedColumns() const;
    bool search(const ztk::string& text, const Names& columns, Row& row, ztk::auto_ptr<RegisterEntryGroup>& group,
                bool expandedOnly);
    void filter(const ztk::string& text, const Names& columns, bool expandedOnly);
    void updateExpanded();
    // Loads the tree again after rows were added or moved, with the groups and rows the user
    // had open opened again.
    void reloadKeepingOpen();
    void selectLastClicked();
    void resortAndRebuild(bool keepSorting);
    void onHeaderClicked(unsigned long column);
    void stepSelection(long long delta);
    void showHeaderMenu(CPoint point);
    void showRegisterMenu(CPoint point);
    // The selection's registers as the clipboard's XML; false when nothing was put there.
    bool copySelectionToClipboard();
    Components chipMapOf(const ZXml::NodePtr& registers, const IKV_ProjectPtr& project);

    Object m_lastClicked;
    CImageList m_images;
    bool m_readOnly = true;
    bool m_showCustomControl = false;
    bool m_immediateWriteMode = true;
    NumericBase m_numericBase = NumericBaseHex;
    bool m_groupCategories = true;
    unsigned long m_step = 1;
    ztk::string m_editColumn;
    bool m_filterActive = false;
    bool m_openStateTouched = true;
    bool m_showValuePending = false;
    WNDPROC m_previousProc = nullptr;
    bool m_customInlineEditActive = false;
    SyncData m_syncData;
    // The dragged objects by token while this grid's drag loop runs.
    std::map<unsigned long, Object> m_dragTokens;
    DROPEFFECT m_lastDragEffect = static_cast<DROPEFFECT>(-1);
    RegistersCtrlDropTarget m_dropTarget;
    // Last: stopped first, before anything its tasks use goes.
    RegisterTaskGroup m_taskGroup;
};

} // namespace KavrelCtrls
