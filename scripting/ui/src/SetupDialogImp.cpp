/*
 * Builds a property sheet from a mask of page kinds, runs it modally, and lets a script read and
 * write the pages' values without showing it. m_slots owns each page at its kind's table position,
 * while m_pages lists the same pages in the order they were added, for name lookup. Property calls
 * and SetContext reach just the pages added before them. A registry exception from a page doesn't
 * leave these methods: it becomes E_FAIL or, in GetProperty, the caller's default.
 */
#include "SetupDialogImp.h"

#include "AnsiText.h"
#include "ConnectionPages.h"
#include "PinAssignment.h"
#include "UIModule.h"
#include "UsbSpeedPage.h"

namespace {

// The pages in tab order, each with its mask bit.
struct PageKind
{
    long bit;
    // A function rather than a page, so that a page is constructed only when its bit is asked for.
    std::unique_ptr<CBaseConnection> (*make)();
};

// Gives each page class a plain function of the same type, which the table can hold.
template <class Page>
std::unique_ptr<CBaseConnection> MakePage()
{
    return std::make_unique<Page>();
}

// A row's position is also its index in m_slots, so a new row needs kPageKinds raised with it. The
// order of the rows, not the value of the bits, decides the order of the tabs: 0x040 comes second.
const PageKind kPageTable[] = {
    {0x001, MakePage<CProtocolProps>},  {0x040, MakePage<CI2CConnectionPropPage>},
    {0x004, MakePage<CSerialConnection>}, {0x008, MakePage<CParallelConnection>},
    {0x002, MakePage<CI2CPinAssignPage>}, {0x010, MakePage<CUSB_I2CSettings>},
    {0x020, MakePage<CDelayProps>},     {0x080, MakePage<CPROMJetPropPage>},
    {0x100, MakePage<CEthernetConnection>},
};

// Every kind except 0x040 and 0x080.
constexpr long kMaskConnection = 0x13F;
// 0x80 + 0x40 + 0x10 + 0x08 + 0x02, which gives five pages, with 0x040 as the first tab.
constexpr long kMaskI2C = 0xDA;

// A registry failure reaching the script: its message, then E_FAIL.
HRESULT ReportPropertyNotFound()
{
    AfxMessageBox(kPropertyNotFound, MB_OK);
    return E_FAIL;
}

} // namespace

// The sheet goes before the pages because it holds plain pointers to them. The module state is
// switched by hand, as this doesn't run through guardedCall.
void CSetupDialog::FinalRelease()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_pSheet.reset();
    m_pages.clear();
    for (auto& page : m_slots)
        page.reset();
}

// Made on first use, so a caption or parent can be set before there are pages.
CConnectionPropSheet& CSetupDialog::Sheet()
{
    if (!m_pSheet)
        m_pSheet = std::make_unique<CConnectionPropSheet>();
    return *m_pSheet;
}

// Returns just the bits added by this call: 0x005 on a new sheet returns 0x005, and 0x007 after
// that returns 0x002. Bits without a table row are ignored.
long CSetupDialog::AddPages(long mask)
{
    CConnectionPropSheet& sheet = Sheet();
    long added = 0;
    for (size_t kind = 0; kind < std::size(kPageTable); ++kind)
    {
        // A kind already on the sheet keeps its page.
        if (!(mask & kPageTable[kind].bit) || m_slots[kind])
            continue;
        m_slots[kind] = kPageTable[kind].make();
        // The sheet doesn't take ownership; the slot must keep the page alive as long as the sheet
        // uses it.
        sheet.AddPage(m_slots[kind].get());
        m_pages.push_back(m_slots[kind].get());
        added |= kPageTable[kind].bit;
    }
    // Hides the Apply button.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    return added;
}

// Searches in the order of adding, so if two pages know a name, the one added earlier gets it.
CBaseConnection* CSetupDialog::OwnerOf(const CString& name) const
{
    for (CBaseConnection* page : m_pages)
        if (page->HasKeyName(name))
            return page;
    return nullptr;
}

STDMETHODIMP CSetupDialog::AddDefaultPages(long PAGEMASK, long* pVal)
{
    return guardedCall([&] {
        if (!pVal)
            return E_INVALIDARG;
        try
        {
            *pVal = AddPages(PAGEMASK);
        }
        catch (const CBaseConnectionException&)
        {
            // Pages placed before the exception stay on the sheet, and pVal isn't written.
            return E_FAIL;
        }
        return S_OK;
    });
}

// 0 chooses the connection pages and 1 the I2C pages. Any failure comes back as E_FAIL, even the
// E_INVALIDARG for a null pVal.
STDMETHODIMP CSetupDialog::AddDefaultPagesFor(int enumDialogCollection, long* pVal)
{
    if (enumDialogCollection != 0 && enumDialogCollection != 1)
        return E_FAIL;
    HRESULT hr = AddDefaultPages(enumDialogCollection == 0 ? kMaskConnection : kMaskI2C, pVal);
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

STDMETHODIMP CSetupDialog::ShowDialog(long* pVal)
{
    return guardedCall([&] {
        if (!pVal)
            return E_INVALIDARG;
        if (!m_pSheet)
            return E_FAIL;
        INT_PTR result = -1;
        // Window handles carry 32 significant bits, so a long can hold one and be widened again in
        // a 64-bit process.
        HWND parent = static_cast<HWND>(LongToHandle(m_hParent));
        // A zero or dead handle leaves the choice of owner to MFC. FromHandle may return a
        // temporary object, so it is called right before the sheet runs rather than when the
        // handle is set.
        m_pSheet->m_pParentWnd = parent && ::IsWindow(parent) ? CWnd::FromHandle(parent) : nullptr;
        try
        {
            result = m_pSheet->DoModal();
        }
        catch (const CBaseConnectionException&)
        {
            return ReportPropertyNotFound();
        }
        // DoModal returns -1 when the sheet couldn't be created; other results, such as IDOK or
        // IDCANCEL, go to the script.
        if (result == -1)
            return E_FAIL;
        *pVal = static_cast<long>(result);
        return S_OK;
    });
}

STDMETHODIMP CSetupDialog::SetProperty(BSTR propName, BSTR propValue, long*)
{
    return guardedCall([&] {
        CBaseConnection* page = OwnerOf(fromBstr(propName));
        // Nothing stored is a failure, not a success.
        if (!page || page->KeyPath().IsEmpty())
            return ReportPropertyNotFound();
        try
        {
            page->WriteValue(fromBstr(propName), fromBstr(propValue));
        }
        catch (const CBaseConnectionException&)
        {
            return ReportPropertyNotFound();
        }
        return S_OK;
    });
}

// Unlike SetProperty this shows no message: an unknown name, an empty key path and a failed read
// all give the caller's default with a normal result.
STDMETHODIMP CSetupDialog::GetProperty(BSTR propName, BSTR propDefaultValue, BSTR* pVal)
{
    return guardedCall([&] {
        if (!pVal)
            return E_FAIL;
        const CString defaultValue = fromBstr(propDefaultValue);
        CBaseConnection* page = OwnerOf(fromBstr(propName));
        if (!page || page->KeyPath().IsEmpty())
            return toBstr(defaultValue, pVal);
        CString value;
        try
        {
            page->ReadValue(fromBstr(propName), value, defaultValue);
        }
        catch (const CBaseConnectionException&)
        {
            return toBstr(defaultValue, pVal);
        }
        return toBstr(value, pVal);
    });
}

STDMETHODIMP CSetupDialog::AddPage(BSTR, BSTR*) { return E_NOTIMPL; }

STDMETHODIMP CSetupDialog::SetPropSheetCaption(BSTR strCaption)
{
    return guardedCall([&] {
        Sheet().SetTitle(fromBstr(strCaption));
        return S_OK;
    });
}

// Applies to the pages present now; one added later isn't told of this root.
STDMETHODIMP CSetupDialog::SetContext(BSTR strContext)
{
    return guardedCall([&] {
        try
        {
            for (CBaseConnection* page : m_pages)
                page->SetContextRoot(fromBstr(strContext));
        }
        catch (const CBaseConnectionException&)
        {
            return ReportPropertyNotFound();
        }
        return S_OK;
    });
}

STDMETHODIMP CSetupDialog::put_ParentHandle(long hwnd)
{
    return guardedCall([&] {
        m_hParent = hwnd;
        // The owner is taken when the sheet runs; a running sheet moves to it now.
        CConnectionPropSheet& sheet = Sheet();
        if (sheet.m_hWnd)
            ::SetParent(sheet.m_hWnd, static_cast<HWND>(LongToHandle(hwnd)));
        return S_OK;
    });
}

STDMETHODIMP CSetupDialog::get_ParentHandle(long* hwnd)
{
    // No guardedCall here: only a member is copied, so there is no MFC use and nothing to throw.
    if (!hwnd)
        return E_FAIL;
    *hwnd = m_hParent;
    return S_OK;
}
