// The handle map: one permanent object per window handle, process-wide; temporary wrappers
// per thread, freed at idle time.
#include "ThreadState.h"
#include "WndMap.h"
#include <mutex>

namespace mfc_internal {

namespace {

std::mutex& mapLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<HWND, CWnd*>& permanentMap()
{
    static auto* map = new std::unordered_map<HWND, CWnd*>;
    return *map;
}

} // namespace

void addPermanent(HWND hWnd, CWnd* pWnd)
{
    std::lock_guard<std::mutex> guard(mapLock());
    permanentMap()[hWnd] = pWnd;
}

void removePermanent(HWND hWnd)
{
    std::lock_guard<std::mutex> guard(mapLock());
    permanentMap().erase(hWnd);
}

CWnd* findPermanent(HWND hWnd)
{
    std::lock_guard<std::mutex> guard(mapLock());
    auto it = permanentMap().find(hWnd);
    return it == permanentMap().end() ? nullptr : it->second;
}

} // namespace mfc_internal
