#include "ImpIMdiShell.h"

#include "MDIChildWorksheet.h"
#include "MainFrame.h"
#include "StandaloneWorksheet.h"

namespace Mdx {

namespace {

constexpr DWORD kWorksheetStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;

CWnd* frameOf(Zfw::Mfc::Worksheet* worksheet)
{
    CFrameWnd* frame = worksheet ? worksheet->getFrame() : nullptr;
    return frame && frame->m_hWnd ? frame : nullptr;
}

} // namespace

Zfw::Mfc::Worksheet* ImpIMdiShell::getActiveWorksheet()
{
    MainFrame* frame = MainFrame::get();
    Worksheet* window = frame ? frame->activeWorksheetWindow() : nullptr;
    return window ? window->getWorksheet() : nullptr;
}

void ImpIMdiShell::activateWorksheet(Zfw::Mfc::Worksheet* worksheet)
{
    MainFrame* frame = MainFrame::get();
    CWnd* window = frameOf(worksheet);
    if (frame && frame->m_hWndMDIClient && window)
        ::SendMessageA(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window->m_hWnd), 0);
}

void ImpIMdiShell::rebuildTitle()
{
    if (MainFrame* frame = MainFrame::get())
        frame->rebuildTitle();
}

void ImpIMdiShell::addTitlePart(unsigned long order, const ztk::string& text)
{
    if (MainFrame* frame = MainFrame::get())
        frame->addTitlePart(order, text);
}

Worksheet* ImpIMdiShell::newWindow(Zfw::Mfc::Worksheet* worksheet, unsigned long kind, bool reinitializing)
{
    if (kind == standalone)
        return new StandaloneWorksheet(worksheet, reinitializing);
    if (kind != mdiChild || !MainFrame::get())
        return nullptr;
    return new MDIChildWorksheet(worksheet, reinitializing);
}

bool ImpIMdiShell::createWindow(Worksheet* window, Zfw::Mfc::Worksheet* worksheet, unsigned long kind)
{
    CWnd* parent = kind == mdiChild ? MainFrame::get() : nullptr;
    if (window->create({0, kWorksheetStyle, parent, nullptr}))
        return true;
    // A window that was made and destroyed took its object with it; it let go of the worksheet.
    if (worksheet->getProxy() == window)
        delete window;
    return false;
}

bool ImpIMdiShell::openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind)
{
    if (!worksheet)
        return false;
    Worksheet* window = newWindow(worksheet.get(), kind, false);
    if (!window)
        return false;
    worksheet->init(window);
    if (!createWindow(window, worksheet.get(), kind)) {
        worksheet->init(nullptr);
        return false;
    }
    worksheet->updateTitles();
    window->initialUpdate(nullptr, true);
    return true;
}

bool ImpIMdiShell::reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind)
{
    if (!worksheet)
        return false;
    Worksheet* window = newWindow(worksheet.get(), kind, true);
    if (!window)
        return false;
    Zfw::Mfc::Worksheet::Proxy* previous = worksheet->reInitialize(window);
    if (!createWindow(window, worksheet.get(), kind)) {
        worksheet->reInitialize(previous);
        return false;
    }
    if (auto* previousWindow = dynamic_cast<Worksheet*>(previous)) {
        window->takePlaceOf(previousWindow);
        previousWindow->detachWorksheet();
        previousWindow->destroyWindow();
    }
    worksheet->onParentChanged(window->getFrame());
    worksheet->updateTitles();
    window->initialUpdate(nullptr, true);
    return true;
}

void ImpIMdiShell::showWorksheet(Zfw::Mfc::Worksheet* worksheet)
{
    if (CWnd* window = frameOf(worksheet))
        window->ShowWindow(SW_SHOW);
}

void ImpIMdiShell::hideWorksheet(Zfw::Mfc::Worksheet* worksheet)
{
    if (CWnd* window = frameOf(worksheet))
        window->ShowWindow(SW_HIDE);
}

} // namespace Mdx
