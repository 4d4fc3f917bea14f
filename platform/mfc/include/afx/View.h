#pragma once

#include <afx/Frame.h>

struct CPrintInfo;
class CPrintPreviewFrame;

// A view: the pane of a frame that draws its document. Made by the frame from its run-time
// class (DYNCREATE), it deletes itself when its window goes.
class AFX_API CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    virtual void OnDraw(CDC* pDC) = 0;
    // Printing passes pInfo: without a known last page, only page 1 is printed.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    // After the frame is made (WM_INITIALUPDATE): OnUpdate, which repaints.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame's active view changed; the activated view takes the focus.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PostNcDestroy() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Printing. OnPreparePrinting sets the page range and calls DoPreparePrinting, which puts
    // the printer DC into pInfo->m_pPD (the print dialog; the default printer when direct);
    // FALSE cancels. OnPrint draws one page into pInfo->m_rectDraw (default: OnDraw).
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The preview keeps no printer DC: without one, FALSE only when the dialog is cancelled.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // The open print preview of this view, or null.
    CPrintPreviewFrame* GetPrintPreview() const { return m_pPreview; }

    // Handlers for subclasses' maps: ID_FILE_PRINT shows the print dialog, ID_FILE_PRINT_DIRECT
    // prints on the default printer; ID_FILE_PRINT_PREVIEW opens the preview.
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();

protected:
    friend class CPrintPreviewFrame;
    // Prints the pages of pInfo into pDC (a printer's: inside a document; a metafile's: the
    // pages one after the other).
    void printPages(CDC* pDC, CPrintInfo* pInfo);

    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CDocument* m_pDocument;
    CPrintPreviewFrame* m_pPreview;
};

// A view that scrolls its drawing over a total size (MM_TEXT only; a total of 0x0: no bars).
class AFX_API CScrollView : public CView
{
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();

    static const SIZE sizeDefault;
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_totalLog; }
    int GetMapMode() const { return m_nMapMode; }

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

    void updateBars();
    void scrollBy(int nBar, int newPos);

    int m_nMapMode;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;
};

// A view whose window is a modeless child dialog made from its template, looked up along the
// resource chain as for CDialog (the template must have WS_CHILD). The requested rectangle,
// id and visibility hold, a requested WS_BORDER becomes a client edge, and the scroll total is
// the template's size. The initial update writes the members into the controls; keys go
// through the dialog's navigation once the parent frames' accelerators have passed them.
class AFX_API CFormView : public CScrollView
{
    DECLARE_DYNAMIC(CFormView)
protected:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCSTR lpszTemplateName);

public:
    // The class and window name are unused (the template gives both).
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    // UpdateData(FALSE), then the scroll view's update.
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The controls draw themselves.
    void OnDraw(CDC* pDC) override;

    LPCSTR m_lpszTemplateName;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    // FALSE: the focus stays where it is until the view is activated.
    afx_msg LRESULT OnInitDialogMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The context of Create while the dialog is made (CreateDialog does not pass it on).
    CCreateContext* m_pCreateContext;
};

// Makes a view of pContext's class (m_pNewViewClass) as child nID of pParent; null when it
// cannot (a view that fails its creation deletes itself).
AFX_API CWnd* AFXAPI AfxCreateView(CCreateContext* pContext, CWnd* pParent, UINT nID);
