#pragma once

#include <afxcmn.h>
#include <stingray.h>

#include <vector>

#include "Zfw/Stingray/CustomToolBar.h"
#include "Zfw/Stingray/PostOfice.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace Zfw {
namespace Stingray {

// A toolbar combo box with an optional label, in a container window. It takes its items, label
// and selection from the post office's combos-init channel and reports selections and Enter.
// Button-map data: word 0 the control id (its commands go to the main window), word 1 the combo
// style, word 2 the widths, the low half of word 3 the height with the list dropped.
class ZFWSTINGRAY_API CustomComboBtn : public CWnd, public SECWndBtn, public CustomToolbarBtn {
    DECLARE_BUTTON(CustomComboBtn)
public:
    class ZFWSTINGRAY_API ComboWnd : public CComboBoxEx {
    public:
        explicit ComboWnd(CustomComboBtn* owner) : owner(owner) {}
        BOOL PreTranslateMessage(MSG* msg) override;
        ztk::string getText() const;
        void addItem(const ztk::string& text);
        // A plain combo box's message as the extended box understands it: the strings go in
        // with CBEM_INSERTITEM, CB_SELECTSTRING searches the items' texts, the text and edit
        // selection messages go to the edit part (the combo part without one).
        LRESULT sendComboMessage(UINT message, WPARAM wParam, LPARAM lParam);

        CustomComboBtn* owner;
        CFont font;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
        afx_msg BOOL OnSelEndOk();
        DECLARE_MESSAGE_MAP()
    };

    CustomComboBtn();
    ~CustomComboBtn() override;

    void Init(SECCustomToolBar* toolBar, const UINT_PTR* data) override;
    BOOL CreateWnd(CWnd* parent, DWORD style, CRect& rect, int id) override;
    BOOL LButtonDown(UINT flags, CPoint point) override;
    CWnd* GetWnd() override { return this; }
    void OnFontCreateAndSet() override;

    bool informBtn(unsigned code, InformData* data, LRESULT* result) override;
    CWnd* getWindow() override { return this; }

    // Sent on the combos-select channel with the selection, and on the combos-synchro channel
    // with the entered text alone.
    void onSelect(long index);
    void onSynchro(const ztk::string& text);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    ComboWnd* getCombo() const { return combo; }
    const CRect& getLabelRect() const { return labelRect; }
    const ztk::string& getLabel() const { return label; }
    bool isLabelLeft() const { return labelLeft; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void adjustLabel();
    void comboSize(bool mode);
    void fillCombo();
    void setComboFont();
    int toolBarButtonHeight() const;

    CFont labelFont;
    CRect labelRect;
    ztk::string label;
    bool labelLeft;
    ComboWnd* combo;
    DRAWTEXTPARAMS drawParams;
    int dropHeight;
    UINT routedId;
    bool barMode;
    std::vector<ztk::string> initItems;
    long initSelection;
};

// A toolbar slider: its position, range and ticks from the post office's slider-init channel;
// a position the user gives it is reported on the slider-synchro channel and to the main window.
class ZFWSTINGRAY_API CustomSliderBtn : public CSliderCtrl, public SECWndBtn, public CustomToolbarBtn {
    DECLARE_BUTTON(CustomSliderBtn)
public:
    CustomSliderBtn();

    void Init(SECCustomToolBar* toolBar, const UINT_PTR* data) override;
    BOOL CreateWnd(CWnd* parent, DWORD style, CRect& rect, int id) override;
    void AdjustSize() override;
    void SetMode(BOOL vertical) override;
    CWnd* GetWnd() override { return this; }
    BOOL PreTranslateMessage(MSG* msg) override;

    // A position set with TBM_SETPOS is the program's: it is not reported back.
    bool informBtn(unsigned code, InformData* data, LRESULT* result) override;
    CWnd* getWindow() override { return this; }

    int getLastPosition() const { return lastPosition; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void updateSlidersAppearance();
    void checkPosition();
    void paint(WPARAM wParam, LPARAM lParam);

    int lastPosition;
    ztk::auto_ptr<PostOfice::SliderData> appearance;
};

} // namespace Stingray
} // namespace Zfw
