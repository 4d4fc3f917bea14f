// Interface maps: a nested part implements a COM interface and delegates its count and
// QueryInterface to the owner, whose last release deletes it.
#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

// Runs one COM object through its whole life: a nested part hands out interface pointers, each
// successful query adds to the owner's count, and each release takes from it. The part keeps no
// count of its own; its IUnknown methods find the owner and pass the call on. The destructor
// counts in this global because the object can't be asked once it is gone.
int g_deleted = 0;

class CDropOwner : public CCmdTarget
{
public:
    ~CDropOwner() override { ++g_deleted; }
    IDropTarget* dropTarget() { return &m_xDropTarget; }
    int drops = 0;

protected:
    BEGIN_INTERFACE_PART(DropTarget, IDropTarget)
        STDMETHOD(DragEnter)(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
        STDMETHOD(DragOver)(DWORD, POINTL, DWORD*) override { return S_OK; }
        STDMETHOD(DragLeave)() override { return S_OK; }
        STDMETHOD(Drop)(IDataObject*, DWORD, POINTL, DWORD* pdwEffect) override;
    END_INTERFACE_PART(DropTarget)
    DECLARE_INTERFACE_MAP()
};

BEGIN_INTERFACE_MAP(CDropOwner, CCmdTarget)
    INTERFACE_PART(CDropOwner, IID_IDropTarget, DropTarget)
END_INTERFACE_MAP()

STDMETHODIMP_(ULONG) CDropOwner::XDropTarget::AddRef()
{
    // Sets pThis by subtracting the offset of m_xDropTarget from this, so the part must stay a
    // direct member of the owner.
    METHOD_PROLOGUE(CDropOwner, DropTarget)
    return pThis->ExternalAddRef();
}

STDMETHODIMP_(ULONG) CDropOwner::XDropTarget::Release()
{
    METHOD_PROLOGUE(CDropOwner, DropTarget)
    return pThis->ExternalRelease();
}

STDMETHODIMP CDropOwner::XDropTarget::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(CDropOwner, DropTarget)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));
}

STDMETHODIMP CDropOwner::XDropTarget::Drop(IDataObject*, DWORD, POINTL, DWORD* pdwEffect)
{
    METHOD_PROLOGUE(CDropOwner, DropTarget)
    ++pThis->drops;
    *pdwEffect = DROPEFFECT_COPY;
    return S_OK;
}

TEST(MfcInterfaceMap, PartDelegatesToItsOwner)
{
    g_deleted = 0;
    auto* owner = new CDropOwner;  // count 1: the maker's reference
    IDropTarget* target = owner->dropTarget();

    IUnknown* unknown = nullptr;
    ASSERT_EQ(target->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(target));
    IDropTarget* again = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, target);
    // Starts as a non-null value so that the check below proves a failed query clears the pointer.
    IDataObject* none = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // The maker's 1 plus two successful queries; the failed one added nothing.
    EXPECT_EQ(owner->m_dwRef, 3);

    DWORD effect = 0;
    EXPECT_EQ(target->Drop(nullptr, 0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(owner->drops, 1);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));

    EXPECT_EQ(again->Release(), 2u);
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(g_deleted, 0);
    // Takes the count from 1 to 0, which deletes the owner and with it the part, so neither
    // pointer may be used afterwards.
    owner->ExternalRelease();
    EXPECT_EQ(g_deleted, 1);
}

} // namespace
