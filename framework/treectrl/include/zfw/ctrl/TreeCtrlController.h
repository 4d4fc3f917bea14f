#pragma once

#include <list>

#include "zfw/ctrl/Parameters.h"
#include "ztk/iprofile.h"

namespace Zfw::Ctrl {

class TreeCtrl;
struct ControllerAccess;

// The client's side of a tree-list control: constructing a controller creates its control,
// destroying it destroys the control. Every default releases its arguments and does nothing.
class ZFW_TREECTRL_API TreeCtrlController {
public:
    TreeCtrlController();
    // A copy would share the control and destroy it twice.
    TreeCtrlController(const TreeCtrlController&) = delete;
    TreeCtrlController& operator=(const TreeCtrlController&) = delete;
    virtual ~TreeCtrlController();

    virtual bool preTranslateMessage(MSG* message);
    virtual void onContextMenu(CWnd* window, CPoint point);
    virtual void onTimer(UINT id);
    virtual void onSelChanged();
    virtual void onFocusChanged(Object oldRow, unsigned long oldColumn, Object newRow, unsigned long newColumn);
    virtual void onGlobalCheckBoxClicked(bool checked);
    virtual void onCheckBoxClicked(Object row);
    virtual void onOpenChanged(Object row, bool open);
    virtual bool onMouseClicked(ENUMButton button, Object row, unsigned long column);
    virtual bool onMouseDoubleClicked(ENUMButton button, Object row, unsigned long column);
    virtual void onVScroll(UINT code, UINT pos);
    virtual void onHScroll(UINT code, UINT pos);
    virtual void onVPosChanged(unsigned long oldFirst, unsigned long newFirst);
    virtual bool onBeginEditLabel(ELabelEditSource source, Object row, CRect cell, unsigned long column);
    virtual bool onEndEditLabel(Object row, string text, unsigned long column);
    virtual void beginDrag(ENUMButton button);
    virtual void onSetFocus(CWnd* previous);
    virtual void onKillFocus(CWnd* next);
    virtual ztk::auto_ptr<ztk::iprofile> onGetCtrlProfile();
    virtual void onGetMainEntryParameters(Object row, EntryQueryFlag query, MainEntryParameters& params) = 0;
    virtual void onGetMainSubitemParameters(Object row, unsigned long column, SubitemQueryFlag query,
                                            MainSubitemParameters& params) = 0;
    virtual void onGetTotalEntrySubitemsParameters(Object row, MainEntryParameters& entry,
                                                   std::list<MainSubitemParameters>& cells);
    virtual void onBeforeDestroying();
    virtual void onGetHeaderColumns(std::list<ztk::auto_ptr<ColumnHdr>>& columns);
    virtual void onGetToolTipText(Object row, unsigned long column, bool& ownerDraw, ToolTipTextParams& params);
    virtual void onGetToolTipDescription(Object row, unsigned long column, string& description);
    virtual void onDrawToolTip(CDC* dc, Object row, unsigned long column);
    virtual bool onExternalLeftCellsSpace();
    virtual void onDrawLeftCellsSpace(CDC* dc, std::list<Object>& rows, std::list<unsigned long>& positions);
    virtual bool onGetNeededExternalSort(unsigned long column);
    virtual bool onGetFirstLessData(Object first, bool firstWholeRow, Object second, bool secondWholeRow,
                                    unsigned long column);
    virtual bool onDragColumn(unsigned long draggedColumn, unsigned long targetColumn, bool leftSide);
    virtual bool onBeginDragHeaderColumn(unsigned long column);
    virtual bool onColumnWidthIsAboutToChange(unsigned long column, unsigned long width);
    virtual int onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    TreeCtrl& getTreeCtrl() const { return *m_treeCtrl; }

private:
    friend class TreeCtrl;
    friend struct ControllerAccess;

    void setTreeCtrl(TreeCtrl* control) { m_treeCtrl = control; }
    unsigned char getOnGetTotalEntrySubitemsParametersIsOwnFlag() const { return m_overrideProbe; }

    TreeCtrl* m_treeCtrl = nullptr;
    unsigned char m_overrideProbe; // only its change matters
};

// A controller that takes part in MFC command routing: a frame routes to it, it hands the
// command to the control window, which offers it back through onCmdMsg to this map.
class ZFW_TREECTRL_API TreeCtrlControllerCmd : public CCmdTarget, public TreeCtrlController {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    int onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    TreeCtrlControllerCmd() = default;
    ~TreeCtrlControllerCmd() override = default;

    DECLARE_MESSAGE_MAP()
};

// What the control itself reads of its controller.
struct ZFW_TREECTRL_API ControllerAccess {
    static unsigned char probe(const TreeCtrlController& controller)
    {
        return controller.getOnGetTotalEntrySubitemsParametersIsOwnFlag();
    }

    // Asks for a row's entry and cells in one call (all parts preset, query 63); false when the
    // client does not implement the bulk form, so the control asks part by part instead.
    static bool queryTotalParameters(TreeCtrlController& controller, Object row, MainEntryParameters& entry,
                                     std::list<MainSubitemParameters>& cells);
};

} // namespace Zfw::Ctrl
