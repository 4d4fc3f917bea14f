/*
 * Holds the application object and the process-wide helpers around it. Constructing a CWinApp
 * registers it, attachModule derives its names and paths from the module, and AfxWinMain then
 * drives InitInstance, Run and, when start-up fails, ExitInstance. The profile methods share one
 * switch: while m_pszRegistryKey is null they use an INI file, and after SetRegistryKey they use
 * keys under HKEY_CURRENT_USER. The m_psz pointers refer to the text of the matching m_str
 * members, so a changed string needs its pointer set again. Command lines are split into arguments
 * and fed one at a time to a CCommandLineInfo.
 */
#include "Registry.h"
#include "ThreadState.h"
#include <commdlg.h>
#include <cstdlib>
#include <vector>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_hInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL), m_pszAppName(nullptr),
      m_pszExeName(nullptr), m_pszRegistryKey(nullptr), m_pszProfileName(nullptr), m_pszHelpFilePath(nullptr),
      m_nMaxMRU(0), m_strAppName(lpszAppName), m_hDevMode(nullptr), m_hDevNames(nullptr)
{
    // GetCurrentThread returns a pseudo handle meaning "the calling thread", so it needs no
    // closing.
    m_hThread = GetCurrentThread();
    // AfxGetThread compares this id with its caller's, so the object must be constructed on the
    // thread that will run it.
    m_nThreadID = GetCurrentThreadId();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    // wShowWindow has a meaning only when this flag is set; otherwise SW_SHOWNORMAL from the
    // initializer stays.
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        m_nCmdShow = startup.wShowWindow;
    m_lpCmdLine = GetCommandLineA();
    mfc_internal::registerApp(this);
}

CWinApp::~CWinApp()
{
    mfc_internal::unregisterApp(this);
    // The object owns the two global memory blocks that OnFilePrintSetup took over from the print
    // dialog.
    if (m_hDevMode)
        GlobalFree(m_hDevMode);
    if (m_hDevNames)
        GlobalFree(m_hDevNames);
}

// Unlike CWinThread::InitInstance this succeeds, so AfxWinMain goes on to Run even without an
// override.
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }
int CWinApp::Run() { return CWinThread::Run(); }

// Fills the names the rest of the class reads. The program title comes first because it is the
// fallback for the application name and the stem of the help and INI names: a title of Edit in
// C:\Tools gives C:\Tools\Edit.HLP and Edit.INI.
void CWinApp::attachModule(HINSTANCE hInstance)
{
    m_hInstance = hInstance;
    m_strExeName = mfc_internal::moduleTitle(hInstance);
    // A name passed to the constructor wins over the string resource.
    if (m_strAppName.IsEmpty())
    {
        // The module's own title string, else its file title.
        char title[256];
        // LoadStringA returns the number of characters copied without the terminator, and 0 when
        // the string is missing.
        int length = LoadStringA(hInstance, AFX_IDS_APP_TITLE, title, sizeof title);
        m_strAppName = length > 0 ? CString(title, length) : m_strExeName;
    }
    // Taken after the strings have their final values, because assigning to a CString can move its
    // text.
    m_pszAppName = m_strAppName;
    m_pszExeName = m_strExeName;

    // The help file sits beside the program.
    char path[MAX_PATH] = {};
    // On failure the length is 0, the folder ends up empty and the help path is just the file
    // name.
    DWORD length = GetModuleFileNameA(hInstance, path, MAX_PATH);
    CString folder(path, static_cast<int>(length));
    int slash = folder.ReverseFind('\\');
    // The backslash is kept: in C:\Tools\Edit.exe it is at index 8, so Left(9) gives C:\Tools\.
    folder = slash >= 0 ? folder.Left(slash + 1) : CString();
    m_strHelpFilePath = folder + m_strExeName + ".HLP";
    m_pszHelpFilePath = m_strHelpFilePath;
    // A bare name without a folder, which the private profile functions look for in the Windows
    // directory.
    m_strProfileName = m_strExeName + ".INI";
    m_pszProfileName = m_strProfileName;
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    // An icon is added only when the caller chose none, so MB_YESNO becomes MB_YESNO with
    // MB_ICONQUESTION, while MB_YESNO with MB_ICONSTOP is left alone.
    if ((nType & MB_ICONMASK) == 0)
    {
        switch (nType & MB_TYPEMASK)
        {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        case MB_ABORTRETRYIGNORE:
        case MB_RETRYCANCEL: break;
        }
    }
    // The active window becomes the owner and is disabled while the box is up; with no active
    // window on this thread the box has no owner.
    return MessageBoxA(GetActiveWindow(), lpszPrompt, m_pszAppName, nType);
}

// Command line ---------------------------------------------------------------------------

namespace {

// The arguments of a command line as the C runtime splits them: blanks separate, quotes
// group, 2n backslashes before a quote give n and the quote acts, 2n+1 give n and a quote.
std::vector<CString> splitArguments(LPCSTR text)
{
    std::vector<CString> arguments;
    // A null command line counts as an empty one and gives no arguments.
    const char* p = text ? text : "";
    for (;;)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string argument;
        bool quoted = false;
        // A blank ends the argument only outside quotes; an unclosed quote runs to the end of the
        // text.
        while (*p && (quoted || (*p != ' ' && *p != '\t')))
        {
            // Backslashes are counted first because their meaning depends on whether a quote
            // follows.
            int backslashes = 0;
            while (*p == '\\')
            {
                ++backslashes;
                ++p;
            }
            if (*p == '"')
            {
                // Three backslashes and a quote give one backslash and a literal quote; two and a
                // quote give one backslash, and the quote switches grouping.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2)
                    argument += '"';
                else if (quoted && p[1] == '"')
                {
                    argument += '"';  // "" inside quotes: a quote
                    // Skips the first quote of the pair; the increment below skips the second.
                    ++p;
                }
                else
                    quoted = !quoted;
                ++p;
            }
            else
            {
                // Without a quote behind them backslashes are ordinary text, so C:\dir keeps its
                // one.
                argument.append(backslashes, '\\');
                // Tested again because skipping the backslashes may have moved p onto a blank or
                // the end, which the outer loop has to see.
                if (*p && (quoted || (*p != ' ' && *p != '\t')))
                    argument += *p++;
            }
        }
        // Stored even when empty, so a pair of quotes with nothing between them is an argument of
        // its own.
        arguments.emplace_back(argument.c_str());
    }
    return arguments;
}

void parseArguments(const std::vector<CString>& arguments, size_t first, CCommandLineInfo& info)
{
    for (size_t i = first; i < arguments.size(); ++i)
    {
        const char* param = arguments[i];
        BOOL flag = FALSE;
        // One leading dash or slash is removed, so --x arrives as the flag -x. An empty argument
        // has just its terminator here and counts as no flag.
        if (*param == '-' || *param == '/')
        {
            flag = TRUE;
            ++param;
        }
        // With no arguments ParseParam is not called at all, and the command stays at its initial
        // FileNew.
        info.ParseParam(param, flag, i + 1 == arguments.size());
    }
}

} // namespace

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // The program's own name comes first and is no argument.
    parseArguments(splitArguments(GetCommandLineA()), 1, rCmdInfo);
}

void CWinApp::ParseCommandLineText(LPCSTR lpszCommandLine, CCommandLineInfo& rCmdInfo)
{
    // This text carries no program name, so parsing starts at index 0.
    parseArguments(splitArguments(lpszCommandLine), 0, rCmdInfo);
}

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew)
{
}

CCommandLineInfo::~CCommandLineInfo() = default;

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    // Comes after the parameter is stored, so that ParseLast sees a file name given as the last
    // argument.
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam)
{
    // The whole word must match, in either case: /P selects FilePrint, /print matches nothing and
    // is ignored.
    CString param(pszParam);
    if (param.CompareNoCase("pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (param.CompareNoCase("p") == 0)
        m_nShellCommand = FilePrint;
    else if (param.CompareNoCase("Unregister") == 0 || param.CompareNoCase("Unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (param.CompareNoCase("Register") == 0 || param.CompareNoCase("Regserver") == 0)
        m_nShellCommand = AppRegister;
    else if (param.CompareNoCase("dde") == 0)
        m_nShellCommand = FileDDE;
    else if (param.CompareNoCase("Embedding") == 0)
    {
        // Independent of m_nShellCommand, so this flag can be combined with a command.
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    }
    else if (param.CompareNoCase("Automation") == 0)
    {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam)
{
    // Fields fill in order of arrival. With /pt a.txt Laser drv LPT1: they become file, printer,
    // driver and port; without a preceding /pt every name after the first is dropped.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    // FileNew here means that no flag chose a command. Waiting for the last argument lets a.txt /p
    // end as FilePrint, while a.txt alone becomes FileOpen.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

// Profile --------------------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    // From here on the profile methods use the registry. Call this after attachModule, which sets
    // the application name used below and would put the INI name back into m_strProfileName.
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
    m_strProfileName = m_strAppName;  // the key under the registry key
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) { m_nMaxMRU = nMaxMRU; }

HKEY CWinApp::GetAppRegistryKey()
{
    // An empty key counts as none here although the profile methods test only for null, so with an
    // empty key reads give the default and writes return FALSE.
    if (!m_pszRegistryKey || !*m_pszRegistryKey)
        return nullptr;
    // With the key Tools and the application Edit this is Software\Tools\Edit.
    CString path = CString("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    // Opens the key or creates it, so even a read can leave a new key behind. The caller must
    // close the result.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR lpszSection)
{
    HKEY appKey = GetAppRegistryKey();
    if (!appKey)
        return nullptr;
    HKEY key = nullptr;
    LONG status = RegCreateKeyExA(appKey, lpszSection, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    // The section handle stays valid without its parent, so the application key can be closed at
    // once, whether or not the section opened.
    RegCloseKey(appKey);
    return status == ERROR_SUCCESS ? key : nullptr;
}

namespace {

// Closes a registry key at the end of a scope.
struct KeyCloser
{
    HKEY key;
    ~KeyCloser()
    {
        // Null is allowed, so a failed open can be wrapped before it is tested.
        if (key)
            RegCloseKey(key);
    }
};

} // namespace

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (!m_pszRegistryKey)
        return GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    KeyCloser section{GetSectionKey(lpszSection)};
    DWORD value = 0, type = 0, size = sizeof value;
    // Only a four-byte REG_DWORD is accepted; a value of another type or size gives the default.
    if (!section.key ||
        RegQueryValueExA(section.key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return static_cast<UINT>(nDefault);
    // A stored -1 comes back as 4294967295, and a cast to int makes it -1 again.
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    if (!m_pszRegistryKey)
    {
        // Room enough for the longest value, -2147483648, which takes 11 characters and a
        // terminator.
        char text[16];
        wsprintfA(text, "%d", nValue);
        return WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    KeyCloser section{GetSectionKey(lpszSection)};
    DWORD value = static_cast<DWORD>(nValue);
    return section.key && RegSetValueExA(section.key, lpszEntry, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                                         sizeof value) == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    CString fallback(lpszDefault);
    if (!m_pszRegistryKey)
    {
        // Longer INI values are cut to 4095 characters.
        std::vector<char> buffer(4096);
        DWORD length = GetPrivateProfileStringA(lpszSection, lpszEntry, fallback, buffer.data(),
                                                static_cast<DWORD>(buffer.size()), m_pszProfileName);
        return CString(buffer.data(), static_cast<int>(length));
    }
    KeyCloser section{GetSectionKey(lpszSection)};
    // The first query passes no buffer and learns just the type and the size.
    DWORD type = 0, size = 0;
    if (!section.key || RegQueryValueExA(section.key, lpszEntry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return fallback;
    // One zero byte more than the value needs, because registry strings may be stored without a
    // terminator.
    std::vector<char> buffer(size + 1, '\0');
    // The value can change or vanish between the two queries, so this one can still fail.
    if (RegQueryValueExA(section.key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return fallback;
    return CString(buffer.data());
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    // The INI function treats nulls as the registry branch below does: a null entry removes the
    // section, a null value removes the entry.
    if (!m_pszRegistryKey)
        return WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    if (!lpszEntry)
    {
        // No entry: the whole section goes.
        KeyCloser appKey{GetAppRegistryKey()};
        // RegDeleteKeyA takes the parent key and fails when the section has subkeys.
        return appKey.key && RegDeleteKeyA(appKey.key, lpszSection) == ERROR_SUCCESS;
    }
    KeyCloser section{GetSectionKey(lpszSection)};
    if (!section.key)
        return FALSE;
    if (!lpszValue)
        return RegDeleteValueA(section.key, lpszEntry) == ERROR_SUCCESS;
    // The size of a REG_SZ value includes its terminator, hence the added 1.
    return RegSetValueExA(section.key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                          static_cast<DWORD>(lstrlenA(lpszValue) + 1)) == ERROR_SUCCESS;
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR) { return nullptr; }

void CWinApp::OnFilePrintSetup()
{
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    dialog.Flags = PD_PRINTSETUP;
    // Handing in the stored handles opens the dialog with the previous choice; nulls give the
    // default printer.
    dialog.hDevMode = m_hDevMode;
    dialog.hDevNames = m_hDevNames;
    if (PrintDlgA(&dialog))
    {
        // The dialog may have replaced the memory blocks, so both handles are taken over together.
        // After a cancel the old ones stay.
        m_hDevMode = dialog.hDevMode;
        m_hDevNames = dialog.hDevNames;
    }
}

// Application-wide helpers -----------------------------------------------------------------

int AFXAPI AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    // After a failed start the window goes first, then ExitInstance cleans up, and its value is
    // ignored in favour of 1. On success CWinThread::Run calls ExitInstance itself.
    if (!app->InitInstance())
    {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        return 1;
    }
    return app->Run();
}

int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    return MessageBoxA(GetActiveWindow(), lpszText, AfxGetAppName(), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString prompt;
    prompt.LoadString(nIDPrompt);
    // Without a help id of its own the prompt's id serves as one.
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(prompt, nType, nIDHelp);
}

CWnd* AFXAPI AfxGetMainWnd()
{
    // AfxGetThread gives null on threads other than the application's, and there the application
    // object supplies the main window.
    CWinThread* thread = AfxGetThread();
    if (!thread)
        thread = AfxGetApp();
    return thread ? thread->GetMainWnd() : nullptr;
}

void AFXAPI AfxBeginWaitCursor()
{
    auto& state = mfc_internal::threadState();
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Only the outermost call saves the cursor. Two nested begins count 0, 1, 2; the first end
    // leaves the wait cursor and the second restores the saved one.
    if (state.waitCursorCount++ == 0)
        state.cursorBeforeWait = previous;
}

void AFXAPI AfxEndWaitCursor()
{
    auto& state = mfc_internal::threadState();
    // An end without a begin is ignored, so the count cannot drop below zero.
    if (state.waitCursorCount == 0)
        return;
    // The saved cursor is null if none was showing, and then the arrow is used.
    if (--state.waitCursorCount == 0)
        SetCursor(state.cursorBeforeWait ? state.cursorBeforeWait : LoadCursor(nullptr, IDC_ARROW));
}

CWaitCursor::CWaitCursor() { AfxBeginWaitCursor(); }
CWaitCursor::~CWaitCursor() { AfxEndWaitCursor(); }
// Shows the wait cursor again after something else changed it, without touching the nesting count.
void CWaitCursor::Restore() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }
