// Interned texts: equal texts share one entry, which goes when its last handle does.
#include "kcl/StringPool.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A BSTR freed at the end of the test.
class Text {
public:
    explicit Text(const wchar_t* text) : m_text(SysAllocString(text)) {}
    // Takes the length explicitly, so the text may contain null characters.
    Text(const wchar_t* text, UINT length) : m_text(SysAllocStringLen(text, length)) {}
    ~Text() { SysFreeString(m_text); }
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

} // namespace

TEST(StringPool, EqualTextsShareOneEntryUntilTheLastRelease)
{
    // The pool is shared by the whole process, so the tests compare against its size at their
    // start and not against zero.
    const std::size_t before = kcl::StringPool::size();
    Text uid(L"{C66D18F6-0000}");
    // A second allocation with the same characters, so that sharing must come from comparing
    // texts, not pointers.
    Text sameUid(L"{C66D18F6-0000}");
    kcl::SharedString first(uid);
    kcl::SharedString second(sameUid);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, first.referenceCount());
    EXPECT_NE(static_cast<BSTR>(uid), first.text());  // the entry owns a copy
    EXPECT_STREQ(L"{C66D18F6-0000}", first.text());
    EXPECT_EQ(before + 1, kcl::StringPool::size());

    kcl::SharedString copy(first);
    EXPECT_EQ(3, copy.referenceCount());
    // The count goes 3, 2, 1 with these releases, and the entry leaves the pool only with the last
    // one.
    copy.release();
    EXPECT_TRUE(copy.isNull());
    first.release();
    EXPECT_EQ(1, second.referenceCount());
    second.release();
    EXPECT_EQ(before, kcl::StringPool::size());
}

TEST(StringPool, TextsCompareExactly)
{
    const std::size_t before = kcl::StringPool::size();
    // A comparison that stopped at the first null character would take "a\0b" for "a"; the
    // explicit length 3 keeps all of it.
    Text lower(L"feature"), upper(L"FEATURE"), empty(L""), embedded(L"a\0b", 3), shorter(L"a");
    kcl::SharedString a(lower), b(upper), c(empty), d(embedded), e(shorter);
    EXPECT_NE(a, b);
    EXPECT_NE(d, e);
    EXPECT_FALSE(c.isNull());
    EXPECT_EQ(0u, SysStringLen(c.text()));
    EXPECT_EQ(3u, SysStringLen(d.text()));
    EXPECT_EQ(before + 5, kcl::StringPool::size());

    // A null BSTR gives a null handle and no entry, unlike the empty text above, which has an
    // entry of its own.
    kcl::SharedString none(nullptr);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(nullptr, none.text());
    EXPECT_EQ(before + 5, kcl::StringPool::size());
}

TEST(StringPool, HandlesServeAsMapKeysAcrossThreads)
{
    const std::size_t before = kcl::StringPool::size();
    std::map<kcl::SharedString, int> features;
    Text one(L"one"), two(L"two");
    features[kcl::SharedString(one)] = 1;
    features[kcl::SharedString(two)] = 2;
    // A fresh handle for the same text must find the existing key; otherwise the map would grow to
    // three.
    EXPECT_EQ(1, features[kcl::SharedString(one)]);
    EXPECT_EQ(2u, features.size());

    // Threads interning and releasing the same text never see a dying entry.
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(CreateThread(
            nullptr, 0,
            [](void*) -> DWORD {
                Text text(L"shared by threads");
                for (int n = 0; n < 2000; ++n) {
                    kcl::SharedString handle(text);
                    // "shared by threads" has 17 characters. The thread reports a mismatch through
                    // its exit code, which the test checks after the join.
                    if (SysStringLen(handle.text()) != 17)
                        return 1;
                }
                return 0;
            },
            nullptr, 0, nullptr));
    }
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads) {
        // Starts as a failure, so a failed query can't pass for success.
        DWORD code = 1;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(0u, code);
        CloseHandle(thread);
    }
    // The map's keys still hold two entries, which must go before the size is compared.
    features.clear();
    EXPECT_EQ(before, kcl::StringPool::size());
}
