// The base of the register controls' tree-list controllers: the framework's controller plus the
// in-place editors the tree control lacks (a drop-down list that ends as a label edit of its row,
// and the bit-field editor), their fonts, and drop hooks that refuse until a subclass overrides.
#pragma once

#include <afxole.h>
#include <afxwin.h>

#include "ControlsApi.h"
#include "editors/InlineBitField.h"
#include "editors/InlineComboBox.h"
#include "zfw/ctrl/TreeCtrl.h"

namespace KavrelCtrls {

// The row and column of one combo edit, with the cell's current text.
class KAVRELCTRLS_API InlineComboData : public InlineComboBox::UserStateData {
public:
    InlineComboData(const ztk::string& text, Zfw::Ctrl::Object row_, unsigned long column_)
        : UserStateData(text), row(std::move(row_)), column(column_)
    {
    }
    Zfw::Ctrl::Object row;
    unsigned long column;
};

class KAVRELCTRLS_API TreeCtrlBase : public Zfw::Ctrl::TreeCtrlControllerCmd {
public:
    class KAVRELCTRLS_API MyInlineComboBox : public InlineComboBox {
    public:
        explicit MyInlineComboBox(TreeCtrlBase& owner) : m_owner(owner) {}

    protected:
        void onEditorEnd() override;

    private:
        TreeCtrlBase& m_owner;
    };

    TreeCtrlBase();
    ~TreeCtrlBase() override;

    void setInlineComboFont(const LOGFONTA& font);
    void setInlineEditFilterCallback(InlineComboBox::EditCallback callback);
    // Scrolls the row into view and selects it; add false clears the selection first.
    void selectObject(Zfw::Ctrl::Object row, bool add);
    void MoveWindow(const RECT* rect, BOOL repaint);
    // Gives the tree window the keyboard focus unless an in-place editor is open.
    void setFocus();

    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);

    InlineComboBox& getInlineCombo() { return m_comboEditor; }
    CInlineBitField& getInlineBitField() { return m_bitFieldEditor; }
    CFont& getEditorFont() { return m_editorFont; }

protected:
    // Takes the editors' fonts from the tree control; call once its window exists.
    void initialize();
    // Opens the drop-down list over the cell; fill its items (resetContent, addString) first.
    void runInlineComboEdit(bool editable, Zfw::Ctrl::Object row, const ztk::string& text, unsigned long column,
                            CRect& cell);
    // An accepted combo edit reaches onEndEditLabel with its row, text and column.
    void onInlineComboEditEnd();
    virtual bool isInlineEditorActive();

    DECLARE_MESSAGE_MAP()

private:
    MyInlineComboBox m_comboEditor;
    CFont m_editorFont;
    CInlineBitField m_bitFieldEditor;
};

} // namespace KavrelCtrls
