// The value types: reference balance of the pointers, BSTR lengths and comparisons, variant
// ownership and conversion, and the scoped lock.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <thread>

namespace atltest {
namespace {

// A bare object that only counts.
class Counted final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // IID_IUnknown is the one interface answered, so the IClassFactory query made further down
        // must fail and leave its pointer empty.
        if (iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Nothing is deleted at zero: the tests keep the object on the stack, so its count can still
    // be read after the last pointer has let go.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    ULONG refs = 0;
};

TEST(AtlSmartTypes, PointersKeepTheReferenceBalance)
{
    Counted object;
    {
        // The constructor from a raw pointer counts 1 and the copy 2; the move hands b's reference
        // to c, so the total stays 2.
        CComPtr<IUnknown> a(&object);
        CComPtr<IUnknown> b(a);
        CComPtr<IUnknown> c(std::move(b));
        EXPECT_EQ(nullptr, b.p);
        EXPECT_EQ(2u, object.refs);
        // Both sides hold the same object here, so the assignment nets to zero, and clearing c
        // drops the count from 2 to 1.
        a = c;
        c = nullptr;
        EXPECT_EQ(1u, object.refs);

        // CopyTo hands out a counted reference (2), while Attach and Detach move it without
        // counting. The raw pointer owns it again after Detach, hence the explicit Release back to
        // 1.
        IUnknown* copy = nullptr;
        EXPECT_EQ(S_OK, a.CopyTo(&copy));
        EXPECT_EQ(2u, object.refs);
        CComPtr<IUnknown> attached;
        attached.Attach(copy);
        EXPECT_EQ(2u, object.refs) << "Attach takes over the caller's reference";
        IUnknown* detached = attached.Detach();
        EXPECT_EQ(2u, object.refs);
        detached->Release();

        CComQIPtr<IClassFactory> wrong(a.p);
        EXPECT_FALSE(wrong) << "an interface the object lacks leaves the pointer empty";
        EXPECT_EQ(1u, object.refs);
    }
    EXPECT_EQ(0u, object.refs);
}

TEST(AtlSmartTypes, BstrKeepsItsLengthAndComparesByContent)
{
    // The length is passed because a scan for the terminator would stop after "ab" and give 2.
    CComBSTR text(5, L"ab\0cd");
    EXPECT_EQ(5u, text.Length()) << "embedded null kept";
    CComBSTR copy(text);
    EXPECT_NE(text.m_str, copy.m_str);
    EXPECT_TRUE(copy == text);
    // 5 + 2 = 7 holds if the appended text goes after the stored length and not at the embedded
    // null.
    EXPECT_EQ(S_OK, copy.Append(L"ef"));
    EXPECT_EQ(7u, copy.Length());
    EXPECT_FALSE(copy == text);

    CComBSTR empty;
    EXPECT_TRUE(empty == nullptr);
    EXPECT_TRUE(empty == L"") << "null and empty are the same text";
    empty += L"x";
    EXPECT_TRUE(empty == L"x");
    EXPECT_TRUE(CComBSTR("ansi") == L"ansi");

    BSTR out = nullptr;
    // The caller owns the copy and must free it; SysStringLen reads the stored length, so the
    // embedded null survives here as well.
    EXPECT_EQ(S_OK, text.CopyTo(&out));
    EXPECT_EQ(5u, SysStringLen(out));
    SysFreeString(out);
}

TEST(AtlSmartTypes, VariantsOwnTheirContentAndConvert)
{
    Counted object;
    {
        CComVariant held(static_cast<IUnknown*>(&object));
        EXPECT_EQ(VT_UNKNOWN, held.vt);
        CComVariant copy(held);
        EXPECT_EQ(2u, object.refs);
        VARIANT raw;
        VariantInit(&raw);
        // Detach moves the reference into raw, so the count stays 2. VariantClear then gives back
        // one and the destructor of held the other, which makes 0.
        EXPECT_EQ(S_OK, copy.Detach(&raw));
        EXPECT_EQ(VT_EMPTY, copy.vt);
        EXPECT_EQ(2u, object.refs);
        VariantClear(&raw);
    }
    EXPECT_EQ(0u, object.refs);

    CComVariant text(L"42");
    CComVariant same(text);
    EXPECT_NE(text.bstrVal, same.bstrVal) << "a deep copy";
    EXPECT_EQ(S_OK, text.ChangeType(VT_I4));
    EXPECT_EQ(VT_I4, text.vt);
    EXPECT_EQ(42, text.lVal);
    EXPECT_TRUE(CComVariant(true) == CComVariant(true));
    // VARIANT_TRUE is -1, so a C++ true copied over as 1 would fail here.
    EXPECT_EQ(VARIANT_TRUE, CComVariant(true).boolVal);
    EXPECT_FALSE(CComVariant(1L) == CComVariant(2L));
}

TEST(AtlSmartTypes, ScopedLockHoldsTheSectionForItsScope)
{
    ATL::CComAutoCriticalSection section;
    // A critical section lets its owning thread enter again, so the attempt has to come from a
    // second thread. The join makes got readable afterwards.
    auto otherThreadGetsIt = [&section] {
        bool got = false;
        std::thread([&] {
            got = TryEnterCriticalSection(&section.m_sec) != FALSE;
            if (got)
                LeaveCriticalSection(&section.m_sec);
        }).join();
        return got;
    };
    {
        ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(section);
        EXPECT_FALSE(otherThreadGetsIt());
        lock.Unlock();
        EXPECT_TRUE(otherThreadGetsIt());
        // Taken again so that the scope ends with the lock held, and the last check shows the
        // destructor releasing it.
        lock.Lock();
        EXPECT_FALSE(otherThreadGetsIt());
    }
    EXPECT_TRUE(otherThreadGetsIt());
}

} // namespace
} // namespace atltest
