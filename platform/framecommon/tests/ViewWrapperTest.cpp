// The view wrapper under Xvfb, driven by sent messages: the hosted window follows the
// wrapper's client area, commands reach the hosted window first, and the hosted object is
// deleted exactly once with the wrapper.
#include "sample/WrapperSample.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const CRect& rect, std::ostream* os)
{
    *os << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}

namespace {

using namespace fcsample;

CRect rectInParent(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

CRect clientOf(CWnd& window)
{
    CRect rect;
    window.GetClientRect(&rect);
    return rect;
}

class ViewWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        commandLog().clear();
        HostedWindow::deleted = 0;
        frame = new SampleFrame;
        ASSERT_TRUE(frame->CreateSample());
        wrapper = frame->wrapper;
        frameHandle = frame->m_hWnd;
    }
    void TearDown() override
    {
        if (::IsWindow(frameHandle))
            frame->DestroyWindow();  // the frame, the wrapper and its view delete themselves
    }

    SampleFrame* frame = nullptr;
    SampleWrapper* wrapper = nullptr;
    HWND frameHandle = nullptr;
};

TEST_F(ViewWrapperTest, TheHostedWindowCoversTheClientAreaAfterEverySize)
{
    HostedWindow* hosted = wrapper->getView();
    ASSERT_TRUE(wrapper->isHostedWindowCreated());
    EXPECT_EQ(::GetParent(hosted->m_hWnd), wrapper->m_hWnd);
    EXPECT_EQ(hosted->GetDlgCtrlID(), IdHosted);
    EXPECT_EQ(wrapper->GetDlgCtrlID(), IdWrapper);
    EXPECT_EQ(rectInParent(hosted->m_hWnd), clientOf(*wrapper));

    // Moving the wrapper (WM_SIZE from the system), then resizing the frame.
    const int calls = wrapper->sizeHookCalls;
    wrapper->MoveWindow(10, 20, 150, 90);
    EXPECT_EQ(rectInParent(hosted->m_hWnd), CRect(0, 0, 150, 90));
    EXPECT_GT(wrapper->sizeHookCalls, calls);
    frame->MoveWindow(30, 30, 320, 260);
    EXPECT_EQ(rectInParent(wrapper->m_hWnd), clientOf(*frame));
    EXPECT_EQ(rectInParent(hosted->m_hWnd), clientOf(*wrapper));

    // A WM_SIZE sent by hand: the hook runs again and the hosted window is put back.
    hosted->MoveWindow(5, 5, 20, 20);
    wrapper->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientOf(*wrapper).Width(), clientOf(*wrapper).Height()));
    EXPECT_EQ(rectInParent(hosted->m_hWnd), clientOf(*wrapper));
}

TEST_F(ViewWrapperTest, CommandsReachTheHostedWindowFirstThenTheWrappersMap)
{
    wrapper->SendMessage(WM_COMMAND, IdCommandShared, 0);
    wrapper->SendMessage(WM_COMMAND, IdCommandWrapper, 0);
    EXPECT_EQ(commandLog(), (std::vector<std::string>{"hosted 33025", "wrapper 33026"}));

    // A handler query finds the hosted window's handler, not the wrapper's.
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(wrapper->OnCmdMsg(IdCommandShared, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, wrapper->getView());
    EXPECT_TRUE(wrapper->OnCmdMsg(IdCommandWrapper, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, wrapper);
    EXPECT_EQ(commandLog().size(), 2u);  // queries run nothing
    EXPECT_FALSE(wrapper->OnCmdMsg(0x8199, CN_COMMAND, nullptr, nullptr));
}

TEST_F(ViewWrapperTest, DestroyingTheWrapperDeletesTheHostedObjectOnce)
{
    wrapper->DestroyWindow();  // the wrapper deletes itself, and its view with it
    EXPECT_EQ(HostedWindow::deleted, 1);
}

TEST_F(ViewWrapperTest, AHostedWindowDestroyedFirstIsStillDeletedOnce)
{
    HostedWindow* hosted = wrapper->getView();
    hosted->DestroyWindow();
    EXPECT_FALSE(wrapper->isHostedWindowCreated());
    EXPECT_EQ(HostedWindow::deleted, 0);
    wrapper->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 50));  // nothing to move
    wrapper->SendMessage(WM_COMMAND, IdCommandShared, 0);              // the object still answers
    frame->DestroyWindow();
    EXPECT_EQ(HostedWindow::deleted, 1);
}

TEST_F(ViewWrapperTest, ADerivedWrapperSuppliesTheCreationOfAViewWithoutAHook)
{
    auto* edits = new EditWrapper;
    ASSERT_TRUE(edits->create(frame, CRect(0, 0, 200, 120), IdWrapper + 1));
    CEdit* edit = edits->getView();
    EXPECT_EQ(::GetParent(edit->m_hWnd), edits->m_hWnd);
    EXPECT_EQ(edit->GetDlgCtrlID(), IdEdit);
    EXPECT_EQ(rectInParent(edit->m_hWnd), CRect(0, 0, 200, 120));
    edits->DestroyWindow();

    // Without a hook and without an override there is no view window, and create says so.
    class Bare : public KavrelCtrls::ViewWrapper_T<CStatic>
    {
    public:
        Bare() : ViewWrapper_T(new CStatic) {}
    };
    auto* bare = new Bare;
    EXPECT_FALSE(bare->create(frame, CRect(0, 0, 50, 50), IdWrapper + 2));
    bare->DestroyWindow();
}

} // namespace
