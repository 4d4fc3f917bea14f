// What every script dialog object shares: its texts, the wizard buttons' captions and states
// while its page is shown, and the identity of its page in the wizard. A put acts on the window
// at once only while the object's page is current; otherwise it waits for the next build.
#pragma once

#include "AnsiText.h"
#include "MainFrame.h"
#include "UIModule.h"

#include <atlcom.h>

class PageDialogState
{
public:
    PageDialogState(bool backEnabled, bool nextEnabled, bool cancelEnabled);
    // Takes the wizard, made hidden if it does not exist yet (the objects' FinalConstruct).
    HRESULT attachFrame();

    bool isPageCurrent() const;
    // A control of the current page; only while the page is current.
    CWnd* pageItem(int id) const;

    void setStaticText(const CString& text, int controlId);
    void setDlgCaption(const CString& caption);
    void setBitmapFile(const CString& fileName);
    void setButtonProperties(int id, BSTR caption, long enabled);

    // Around a build: redrawing off, then the page's identity taken, and the buttons, title and
    // picture put on the wizard with redrawing back on.
    void beginBuild();
    void takePageId();
    void endBuild();

    CMainFrame* m_pFrame = nullptr;
    CString m_strStaticText;
    CString m_strDlgCaption;
    CString m_strBMPFilename;
    long m_nLastButtonInput = -1;
    bool m_buttonEnabled[3];
    CString m_buttonCaption[3] = {"&Back", "&Next", "&Cancel"};
    int m_nPageId = 0;

private:
    void applyButton(int id);
};

// The common members of the five interfaces, on top of T's build and answer:
//   void build();              the page with the stored values
//   int staticTextId() const;  the page's static text control
//   HRESULT show();            Show
//   long userResponse();       GetUserResponse
template <class T, class Itf, const IID* piid, const GUID* plibid>
class ATL_NO_VTABLE PageDialogImpl : public ATL::IDispatchImpl<Itf, piid, plibid>, public PageDialogState
{
public:
    PageDialogImpl(bool backEnabled, bool nextEnabled, bool cancelEnabled)
        : PageDialogState(backEnabled, nextEnabled, cancelEnabled)
    {
    }

    HRESULT FinalConstruct() { return attachFrame(); }

    STDMETHOD(get_StaticText)(BSTR* pVal) override
    {
        return guardedCall([&] { return toBstr(m_strStaticText, pVal); });
    }
    STDMETHOD(put_StaticText)(BSTR newVal) override
    {
        return guardedCall([&] {
            setStaticText(fromBstr(newVal), self().staticTextId());
            return S_OK;
        });
    }
    STDMETHOD(get_DlgCaption)(BSTR* pVal) override
    {
        return guardedCall([&] { return toBstr(m_strDlgCaption, pVal); });
    }
    STDMETHOD(put_DlgCaption)(BSTR newVal) override
    {
        return guardedCall([&] {
            setDlgCaption(fromBstr(newVal));
            return S_OK;
        });
    }
    STDMETHOD(get_BMPFilename)(BSTR* pVal) override
    {
        return guardedCall([&] { return toBstr(m_strBMPFilename, pVal); });
    }
    STDMETHOD(put_BMPFilename)(BSTR newVal) override
    {
        return guardedCall([&] {
            setBitmapFile(fromBstr(newVal));
            return S_OK;
        });
    }
    STDMETHOD(SetButtonProperties)(int ID, BSTR caption, long IsEnable) override
    {
        return guardedCall([&] {
            setButtonProperties(ID, caption, IsEnable);
            return S_OK;
        });
    }
    STDMETHOD(get_LastButtonInput)(long* pVal) override
    {
        return guardedCall([&] { return answer(pVal, m_nLastButtonInput); });
    }
    STDMETHOD(get_GetUserResponse)(long* pVal) override
    {
        return guardedCall([&] { return answer(pVal, self().userResponse()); });
    }
    STDMETHOD(Show)() override
    {
        return guardedCall([&] { return self().show(); });
    }
    STDMETHOD(Hide)() override
    {
        return guardedCall([&] {
            m_pFrame->ShowWindow(SW_HIDE);
            return S_OK;
        });
    }
    STDMETHOD(get_GetWindowHandler)(long* pVal) override
    {
        return guardedCall([&] { return answer(pVal, CMainFrame::Handle32()); });
    }

protected:
    // The family's Show and wait; ProgressDlg has its own.
    HRESULT show()
    {
        self().build();
        m_pFrame->ShowWindow(SW_SHOW);
        return S_OK;
    }
    // Builds, waits for a button and lets T read the page back (readBack()).
    long userResponse()
    {
        self().build();
        long answer = -1;
        if (isPageCurrent())
        {
            m_pFrame->ShowWindow(SW_SHOW);
            answer = m_pFrame->WaitForButton();
            if (isPageCurrent())
                self().readBack();
        }
        m_nLastButtonInput = answer;
        return answer;
    }
    void readBack() {}

    static HRESULT answer(long* out, long value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

private:
    T& self() { return static_cast<T&>(*this); }
};
