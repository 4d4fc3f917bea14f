// The sample program's help-style HTML view: it shows pages it asks for itself; a link clicked
// in them opens in a separate browser window while the view keeps its page; a page that cannot
// be shown is replaced by "about:blank". It notes the events it sees.
#pragma once

#include <afxhtml.h>

#include <string>
#include <utility>
#include <vector>

namespace sample {

class SampleHelpView : public CHtmlView
{
    DECLARE_DYNCREATE(SampleHelpView)
public:
    // Shows a page of the program's own (a generated page, the news page).
    void showOwnPage(LPCSTR url);

    std::vector<std::pair<std::string, DWORD>> beforeNavigate;  // address, flags
    std::vector<std::pair<std::string, DWORD>> navigateErrors;  // address, error

    void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                           LPCSTR lpszHeaders, BOOL* pbCancel) override;
    void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel) override;

private:
    bool m_ownNavigation = false;
};

} // namespace sample
