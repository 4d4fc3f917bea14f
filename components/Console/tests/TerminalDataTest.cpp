// The console's model without the core: the key order of its menu maps, the completion words,
// and a listener with no component to attach to.
#include <gtest/gtest.h>

#include "TerminalData.h"
#include "TestObjects.h"

#include "kcl/ScopedCoInitialize.h"

#include <string>
#include <vector>

using Console::TerminalData;

namespace {

class SilentListener : public consoletest::LocalObject<IKV_PrintListener, &IID_IKV_PrintListener> {
public:
    STDMETHODIMP OnPrint(BSTR) override { return S_OK; }
};

} // namespace

TEST(ConsoleTerminalDataTest, MenuMapsOrderTheirKeysCodeUnitByCodeUnit)
{
    TerminalData data;
    // The built-in keys, inserted out of order, and keys that show the rules: an empty key
    // first, a prefix before what it begins, upper case before lower case.
    for (const wchar_t* key : {L"SetProperty PropertyName PropertyValue", L"GetProperty PropertyName", L"Echo On/Off",
                               L"Batch Filename", L"GetALLProperties [PropertyOwner]",
                               L"AddProperty PropertyName PropertyValue", L"", L"Batch", L"batch"})
        data.commands()[_bstr_t(key)] = nullptr;
    std::vector<std::wstring> order;
    for (const auto& [key, command] : data.commands())
        order.emplace_back(key.length() > 0 ? static_cast<const wchar_t*>(key) : L"");
    EXPECT_EQ(order, (std::vector<std::wstring>{L"", L"AddProperty PropertyName PropertyValue", L"Batch",
                                                L"Batch Filename", L"Echo On/Off", L"GetALLProperties [PropertyOwner]",
                                                L"GetProperty PropertyName", L"SetProperty PropertyName PropertyValue",
                                                L"batch"}));
}

TEST(ConsoleTerminalDataTest, CompletionWordsAreKeptOnceEach)
{
    TerminalData data;
    // Filled again on every menu build: the list does not grow.
    for (int build = 0; build < 3; ++build) {
        for (const wchar_t* word : {L"RamRead", L"Echo", L"echo", L"RamRead"})
            data.addWord(word);
    }
    std::vector<std::wstring> words;
    for (const _bstr_t& word : data.words())
        words.emplace_back(static_cast<const wchar_t*>(word));
    EXPECT_EQ(words, (std::vector<std::wstring>{L"RamRead", L"Echo", L"echo"}));
}

TEST(ConsoleTerminalDataTest, ListenerWithoutAComponentIsAddedNowhere)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    SilentListener listener;
    {
        TerminalData data;
        data.setListener(IKV_PrintListenerPtr(&listener));
        // No current project or component: nothing is asked of the core.
        EXPECT_FALSE(data.currentProject());
        EXPECT_FALSE(data.currentComponent());
        EXPECT_NO_THROW(data.attachListener());
        EXPECT_FALSE(data.printFilter());
        EXPECT_NO_THROW(data.detachListener());
        EXPECT_GT(listener.references, 1u);
    }
    // The model let go of its reference.
    EXPECT_EQ(listener.references, 1u);
}
