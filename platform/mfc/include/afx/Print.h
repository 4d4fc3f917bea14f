#pragma once

#include <afx/Dialog.h>
#include <afx/Frame.h>
#include <commdlg.h>
#include <memory>

// The print dialog: m_pd is handed to PrintDlg. The printer DC it returns belongs to the
// object and is deleted with it, as are the device structures it allocated.
class AFX_API CPrintDialog : public CObject
{
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK or IDCANCEL; the application's printer choice is the starting point.
    virtual INT_PTR DoModal();
    // The default printer without a dialog (PD_RETURNDEFAULT); FALSE when there is none.
    BOOL GetDefaults();
    // The DC of the chosen printer (the dialog's when it returned one).
    HDC GetPrinterDC() const { return m_pd.hDC; }
    HDC CreatePrinterDC();

    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    BOOL PrintAll() const { return (m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)) == 0; }

    PRINTDLGA m_pd;
};

// One print job or preview: the page range, the current page, the drawing rectangle of the
// page (in logical units of the printing DC) and whether to go on.
struct AFX_API CPrintInfo
{
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The range the user chose, else the whole document.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    std::unique_ptr<CPrintDialog> m_pPD;
    BOOL m_bDirect;
    BOOL m_bPreview;
    BOOL m_bContinuePrinting;
    UINT m_nCurPage;
    UINT m_nNumPreviewPages;
    CString m_strPageDesc;
    LPVOID m_lpUserData;
    CRect m_rectDraw;
};

// The print preview: a frame owned by the view's top-level window showing one page at a time,
// rendered by the view's OnPrint into a bitmap of the printer's paper size at screen resolution
// (Letter when there is no printer). Its buttons: print (closes the preview and sends
// ID_FILE_PRINT to the view), next and previous page, close. It ends with its view.
class AFX_API CPrintPreviewFrame : public CFrameWnd
{
    DECLARE_DYNAMIC(CPrintPreviewFrame)
public:
    // Takes the print info; CreatePreview makes the window on the first page.
    CPrintPreviewFrame(CView* pView, std::unique_ptr<CPrintInfo> pInfo);
    ~CPrintPreviewFrame() override;

    BOOL CreatePreview();

    UINT GetCurrentPage() const { return m_nPage; }
    // The page shown (the first accepted page at the start); FALSE when the view has no such page.
    BOOL ShowPage(UINT nPage);
    BOOL CanShowPage(UINT nPage);
    CView* GetPreviewedView() const { return m_pView; }
    // The memory DC that holds the page shown.
    CDC* GetPageDC() { return &m_dc; }
    CSize GetPageSize() const { return m_pageSize; }

    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnPreviewNext();
    afx_msg void OnPreviewPrev();
    afx_msg void OnPreviewPrint();
    afx_msg void OnPreviewClose();
    DECLARE_MESSAGE_MAP()

    void renderPage();
    void updateButtons();
    CRect pageArea() const;

    CView* m_pView;
    std::unique_ptr<CPrintInfo> m_pInfo;
    CDC m_dc;  // the memory DC the view prints into
    CBitmap m_page;
    CBitmap* m_pOldBitmap;
    CSize m_pageSize;
    UINT m_nPage;
    bool m_bPrinting;  // OnBeginPrinting called, OnEndPrinting due
    CButton m_buttons[4];
};

#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT 0xE302
#define AFX_ID_PREVIEW_PREV 0xE303
#define AFX_ID_PREVIEW_PRINT 0xE304
