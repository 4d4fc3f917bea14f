// A notification-area icon over a hidden top-level window of class T, which receives the
// icon's mouse messages as WM_USER (lParam: the mouse message).
#pragma once

#include <atlwin.h>
#include <shellapi.h>

#include <string>

namespace CKavrel {

template <class T>
class CShellIconHelper : public ATL::CWindowImpl<T> {
public:
    DECLARE_WND_CLASS(L"ShellIconHiddenWindow")

    static constexpr UINT kIconMessage = WM_USER;
    // Characters of the tooltip that reach the shell, the terminating null included.
    static constexpr size_t kTooltipLimit = 64;
    static constexpr wchar_t kWindowText[] = L"ShellIconHiddenWindow";

    virtual ~CShellIconHelper() = default;

    // Creates the hidden window, then adds the icon; the error of the window creation.
    virtual HRESULT CreateAndAdd()
    {
        if (!this->Create(nullptr, kWindowText, WS_POPUP))
            return HRESULT_FROM_WIN32(GetLastError());
        notify(NIM_ADD);
        m_shown = true;
        return S_OK;
    }
    virtual void Remove()
    {
        notify(NIM_DELETE);
        if (this->IsWindow())
            this->DestroyWindow();
        m_shown = false;
    }
    virtual void SetTooltipText(const std::wstring& text)
    {
        m_tooltip = text;
        notify(NIM_MODIFY);
    }
    virtual void SetIcon(WORD iconId)
    {
        m_iconId = iconId;
        notify(NIM_MODIFY);
    }
    virtual void SetVisible(bool visible)
    {
        if (visible && !m_shown)
            CreateAndAdd();
        else if (!visible && m_shown)
            Remove();
        m_visible = visible;
    }

    WORD iconId() const { return m_iconId; }
    const std::wstring& tooltip() const { return m_tooltip; }
    bool shown() const { return m_shown; }

private:
    // One Shell_NotifyIconW call; without a window there is no icon to change.
    void notify(DWORD action)
    {
        if (!this->m_hWnd)
            return;
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = this->m_hWnd;
        data.uID = 0;
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kIconMessage;
        data.hIcon = LoadIconW(ATL::resourceInstance(), MAKEINTRESOURCEW(m_iconId));
        wcsncpy_s(data.szTip, kTooltipLimit, m_tooltip.c_str(), _TRUNCATE);
        Shell_NotifyIconW(action, &data);
    }

    WORD m_iconId = 0;
    std::wstring m_tooltip;
    bool m_shown = false;
    bool m_visible = false;
};

} // namespace CKavrel
