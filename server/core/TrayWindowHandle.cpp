#include "TrayWindowHandle.h"

#include <atomic>

namespace CKavrel {
namespace {

// Written on the main thread, read on COM threads; a full window handle, not 32 bits of it.
std::atomic<HWND> g_trayWindow{nullptr};

} // namespace

HWND publishedTrayWindow() noexcept
{
    return g_trayWindow.load();
}

void publishTrayWindow(HWND window) noexcept
{
    g_trayWindow.store(window);
}

} // namespace CKavrel
