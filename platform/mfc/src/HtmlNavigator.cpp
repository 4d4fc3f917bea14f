/*
 * Takes a view through one navigation: ask the view, load the page, then show it or report an
 * error. The view can cancel before anything is loaded, and can suppress the error page
 * afterwards. Only about:blank and files on a drive are loaded here; web addresses open solely
 * through the shell, when a new window is asked for.
 */
#include <afxwin.h>
#include <afx/HtmlView.h>

#include <shellapi.h>
#include <shlwapi.h>
#include <urlmon.h>
#include <vector>

namespace {

// Local pages larger than this are not shown.
const ULONGLONG maxPageBytes = 16 * 1024 * 1024;

bool startsWithNoCase(LPCSTR text, LPCSTR prefix)
{
    return _strnicmp(text, prefix, strlen(prefix)) == 0;
}

bool isWebAddress(LPCSTR url)
{
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

// The path of a local file address ("C:\..." or "file:///C:/..."); empty for anything else,
// network paths included (the navigator fetches nothing).
CString localPath(LPCSTR url)
{
    CString path;
    if (startsWithNoCase(url, "file:"))
    {
        char buffer[MAX_PATH];
        DWORD size = sizeof(buffer);
        if (PathCreateFromUrlA(url, buffer, &size, 0) != S_OK)
            return {};
        path = buffer;
    }
    else if (isalpha(static_cast<unsigned char>(url[0])) && url[1] == ':' && (url[2] == '\\' || url[2] == '/'))
        path = url;
    else
        return {};
    // A file URL can also yield a network path such as \\server\share; without a drive letter it
    // is refused.
    if (path.GetLength() < 3 || path[1] != ':')
        return {};
    return path;
}

CString folderOf(const CString& path)
{
    // Either kind of slash may come last. "C:\a\b.htm" gives "C:\a", and a path without a slash
    // gives an empty folder.
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash < 0 ? CString() : path.Left(slash);
}

} // namespace

CHtmlNavigator::~CHtmlNavigator() = default;

BOOL CHtmlNavigator::RaiseBeforeNavigate2(CHtmlView& view, LPCSTR url, DWORD flags, LPCSTR targetFrame,
                                          LPCSTR headers, const void* postData, DWORD postDataLength)
{
    CByteArray posted;
    // The view gets an array in every case; without post data it is empty.
    if (postData && postDataLength)
    {
        posted.SetSize(postDataLength);
        memcpy(posted.GetData(), postData, postDataLength);
    }
    BOOL cancel = FALSE;
    view.OnBeforeNavigate2(url, flags, targetFrame, posted, headers, &cancel);
    return cancel;
}

BOOL CHtmlNavigator::RaiseNavigateError(CHtmlView& view, LPCSTR url, LPCSTR targetFrame, DWORD error)
{
    BOOL cancel = FALSE;
    view.OnNavigateError(url, targetFrame, error, &cancel);
    // A handler that sets cancel has dealt with the error itself, so the built-in error page is
    // left out.
    if (!cancel)
        view.showError(url, error);
    return cancel;
}

void CHtmlNavigator::ShowPage(CHtmlView& view, LPCSTR url, CHtmlTextPage page) { view.showPage(url, std::move(page)); }

void CHtmlNavigator::Navigate(CHtmlView& view, LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers,
                              const void* postData, DWORD postDataLength)
{
    // A null address becomes an empty one, which LoadPage reports as an unknown protocol.
    CString address = url ? url : "";
    if (RaiseBeforeNavigate2(view, address, flags, targetFrame, headers, postData, postDataLength))
        return;
    if (flags & navOpenInNewWindow)
    {
        // Only web pages go to the shell: a path or another scheme could start a program.
        if (!isWebAddress(address))
            RaiseNavigateError(view, address, targetFrame, static_cast<DWORD>(INET_E_UNKNOWN_PROTOCOL));
        else if (!OpenInNewWindow(address))
            RaiseNavigateError(view, address, targetFrame, static_cast<DWORD>(INET_E_RESOURCE_NOT_FOUND));
        // A new-window request ends here in each case, so its target is never loaded into this
        // view.
        return;
    }
    CHtmlTextPage page;
    DWORD error = 0;
    if (!LoadPage(address, page, error))
    {
        RaiseNavigateError(view, address, targetFrame, error);
        return;
    }
    ShowPage(view, address, std::move(page));
}

BOOL CHtmlNavigator::LoadPage(LPCSTR url, CHtmlTextPage& page, DWORD& error)
{
    if (_stricmp(url, "about:blank") == 0)
    {
        page = CHtmlTextPage();
        return TRUE;
    }
    CString path = localPath(url);
    if (path.IsEmpty())
    {
        // Known schemes that cannot be loaded count as not found; others, such as "mailto:x", as
        // an unknown protocol.
        error = static_cast<DWORD>(isWebAddress(url) || startsWithNoCase(url, "file:") ? INET_E_RESOURCE_NOT_FOUND
                                                                                      : INET_E_UNKNOWN_PROTOCOL);
        return FALSE;
    }
    // Sharing for writing lets a page open while another program still has it open for editing.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        error = static_cast<DWORD>(INET_E_OBJECT_NOT_FOUND);
        return FALSE;
    }
    LARGE_INTEGER size{};
    std::vector<char> bytes;
    // The limit is checked before the buffer is sized, which bounds the memory and keeps the later
    // cast to DWORD exact.
    bool read = GetFileSizeEx(file, &size) && static_cast<ULONGLONG>(size.QuadPart) <= maxPageBytes;
    if (read)
    {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file is a valid empty page and needs no read. A read that returns fewer bytes
        // than the size counts as a failure.
        read = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                                 got == bytes.size());
    }
    CloseHandle(file);
    if (!read)
    {
        error = static_cast<DWORD>(INET_E_DOWNLOAD_FAILURE);
        return FALSE;
    }
    // The page's own folder is the base for its relative links.
    page = CHtmlTextPage::FromHtml(bytes.data(), bytes.size(), folderOf(path));
    return TRUE;
}

BOOL CHtmlNavigator::OpenInNewWindow(LPCSTR url)
{
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32; smaller ones are error codes.
    return result > 32;
}
