// View printing in the sample MDI frame under Xvfb, driven by sent commands: two pages printed
// into a metafile call the header hook with each page's rectangle; a view of unknown length
// prints its first page only; the preview opens on page 1, goes to page 2 and back, and ends
// the printing when closed or when its view goes. A screenshot of the preview is kept.
#include "ChildViewFixture.h"
#include "sample/SamplePrintView.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace {

using sample::SamplePrintView;
using Calls = std::vector<std::string>;

class PrintInMdiFrame : public ChildViewInMdiFrame<SamplePrintView>
{
protected:
    PrintInMdiFrame() : ChildViewInMdiFrame("Script") {}
    void command(CWnd* target, UINT id) { target->SendMessage(WM_COMMAND, id, 0); }

    // Prints with the given command into a fresh metafile; its handle once closed.
    HENHMETAFILE printToMetafile(UINT id)
    {
        HDC metafile = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
        view->printTarget = metafile;
        command(view, id);
        view->printTarget = nullptr;
        return CloseEnhMetaFile(metafile);
    }
};

TEST_F(PrintInMdiFrame, TwoPagesIntoAMetafileCallTheHeaderHookWithEachPageRectangle)
{
    HENHMETAFILE metafile = printToMetafile(ID_FILE_PRINT);
    ASSERT_NE(metafile, nullptr);
    EXPECT_EQ(view->calls, (Calls{"prepare", "begin", "print 1", "print 2", "end"}));
    ASSERT_EQ(view->headerRects.size(), 2u);
    ASSERT_EQ(view->pageRects.size(), 2u);
    HDC screen = GetDC(nullptr);
    const CRect page(0, 0, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));  // the reference device's
    ReleaseDC(nullptr, screen);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(view->pageRects[i], page) << i;
        EXPECT_EQ(view->headerRects[i].TopLeft(), page.TopLeft()) << i;
        EXPECT_EQ(view->headerRects[i].Width(), page.Width()) << i;
    }
    // The pages' text and the header's rules were recorded.
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    EXPECT_GT(header.nRecords, 40u);
    DeleteEnhMetaFile(metafile);
}

TEST_F(PrintInMdiFrame, DirectPrintingIsToldAndUnknownLengthPrintsOnePage)
{
    view->pages = 0;
    HENHMETAFILE metafile = printToMetafile(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(view->calls, (Calls{"prepare direct", "begin", "print 1", "end"}));
    DeleteEnhMetaFile(metafile);
}

TEST_F(PrintInMdiFrame, PreviewOpensOnPageOneAndPages)
{
    command(view, ID_FILE_PRINT_PREVIEW);
    CPrintPreviewFrame* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    HWND previewWnd = preview->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(previewWnd));
    EXPECT_EQ(::GetWindow(previewWnd, GW_OWNER), frameWnd);
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    EXPECT_EQ(view->calls, (Calls{"prepare preview", "begin", "print 1"}));
    CString title;
    preview->GetWindowText(title);
    EXPECT_STREQ(title, "Print Preview - Page 1");
    HWND next = ::GetDlgItem(previewWnd, AFX_ID_PREVIEW_NEXT), prev = ::GetDlgItem(previewWnd, AFX_ID_PREVIEW_PREV);
    EXPECT_TRUE(::IsWindowEnabled(next));
    EXPECT_FALSE(::IsWindowEnabled(prev));

    // Something was drawn on the page: the header's rule at one and a half lines.
    const CRect header = view->headerRects[0];
    int rule = header.top + (header.Height() / 2) * 3 / 2;
    EXPECT_EQ(preview->GetPageDC()->GetPixel(header.CenterPoint().x, rule), RGB(0, 0, 0));
    EXPECT_EQ(preview->GetPageDC()->GetPixel(header.CenterPoint().x, rule + 2), RGB(255, 255, 255));

    ::SendMessageA(next, BM_CLICK, 0, 0);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    EXPECT_EQ(view->calls.back(), "print 2");
    EXPECT_FALSE(::IsWindowEnabled(next));  // two pages only
    EXPECT_TRUE(::IsWindowEnabled(prev));
    preview->GetWindowText(title);
    EXPECT_STREQ(title, "Print Preview - Page 2");
    command(preview, AFX_ID_PREVIEW_NEXT);  // refused beyond the last
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    kvtest::takeScreenshot(previewWnd, "mfc/PrintPreview");

    command(preview, AFX_ID_PREVIEW_PREV);
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    command(preview, AFX_ID_PREVIEW_CLOSE);
    EXPECT_FALSE(::IsWindow(previewWnd));
    EXPECT_EQ(view->GetPrintPreview(), nullptr);
    EXPECT_EQ(view->calls.back(), "end");
}

TEST_F(PrintInMdiFrame, PreviewEndsWithItsView)
{
    command(view, ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(view->GetPrintPreview(), nullptr);
    HWND previewWnd = view->GetPrintPreview()->m_hWnd;
    command(view, ID_FILE_PRINT_PREVIEW);  // a second preview raises the first
    EXPECT_EQ(view->GetPrintPreview()->m_hWnd, previewWnd);
    child->DestroyWindow();
    EXPECT_FALSE(::IsWindow(previewWnd));
}

} // namespace
