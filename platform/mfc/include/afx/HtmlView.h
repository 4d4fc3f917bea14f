#pragma once

#include <afx/View.h>
#include <afx/Controls.h>
#include <exdisp.h>
#include <memory>
#include <vector>

class CHtmlView;

// The lines of a page in a view: links drawn blue and underlined (item data 1).
class AFX_API CHtmlPageList : public CListBox
{
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    CFont m_linkFont;
};

// A page as text: its lines, each with the address of the link it shows (empty: plain text).
struct AFX_API CHtmlTextPage
{
    struct Line
    {
        CString text;
        CString link;
    };
    std::vector<Line> lines;
    CString title;

    // The page's text: tags dropped, script, style and comments left out, entities decoded,
    // white space folded (kept in <pre>), blocks on lines of their own and every link with an
    // address on a line of its own. Relative addresses are taken against baseFolder (none:
    // kept as they are).
    static CHtmlTextPage FromHtml(const char* html, size_t length, LPCSTR baseFolder = nullptr);
};

// What loads and shows the pages of a view: the seam where an HTML engine can come. A
// navigation is first offered to the view (OnBeforeNavigate2, which may cancel it); what cannot
// be shown ends in OnNavigateError.
//
// This navigator has no engine: it runs no script and fetches nothing. "about:blank" is an
// empty page; local files (a drive path or a file: address of one) are shown as text with their
// links as lines that navigate when clicked; any other address fails with
// INET_E_RESOURCE_NOT_FOUND (a scheme it does not know: INET_E_UNKNOWN_PROTOCOL). A navigation
// for a new window hands http and https addresses to the shell's "open" and leaves the page as
// it is; others fail.
class AFX_API CHtmlNavigator
{
public:
    virtual ~CHtmlNavigator();

    virtual void Navigate(CHtmlView& view, LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers,
                          const void* postData, DWORD postDataLength);
    // The shell's "open" of an http or https address; TRUE when it started.
    virtual BOOL OpenInNewWindow(LPCSTR url);

    // The events as the view gets them: TRUE when the handler cancelled.
    static BOOL RaiseBeforeNavigate2(CHtmlView& view, LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers,
                                     const void* postData, DWORD postDataLength);
    static BOOL RaiseNavigateError(CHtmlView& view, LPCSTR url, LPCSTR targetFrame, DWORD error);

protected:
    // Reads a local page; FALSE with the error when it cannot.
    virtual BOOL LoadPage(LPCSTR url, CHtmlTextPage& page, DWORD& error);
    static void ShowPage(CHtmlView& view, LPCSTR url, CHtmlTextPage page);
};

// A view that shows web pages through its navigator. Its window holds the page as lines of
// text; a click on a link's line navigates to the link.
class AFX_API CHtmlView : public CFormView
{
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    void Navigate2(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                   LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
    // The address of the page shown ("about:blank" at the start).
    CString GetLocationURL() const { return m_strLocation; }
    CString GetLocationName() const { return m_page.title.IsEmpty() ? m_strLocation : m_page.title; }
    const CHtmlTextPage& GetPageText() const { return m_page; }

    // Replaces the navigator (the view owns it); null puts the text navigator back.
    void SetNavigator(std::unique_ptr<CHtmlNavigator> navigator);
    CHtmlNavigator& GetNavigator() const { return *m_pNavigator; }

    // Raised before every navigation; *pbCancel = TRUE stops it.
    virtual void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                                   LPCSTR lpszHeaders, BOOL* pbCancel);
    // Raised when a page cannot be shown; not cancelled, the view shows a short error page.
    virtual void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel);

    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    enum { IdPage = 1 };  // the page's list window

protected:
    friend class CHtmlNavigator;
    void showPage(LPCSTR url, CHtmlTextPage page);
    void showError(LPCSTR url, DWORD error);

    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnPageClick();
    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CHtmlNavigator> m_pNavigator;
    CHtmlPageList m_pageList;
    CString m_strLocation;
    CHtmlTextPage m_page;
};
