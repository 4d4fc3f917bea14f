/*
 * Provides a neutral base manager whose factory returns null, so bar records loaded through it
 * carry no extra data.
 */
#include <stingray/ControlBarManager.h>

IMPLEMENT_DYNAMIC(SECControlBarManager, CCmdTarget)

SECControlBarManager::SECControlBarManager(CFrameWnd* pFrameWnd) : m_pFrameWnd(pFrameWnd) {}

SECControlBarManager::~SECControlBarManager() = default;

CObject* SECControlBarManager::CreateControlBarInfoEx(SECControlBarInfo*) { return nullptr; }
