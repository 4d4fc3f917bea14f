// The core and shell objects the module's tests stand in for: a memory accessor with its
// properties, an electronic component that answers FindFeatures from its accessors (the
// connected ones), and an MDI shell that keeps the worksheets it is asked to open.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "Mdx/IMdiShell.h"

#include <map>
#include <string>
#include <vector>

namespace memorytest {

// An object of this apartment; its count is kept, never acted on.
class PropertyAccessor : public IKV_MemoryAccessor, public IKV_Properties {
public:
    PropertyAccessor(long start, long end) : start(start), end(end) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    // One override serves both bases, so references taken through either interface share one
    // count. Release deletes nothing at zero: whoever made the object must keep it alive longer
    // than any pointer to it.
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    // Late binding is refused, though the object still travels as an IDispatch in a VARIANT:
    // callers query it for the interface they want and call that directly.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // IKV_MemoryAccessor
    STDMETHODIMP Read(IKV_Transaction*, long, long, SAFEARRAY**) override { return E_NOTIMPL; }
    // Transfers are not simulated. Tests that need memory contents use another accessor; this one
    // serves names, ranges and property comparison.
    STDMETHODIMP Write(IKV_Transaction*, long, SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long) override { return E_NOTIMPL; }
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long) override { return E_NOTIMPL; }
    // IKV_Properties
    STDMETHODIMP SetProperty(BSTR name, BSTR value) override;
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override;
    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* has) override;
    STDMETHODIMP RemoveProperty(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperties(SAFEARRAY** pairs) override;
    STDMETHODIMP SetProperties(SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertyNames(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertyFlags(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP SetPropertyFlags(BSTR, SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP HasPropertyFlag(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP RemovePropertyFlag(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP AddPropertyFlag(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP MatchProperties(SAFEARRAY*, double*) override { return E_NOTIMPL; }

    // Signed because the interface passes addresses as long: 0x80000000 and above are negative
    // here, and -1 stands for 0xFFFFFFFF.
    long start;
    long end;
    // Affects the two address getters only; property calls go on succeeding.
    bool failing = false;
    // Sorted by name, so GetProperties lists equal properties in equal order, whatever order they
    // were set in.
    std::map<std::wstring, std::wstring> properties;
    // Starts at one for the creator, as a real COM object's count would.
    ULONG references = 1;
};

// Answers FindFeatures with those accessors whose "Connected" is "true", recording the filter.
class FakeComponent : public IKV_ElectronicComponent {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP AddFeature(BSTR, IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveFeature(IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeature(BSTR, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    // Returns the matches in the order of the accessors list; that order is what the command list
    // is checked against.
    STDMETHODIMP FindFeatures(SAFEARRAY* filter, SAFEARRAY** found) override;
    STDMETHODIMP GetFeatures(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InstanceId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_InstanceId(BSTR) override { return E_NOTIMPL; }

    // Not owned: the test keeps the accessors alive for as long as the component may be searched.
    std::vector<PropertyAccessor*> accessors;
    // The texts of the latest search only, since each call replaces them.
    std::vector<std::wstring> filter;
    // Makes FindFeatures return E_FAIL after recording the filter, leaving the output pointer
    // unwritten.
    bool failing = false;
    ULONG references = 1;
};

// Keeps what it opens (no window is made) and records activations.
class FakeMdiShell : public Mdx::IMdiShell {
public:
    // Answers what the test put in the field; opening or activating a worksheet does not change
    // it.
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return active; }
    void activateWorksheet(Zfw::Mfc::Worksheet* worksheet) override { activated.push_back(worksheet); }
    void rebuildTitle() override {}
    void addTitlePart(unsigned long, const ztk::string&) override {}
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind) override
    {
        // Any kind but an MDI child is refused and not kept, so a worksheet opened the wrong way
        // never shows up in the opened list.
        if (kind != mdiChild)
            return false;
        // The stored pointer shares ownership and keeps the worksheet alive. Clearing the list is
        // how a test closes worksheets.
        opened.push_back(worksheet);
        return true;
    }
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    void showWorksheet(Zfw::Mfc::Worksheet*) override {}
    void hideWorksheet(Zfw::Mfc::Worksheet*) override {}

    // A plain pointer, so the test must reset it before the worksheet it names goes away.
    Zfw::Mfc::Worksheet* active = nullptr;
    std::vector<ztk::auto_ptr<Zfw::Mfc::Worksheet>> opened;
    // One entry per call, repeats included; the pointers are for comparison and do not keep a
    // worksheet alive.
    std::vector<Zfw::Mfc::Worksheet*> activated;
};

} // namespace memorytest
