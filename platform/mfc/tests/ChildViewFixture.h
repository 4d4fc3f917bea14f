// A test fixture: the sample MDI frame, shown, with one child frame whose view is of class View.
#pragma once

#include "sample/SampleFrame.h"

#include <gtest/gtest.h>

template <class View>
class ChildViewInMdiFrame : public ::testing::Test
{
protected:
    explicit ChildViewInMdiFrame(const char* title) : m_title(title) {}

    void SetUp() override
    {
        frame = new sample::SampleMainFrame;
        ASSERT_TRUE(frame->CreateSample());
        frameWnd = frame->m_hWnd;
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        child = frame->openChild(m_title, RUNTIME_CLASS(View));
        ASSERT_NE(child, nullptr);
        view = dynamic_cast<View*>(child->GetActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        if (::IsWindow(frameWnd))
            ::DestroyWindow(frameWnd);  // the frame deletes itself, the children and views with it
    }

    sample::SampleMainFrame* frame = nullptr;
    HWND frameWnd = nullptr;
    CMDIChildWnd* child = nullptr;
    View* view = nullptr;

private:
    const char* m_title;
};
