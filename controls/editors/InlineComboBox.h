// A drop-down list run in place over a grid cell: fixed (text, number) items, optionally typed
// text narrowed by a filter callback. It ends on Enter, Escape, a choice followed by leaving, or
// leaving without a choice; the owner reads the outcome in onEditorEnd.
#pragma once

#include <afxwin.h>

#include <utility>
#include <vector>

#include "ControlsApi.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace KavrelCtrls {

class KAVRELCTRLS_API InlineComboBox : public CComboBox {
public:
    using Item = std::pair<ztk::string, unsigned long>;
    using Items = std::vector<Item>;
    // (typed text, all items, the items to show).
    using EditCallback = void (*)(ztk::string typed, Items all, Items& matching);

    enum ExitCode { Cancelled = 0, Accepted = 1 };

    // Owner data of one run; its text is the cell's current value.
    class KAVRELCTRLS_API UserStateData : public ztk::ref_obj {
    public:
        explicit UserStateData(const ztk::string& text_ = {}) : text(text_) {}
        ztk::string text;
    };

    // The combo's edit child, attached while a run is open.
    class KAVRELCTRLS_API Edit : public CEdit {
    public:
        explicit Edit(InlineComboBox& combo) : m_combo(combo) {}

    protected:
        afx_msg UINT OnGetDlgCode();
        afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
        afx_msg void OnTimer(UINT_PTR id);
        DECLARE_MESSAGE_MAP()

    private:
        InlineComboBox& m_combo;
    };

    // The combo's drop-down list, attached while a run is open.
    class KAVRELCTRLS_API ListBox : public CListBox {
    public:
        explicit ListBox(InlineComboBox& combo) : m_combo(combo) {}

    protected:
        afx_msg UINT OnGetDlgCode();
        afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
        DECLARE_MESSAGE_MAP()

    private:
        InlineComboBox& m_combo;
    };

    static constexpr UINT kControlId = 1102;
    static constexpr UINT_PTR kFilterTimer = 100;
    static constexpr UINT kFilterDelay = 500;

    InlineComboBox();
    ~InlineComboBox() override;

    void addString(const ztk::string& text, unsigned long data);
    void resetContent();
    void clearData();
    void setFont(const LOGFONTA& font);
    void setUserStateData(ztk::auto_ptr<UserStateData> data);
    ztk::auto_ptr<UserStateData> getUserStateData() const { return m_userData; }
    void setEditCallback(EditCallback callback) { m_editCallback = callback; }
    void runEditor(bool editable, CWnd* parent, CRect& rect);
    void destroyWindow();
    ExitCode getExitCode() const { return m_exitCode; }
    ztk::string getResult() const { return m_result; }

protected:
    // Called once when a run closes.
    virtual void onEditorEnd();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg int OnCreate(LPCREATESTRUCTA create);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnCbnSelendok();
    afx_msg void OnCbnKillfocus();
    DECLARE_MESSAGE_MAP()

private:
    friend class Edit;
    friend class ListBox;

    // Attaches the edit and list children at once, so that keys typed before the combo first
    // paints reach them.
    void attachChildren();
    void close();
    void end(ExitCode code, const ztk::string& result);
    // Enter or Escape in the combo or a child; false for any other key.
    bool endingKey(UINT key, const ztk::string& acceptedText);
    ztk::string selectedItemTextOr(const CWnd& child) const;
    void applyFilter();
    void fillList(const Items& items);

    Edit m_edit;
    ListBox m_list;
    bool m_finished = false;
    CFont m_font;
    Items m_items;
    ztk::auto_ptr<UserStateData> m_userData;
    ExitCode m_exitCode = Cancelled;
    ztk::string m_result;
    EditCallback m_editCallback = nullptr;
};

} // namespace KavrelCtrls
