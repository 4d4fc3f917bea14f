#pragma once

#include <stingray/SecApi.h>

#include <vector>

class SECCustomToolBar;
class SECStdBtn;

// Button styles of the kit's toolbars (SECStdBtn::m_nStyle): the type in the low word, the
// state in the high word.
#ifndef TBBS_BUTTON
#define TBBS_BUTTON        0x00000000L
#define TBBS_SEPARATOR     0x00000001L
#define TBBS_CHECKBOX      0x00000002L
#define TBBS_GROUP         0x00000004L
#define TBBS_CHECKGROUP    (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_CHECKED       0x00010000L
#define TBBS_PRESSED       0x00020000L
#define TBBS_DISABLED      0x00040000L
#define TBBS_HIDDEN        0x00080000L
#define TBBS_INDETERMINATE 0x00100000L
#endif

// A kind of button: its name and how to make one (the toolbar makes the buttons a button map
// names through it).
struct SEC_API SECButtonClass
{
    LPCSTR m_lpszClassName;
    SECStdBtn* (*m_pfnCreateButton)();

    SECStdBtn* CreateButton() const { return m_pfnCreateButton ? m_pfnCreateButton() : nullptr; }
};

// In a button class's declaration and source: its class record class<name>, CreateButton and
// GetButtonClass.
#define DECLARE_BUTTON(class_name)                                                                                \
public:                                                                                                          \
    static SECButtonClass class##class_name;                                                                     \
    static SECStdBtn* CreateButton();                                                                            \
    SECButtonClass* GetButtonClass() const override;

#define IMPLEMENT_BUTTON(class_name)                                                                              \
    SECButtonClass class_name::class##class_name = {#class_name, &class_name::CreateButton};                     \
    SECStdBtn* class_name::CreateButton() { return new class_name; }                                             \
    SECButtonClass* class_name::GetButtonClass() const { return &class##class_name; }

#define BUTTON_CLASS(class_name) (&class_name::class##class_name)

// One entry of a button map: the class of the button to make for a command id, its style, and
// five data words that the button's Init reads (a window button: control id, control style,
// width docked horizontally in the low word and vertically in the high word, height, 0). Every
// word is pointer-sized, as the first holds a pointer. A map ends with an entry of class null.
struct SEC_API SECBtnMapEntry
{
    SECButtonClass* m_pBtnClass;
    UINT_PTR m_nID;
    UINT_PTR m_nStyle;
    UINT_PTR m_data[5];
};

#define BEGIN_BUTTON_MAP(name) static const SECBtnMapEntry name[] = {
#define BUTTON_MAP_ENTRY(class_name, id, style, w0, w1, w2, w3, w4)                                              \
    {BUTTON_CLASS(class_name), (id), (style), {(w0), (w1), (w2), (w3), (w4)}},
// A window button: the control's id and style, its width (also docked vertically) and height.
#define WND_BUTTON(class_name, id, ctrlId, ctrlStyle, width, height)                                             \
    BUTTON_MAP_ENTRY(class_name, id, TBBS_BUTTON, ctrlId, ctrlStyle, MAKELONG(width, width), height, 0)
#define END_BUTTON_MAP() {nullptr, 0, 0, {0, 0, 0, 0, 0}}};

// A toolbar button: a command id, its image in the toolbar's bitmaps, its place and size in the
// toolbar (client coordinates) and its style.
class SEC_API SECStdBtn
{
public:
    // Button types (m_nType).
    enum BtnType : UINT
    {
        typeStd = 0,
        typeWnd = 1,
        typeCapMenu = 4,  // a maximised MDI child's system-menu icon
        typeCaption = 5,  // a maximised MDI child's caption buttons
    };

    SECStdBtn();
    virtual ~SECStdBtn();

    static SECButtonClass classSECStdBtn;
    static SECStdBtn* CreateButton();
    virtual SECButtonClass* GetButtonClass() const;

    // Attaches the button to its toolbar; pData: the five data words of its map entry, or null.
    virtual void Init(SECCustomToolBar* pToolBar, const UINT_PTR* pData);
    // bVertical: the toolbar is docked on the left or right.
    virtual void SetMode(BOOL bVertical);
    // Size from the toolbar's button size and the style.
    virtual void AdjustSize();
    virtual void SetPos(int x, int y);
    virtual void DrawButton(CDC& dc);
    // A message from the program to the buttons of one command id; TRUE when handled.
    virtual BOOL InformBtn(UINT nCode, void* pData);
    // The button's own data for the bar record (nothing for a standard button), and back.
    virtual void GetBtnInfo(std::vector<BYTE>& data) const;
    virtual void SetBtnInfo(const std::vector<BYTE>& data);
    // A press in customise mode: the toolbar drags the button (window buttons answer too).
    virtual BOOL LButtonDown(UINT nFlags, CPoint point);

    CRect GetRect() const { return CRect(m_x, m_y, m_x + m_cx, m_y + m_cy); }
    BOOL IsHidden() const { return (m_nStyle & TBBS_HIDDEN) != 0; }
    BOOL IsSeparator() const { return (m_nStyle & TBBS_SEPARATOR) != 0; }
    // Shows or hides the button and repaints where it is.
    void Show(BOOL bShow);
    void Invalidate() const;

    UINT m_nID;
    UINT m_nStyle;
    int m_nImage;  // -1: none
    UINT m_nType;
    int m_x, m_y, m_cx, m_cy;
    BOOL m_bVertical;
    SECCustomToolBar* m_pToolBar;

protected:
    void drawImage(CDC& dc, const CRect& face, BOOL bDisabled) const;
};

// A button holding a window (combo box, slider): the control's id and style and the size it
// takes, made by the toolbar through CreateWnd once the toolbar's window exists.
class SEC_API SECWndBtn : public SECStdBtn
{
public:
    SECWndBtn();

    void Init(SECCustomToolBar* pToolBar, const UINT_PTR* pData) override;
    void SetMode(BOOL bVertical) override;
    void AdjustSize() override;
    void SetPos(int x, int y) override;
    void DrawButton(CDC& dc) override;
    void GetBtnInfo(std::vector<BYTE>& data) const override;
    void SetBtnInfo(const std::vector<BYTE>& data) override;
    // In customise mode a press on the control drags the button; TRUE when it took the press.
    BOOL LButtonDown(UINT nFlags, CPoint point) override;

    // The control, made as a child of parent; FALSE drops the button.
    virtual BOOL CreateWnd(CWnd* pParentWnd, DWORD dwStyle, CRect& rect, int nID) = 0;
    virtual CWnd* GetWnd() = 0;
    // Gives the control the toolbar's font.
    virtual void OnFontCreateAndSet();
    // Around the control's own painting: the customise-mode frame.
    virtual void PrePaint(CDC* pDC);
    virtual void PostPaint(CDC* pDC);
    // The data words of the control for Init.
    void GetDataWords(UINT_PTR words[5]) const;

    UINT m_nCtrlID;
    DWORD m_nCtrlStyle;
    int m_cxHorz;
    int m_cxVert;
    int m_nHeight;
};
