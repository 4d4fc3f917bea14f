#include "TrayCommand.h"

#include "AboutDlg.h"
#include "DbgRefCounter.h"
#include "InfoDlg.h"
#include "ServerPresence.h"
#include "TrayIconWindow.h"
#include "TrayResources.h"

#include <atl/AtlModule.h>

namespace CKavrel {
namespace {

// Positions in the tray menu's popup and in its "Log" popup.
constexpr int kTracePopupPosition = 2;
constexpr int kErrorPopupPosition = 3;

// Checks the item of `level` (0 to 5; any other level checks nothing).
void checkLevel(HMENU levelPopup, UINT firstId, int level)
{
    if (level >= 0 && level <= 5)
        CheckMenuItem(levelPopup, firstId + static_cast<UINT>(level), MF_BYCOMMAND | MF_CHECKED);
}

} // namespace

TrayCommand::TrayCommand(CKTrayIconWindow* window, info::ObjectModelSources sources)
    : m_window(window), m_sources(std::move(sources)), m_settings(Settings::load())
{
    if (m_settings->enabled)
        openLog();
}

TrayCommand::~TrayCommand() = default;

void TrayCommand::openLog()
{
    CreateDirectoryW(m_settings->logFolder.c_str(), nullptr);
    const std::wstring path = m_settings->logFilePath();
    m_log.reset();
    try {
        m_log = std::make_unique<kcl::FileLog>(path.c_str(), m_settings->errorLevel, m_settings->traceLevel);
    } catch (...) {
    }
}

void TrayCommand::closeLog()
{
    m_log.reset();
}

void TrayCommand::showLogState(HMENU logPopup) const
{
    const bool enabled = m_settings->enabled;
    CheckMenuItem(logPopup, ID_LOG_ENABLE, MF_BYCOMMAND | (enabled ? MF_CHECKED : MF_UNCHECKED));
    if (!enabled) {
        for (int position : {kTracePopupPosition, kErrorPopupPosition})
            EnableMenuItem(logPopup, static_cast<UINT>(position), MF_BYPOSITION | MF_DISABLED | MF_GRAYED);
        return;
    }
    for (int position : {kTracePopupPosition, kErrorPopupPosition})
        EnableMenuItem(logPopup, static_cast<UINT>(position), MF_BYPOSITION | MF_ENABLED);
    checkLevel(GetSubMenu(logPopup, kTracePopupPosition), ID_TRACE_LEVEL_FIRST, m_settings->traceLevel);
    checkLevel(GetSubMenu(logPopup, kErrorPopupPosition), ID_ERROR_LEVEL_FIRST, m_settings->errorLevel);
}

void TrayCommand::execute(UINT command)
{
    if (command == ID_ABOUT) {
        AboutDlg(m_sources.serverVersion).DoModal(GetActiveWindow());
    } else if (command == ID_LOG_INFO) {
        InfoDlg(m_sources.objectModel).DoModal(GetActiveWindow());
    } else if (command == ID_FORCE_SHUTDOWN) {
        forceShutdown();
    } else if (command == ID_LOG_ENABLE) {
        toggleLog();
    } else if (command >= ID_TRACE_LEVEL_FIRST && command <= ID_TRACE_LEVEL_LAST) {
        changeLevel(m_settings->traceLevel, static_cast<int>(command - ID_TRACE_LEVEL_FIRST));
    } else if (command >= ID_ERROR_LEVEL_FIRST && command <= ID_ERROR_LEVEL_LAST) {
        changeLevel(m_settings->errorLevel, static_cast<int>(command - ID_ERROR_LEVEL_FIRST));
    }
}

void TrayCommand::toggleLog()
{
    try {
        m_settings->enabled = !m_settings->enabled;
        if (m_settings->enabled)
            openLog();
        else
            closeLog();
        m_settings->save();
    } catch (...) {
    }
}

void TrayCommand::changeLevel(int& level, int value)
{
    try {
        if (level == value)
            return;
        level = value;
        closeLog();
        // The levels also change while logging is off; the log opens only while it is on.
        if (m_settings->enabled)
            openLog();
        m_settings->save();
    } catch (...) {
    }
}

void TrayCommand::forceShutdown()
{
    Debug::comObjects()->dump();
    // A killed server's class objects would stay registered with COM, failing every activation
    // until COM lets them go: revoked first, the next client starts a fresh server at once.
    withdrawPresence();
    if (ATL::_pAtlModule)
        ATL::_pAtlModule->RevokeClassObjects();
    if (m_window)
        m_window->SetVisible(false);
    TerminateProcess(GetCurrentProcess(), 0);
    // TerminateProcess on the own process does not return; should it fail, leave all the same.
    ExitProcess(0);
}

} // namespace CKavrel
