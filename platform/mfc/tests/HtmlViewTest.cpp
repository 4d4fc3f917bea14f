// The HTML view without an engine in the sample MDI frame under Xvfb: generated local pages
// shown as text (screenshot), a clicked link re-opened in a new window while the view keeps
// its page, "about:blank", addresses that end in OnNavigateError and addresses that never reach
// the shell. The page text conversion, with a seeded mutation run over a page.
#include "ChildViewFixture.h"
#include "sample/SampleHelpView.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <urlmon.h>

namespace {

using sample::SampleHelpView;

// Sees every navigation; the shell's "open" is only recorded.
class RecordingNavigator : public CHtmlNavigator
{
public:
    // Only references are kept, so both vectors must outlive the navigator; the fixture passes its
    // own members and reads them after each step.
    RecordingNavigator(std::vector<std::string>& navigations, std::vector<std::string>& shellOpens)
        : m_navigations(navigations), m_shellOpens(shellOpens)
    {
    }
    void Navigate(CHtmlView& view, LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers, const void* postData,
                  DWORD postDataLength) override
    {
        // The address is noted before the base class acts on it, so navigations that are later
        // cancelled or fail are counted as well.
        m_navigations.push_back(url);
        CHtmlNavigator::Navigate(view, url, flags, targetFrame, headers, postData, postDataLength);
    }
    // The base class is not called, so no browser starts during the tests; TRUE reports the
    // address as opened.
    BOOL OpenInNewWindow(LPCSTR url) override
    {
        m_shellOpens.push_back(url);
        return TRUE;
    }

private:
    std::vector<std::string>& m_navigations;
    std::vector<std::string>& m_shellOpens;
};

std::string tempFolder()
{
    char path[MAX_PATH];
    // The path returned by GetTempPath ends with a backslash, so callers append a file name
    // directly.
    GetTempPathA(sizeof(path), path);
    return path;
}

std::string writePage(const char* name, const std::string& html)
{
    std::string path = tempFolder() + name;
    // Binary mode keeps the line ends as written. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement, before a view opens it.
    std::ofstream(path, std::ios::binary) << html;
    return path;
}

// Title, style and script must stay out of the page's lines, while the entities, the table row and
// the two kinds of link, absolute and relative, must come through converted.
const char registerPage[] =
    "<html><head><title>Register CTRL_REG0</title><style>body { color: red }</style>"
    "<script>document.write('never')</script></head><body>\n"
    "<h1>CTRL_REG0</h1><p>Address 0x0010 &amp; reset value 0x00 &lt;read/write&gt;.</p>\n"
    "<table><tr><td>Bits</td><td>7&#58;0</td></tr></table>\n"
    "<a href=\"http://example.invalid/doc/ctrl_reg0.html\">Data sheet</a>\n"
    "<a href=\"chip.html\">The chip</a></body></html>";
// The pre block checks that runs of spaces and the line break survive, and the commented-out link
// must not appear.
const char chipPage[] = "<html><body><h2>Chip AB-1234</h2><pre>REG   ADDR\n"
                        "CTRL  0x0010</pre><!-- <a href=\"hidden.html\">x</a> --></body></html>";

class HtmlViewInMdiFrame : public ChildViewInMdiFrame<SampleHelpView>
{
protected:
    HtmlViewInMdiFrame() : ChildViewInMdiFrame("Help") {}
    void SetUp() override
    {
        ChildViewInMdiFrame::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below could use a view that was never created.
        if (HasFatalFailure())
            return;
        // Navigations made before this point are not recorded, so the counts in the tests start
        // with their own first page.
        view->SetNavigator(std::make_unique<RecordingNavigator>(navigations, shellOpens));
        registerPath = writePage("kv_register.html", registerPage);
        // The file name must match the relative link in registerPage, whose resolved address is
        // compared with this path.
        chipPath = writePage("chip.html", chipPage);
    }
    HWND pageList() const { return ::GetDlgItem(view->m_hWnd, CHtmlView::IdPage); }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for (const auto& line : view->GetPageText().lines)
            texts.push_back(static_cast<LPCSTR>(line.text));
        return texts;
    }
    // Gives the first line that equals the text exactly, or -1 when there is none.
    int lineOf(const char* text) const
    {
        const auto& page = view->GetPageText().lines;
        for (size_t i = 0; i < page.size(); ++i)
            if (page[i].text == text)
                return static_cast<int>(i);
        return -1;
    }
    // A click on a line of the page, as the mouse gives it.
    void click(int index)
    {
        RECT item{};
        ::SendMessageA(pageList(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        // LB_GETITEMRECT answers in the list's client coordinates, which mouse messages also
        // carry, so no conversion is needed. The point lies 10 pixels in from the left and halfway
        // down the line.
        LPARAM at = MAKELPARAM(item.left + 10, (item.top + item.bottom) / 2);
        ::SendMessageA(pageList(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageA(pageList(), WM_LBUTTONUP, 0, at);
    }

    std::vector<std::string> navigations, shellOpens;
    std::string registerPath, chipPath;
};

TEST_F(HtmlViewInMdiFrame, GeneratedLocalPagesShowTheirText)
{
    EXPECT_STREQ(view->GetLocationURL(), "about:blank");
    view->showOwnPage(chipPath.c_str());
    EXPECT_EQ(lines(), (std::vector<std::string>{"Chip AB-1234", "REG   ADDR", "CTRL  0x0010"}));
    view->showOwnPage(registerPath.c_str());
    EXPECT_STREQ(view->GetLocationURL(), registerPath.c_str());
    EXPECT_STREQ(view->GetLocationName(), "Register CTRL_REG0");
    // The paragraph is set off by an empty line, the two cells of the table row are joined by a
    // space, and each link gets its own line. That puts the links at indexes 4 and 5 used below.
    EXPECT_EQ(lines(), (std::vector<std::string>{"CTRL_REG0", "", "Address 0x0010 & reset value 0x00 <read/write>.",
                                                 "Bits 7:0", "Data sheet", "The chip"}));
    EXPECT_EQ(::SendMessageA(pageList(), LB_GETCOUNT, 0, 0), 6);
    const auto& page = view->GetPageText().lines;
    EXPECT_STREQ(page[4].link, "http://example.invalid/doc/ctrl_reg0.html");
    EXPECT_STREQ(page[5].link, chipPath.c_str());  // relative to the page's folder
    EXPECT_TRUE(page[0].link.IsEmpty());
    EXPECT_EQ(navigations.size(), 2u);
    EXPECT_TRUE(shellOpens.empty());
    child->MDIMaximize();
    kvtest::takeScreenshot(frameWnd, "mfc/HtmlView");
}

TEST_F(HtmlViewInMdiFrame, ClickedLinkOpensInANewWindowAndTheViewKeepsItsPage)
{
    view->showOwnPage(registerPath.c_str());
    click(lineOf("Data sheet"));
    const std::string link = "http://example.invalid/doc/ctrl_reg0.html";
    EXPECT_EQ(shellOpens, (std::vector<std::string>{link}));
    // The three entries are the page itself, the link followed in place, and the same link sent
    // again for a new window.
    ASSERT_EQ(view->beforeNavigate.size(), 3u);
    EXPECT_EQ(view->beforeNavigate[1], (std::pair<std::string, DWORD>{link, 0}));  // raised first, cancelled
    EXPECT_EQ(view->beforeNavigate[2], (std::pair<std::string, DWORD>{link, navOpenInNewWindow}));
    EXPECT_STREQ(view->GetLocationURL(), registerPath.c_str());
    EXPECT_EQ(lineOf("Data sheet"), 4);

    click(lineOf("CTRL_REG0"));  // plain text navigates nowhere
    // The total is still the page, the link and its second attempt, so the click on the heading
    // added nothing.
    EXPECT_EQ(navigations.size(), 3u);
}

TEST_F(HtmlViewInMdiFrame, AboutBlankIsNeverRedirected)
{
    view->showOwnPage(registerPath.c_str());
    view->Navigate2("about:blank");  // not the view's own navigation, as a link's
    EXPECT_STREQ(view->GetLocationURL(), "about:blank");
    EXPECT_TRUE(view->GetPageText().lines.empty());
    EXPECT_TRUE(shellOpens.empty());
    EXPECT_TRUE(view->navigateErrors.empty());
}

TEST_F(HtmlViewInMdiFrame, WebAddressesEndInNavigateError)
{
    view->showOwnPage(registerPath.c_str());
    view->showOwnPage("http://news.example.invalid/rss_news.html");
    // ASSERT and not EXPECT, because the lines below index the first element.
    ASSERT_EQ(view->navigateErrors.size(), 1u);
    EXPECT_EQ(view->navigateErrors[0].first, "http://news.example.invalid/rss_news.html");
    EXPECT_EQ(view->navigateErrors[0].second, static_cast<DWORD>(INET_E_RESOURCE_NOT_FOUND));
    EXPECT_STREQ(view->GetLocationURL(), "about:blank");  // the view's handler went there
    EXPECT_TRUE(shellOpens.empty());
}

TEST_F(HtmlViewInMdiFrame, OnlyWebAddressesReachTheShell)
{
    view->showOwnPage(registerPath.c_str());
    const char* refused[] = {"C:\\windows\\system32\\notepad.exe", "file:///C:/windows/system32/notepad.exe",
                             "\\\\server\\share\\setup.exe", "javascript:alert(1)", "mailto:someone@example.invalid",
                             "cmd.exe /c del *"};
    for (const char* address : refused)
    {
        view->navigateErrors.clear();
        // The flag asks for a new window directly, without the link's first attempt in place, so
        // each address meets the check made before the shell is called.
        view->Navigate2(address, navOpenInNewWindow);
        ASSERT_EQ(view->navigateErrors.size(), 1u) << address;
        EXPECT_EQ(view->navigateErrors[0].second, static_cast<DWORD>(INET_E_UNKNOWN_PROTOCOL)) << address;
    }
    EXPECT_TRUE(shellOpens.empty());
    // A refused new window leaves the current page alone, unlike the failed navigation in the test
    // above, which ends on about:blank.
    EXPECT_STREQ(view->GetLocationURL(), registerPath.c_str());

    // An accepted address at the end shows that the recorder does see opens, so the empty list
    // above means something.
    view->Navigate2("https://example.invalid/", navOpenInNewWindow);
    EXPECT_EQ(shellOpens, (std::vector<std::string>{"https://example.invalid/"}));
}

TEST_F(HtmlViewInMdiFrame, PagesThatCannotBeReadEndInNavigateError)
{
    struct Case
    {
        std::string address;
        HRESULT error;
    };
    // The error tells the cases apart: a missing local file is an object not found, a file address
    // with a host is a resource not found, and a bare share path or a res address counts as an
    // unknown protocol.
    const Case cases[] = {{tempFolder() + "kv_no_such_page.html", INET_E_OBJECT_NOT_FOUND},
                          {"\\\\server\\share\\page.html", INET_E_UNKNOWN_PROTOCOL},
                          {"file://server/share/page.html", INET_E_RESOURCE_NOT_FOUND},
                          {"res://shdoclet.dll/navcancl.htm", INET_E_UNKNOWN_PROTOCOL}};
    for (const Case& c : cases)
    {
        // Errors pile up in the view, so they are cleared for each address to let the check below
        // demand exactly one.
        view->navigateErrors.clear();
        view->showOwnPage(c.address.c_str());
        ASSERT_EQ(view->navigateErrors.size(), 1u) << c.address;
        EXPECT_EQ(view->navigateErrors[0].second, static_cast<DWORD>(c.error)) << c.address;
    }
}

TEST(MfcHtmlText, EntitiesBlocksAndLinks)
{
    struct Case
    {
        const char* html;
        std::vector<std::string> lines;
    };
    // Unknown entities and an entity without its semicolon stay as typed, and a non-breaking space
    // becomes a plain one. A br only ends the line, while a p also puts an empty line before it.
    // Character codes 1000 and 0 each turn into a question mark, and a tag cut off by the end of
    // the input is dropped.
    const Case cases[] = {
        {"a&nbsp;b &#65;&#x42; &unknown; &amp", {"a b AB &unknown; &amp"}},
        {"one<br>two<p>three</p>", {"one", "two", "", "three"}},
        {"x <a href='y.html'>link</a> z", {"x", "link", "z"}},
        {"<a href=\"http://h/\"></a>", {"http://h/"}},          // a link without text shows its address
        {"<a href=\"#top\">top</a>", {"top"}},                  // in-page anchors are text
        {"<SCRIPT>alert(1)</SCRIPT>shown<style>p{}</style>", {"shown"}},
        {"  spread \n\t out  ", {"spread out"}},
        {"&#1000; &#0;", {"? ?"}},
        {"unfinished <b", {"unfinished"}},
    };
    for (const Case& c : cases)
    {
        CHtmlTextPage page = CHtmlTextPage::FromHtml(c.html, strlen(c.html), "C:\\pages");
        std::vector<std::string> got;
        for (const auto& line : page.lines)
            got.push_back(static_cast<LPCSTR>(line.text));
        EXPECT_EQ(got, c.lines) << c.html;
    }
    // The length 26 covers the whole literal without its terminator. The link is joined to the
    // given folder with its slash turned into a backslash.
    CHtmlTextPage linked = CHtmlTextPage::FromHtml("<a href='sub/y.html'>y</a>", 26, "C:\\pages");
    ASSERT_EQ(linked.lines.size(), 1u);
    EXPECT_STREQ(linked.lines[0].link, "C:\\pages\\sub\\y.html");
}

TEST(MfcHtmlText, MutatedPagesConvertWithoutFault)
{
    const std::string seed = std::string(registerPage) + chipPage;
    // A fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(42);
    // Mostly characters that open, close or quote markup, so that insertions tend to break tags,
    // entities, attributes and comments.
    const char alphabet[] = "<>&;#x\"'/=a \n!-";
    for (int round = 0; round < 3000; ++round)
    {
        // Each round starts again from the intact pages, so damage from 1 to 12 edits does not
        // build up over the rounds.
        std::string page = seed;
        int edits = 1 + static_cast<int>(random() % 12);
        for (int e = 0; e < edits; ++e)
        {
            // The position may equal the size, which is valid for an insertion at the end; erasing
            // and overwriting check for it first. An emptied page gives position 0.
            size_t at = random() % (page.size() + 1);
            switch (random() % 4)
            {
            case 0: page.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]); break;
            case 1: if (at < page.size()) page.erase(at, 1 + random() % 8); break;
            case 2: if (at < page.size()) page[at] = static_cast<char>(random() % 256); break;
            default: page.resize(std::min(page.size(), at)); break;
            }
        }
        // Overwriting can put zero bytes into the page, so the length is passed along and not
        // taken from a terminator.
        CHtmlTextPage converted = CHtmlTextPage::FromHtml(page.data(), page.size(), "C:\\pages");
        // This bounds the output by the input: at most one line for each byte, plus one.
        ASSERT_LE(converted.lines.size(), page.size() + 1);
    }
}

} // namespace
