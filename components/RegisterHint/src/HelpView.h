// The help bar's HTML view: it follows the database object that other components report, waits
// until the reports have been quiet for 200 ms, has the object's page generated and shows it;
// with no object it shows the news page, or "about:blank" when the user's settings say
// "DontShowNews". Links followed in a page open in a separate browser window.
#pragma once

#include <afxhtml.h>

#include "kcl/GIT_Ptr.h"
#include "ztk/crit_sect.h"

#include <string>

namespace RegisterHint {

inline constexpr const char* kBlankPage = "about:blank";
// The news page is this page of the server that the application setting "NewsServer" names
// (kDefaultNewsServer when it is absent).
inline constexpr const char* kNewsPageName = "rss_news.html";
inline constexpr const char* kNewsServerSetting = "NewsServer";
inline constexpr const char* kDefaultNewsServer = "https://news.kavrel.invalid";

class HelpView : public CHtmlView {
    DECLARE_DYNCREATE(HelpView)
public:
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kQuietPeriod = 200;

    HelpView();
    ~HelpView() override;

    // Any thread: keeps the object (empty: the default page) and restarts the quiet period on
    // the view's own thread.
    void showHelp(kcl::GIT_Ptr<IUnknown> object);

    // The address shown for no object under the current settings.
    static std::string defaultPageAddress();

    void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                           LPCSTR lpszHeaders, BOOL* pbCancel) override;
    void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel) override;
    void BeginModalState() override;
    void EndModalState() override;

protected:
    void PostNcDestroy() override;

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnRestartTimer(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Under the lock, on the window's thread.
    void restartTimer();
    // The address for the stored object; under the lock.
    std::string addressOfObject();

    ztk::crit_sect m_lock;
    UINT_PTR m_pendingTimer = 0;
    kcl::GIT_Ptr<IUnknown> m_object;
    bool m_redirect = false;
};

} // namespace RegisterHint
