// Settings through COM: name order, prefixes, the text form and texts that are refused.
#include "HelperTestSupport.h"

namespace {

using helpertest::takeError;
using helpertest::textOf;
using helpertest::VariantArray;

// Both codes have the top bit set, so they are failures as HRESULTs; the cast turns the unsigned
// literals into that signed type.
constexpr HRESULT kInvalidName = static_cast<HRESULT>(0x80041204);
constexpr HRESULT kInvalidVersion = static_cast<HRESULT>(0x80041205);

// Each test starts with a settings object of its own, and the helpers turn results into strings so
// that a whole state can be compared in one check.
class Settings : public helpertest::ComTest {
protected:
    void set(const wchar_t* name, const wchar_t* value)
    {
        // ASSERT_EQ leaves only this helper, not the test that called it, so the test goes on
        // after a failed set.
        ASSERT_EQ(S_OK, m_settings->SetValue(_bstr_t(name), _bstr_t(value)));
    }
    std::wstring get(const wchar_t* name)
    {
        // Null at the start, so freeing it after a failed call is harmless; the text is copied
        // into a string before the BSTR is freed.
        BSTR value = nullptr;
        EXPECT_EQ(S_OK, m_settings->GetValue(_bstr_t(name), &value)) << name;
        const std::wstring text = textOf(value);
        SysFreeString(value);
        return text;
    }
    // Puts a semicolon after each name, so an empty name still shows: ";A;" means an empty name
    // followed by A, while an empty result means no names.
    static std::wstring joined(SAFEARRAY* names)
    {
        const VariantArray array(names);
        std::wstring text;
        EXPECT_EQ(0, array.lowerBound());
        for (long index = 0; index < array.count(); ++index)
            text += textOf(V_BSTR(&array.at(index))) + L";";
        return text;
    }
    std::wstring names()
    {
        SAFEARRAY* names = nullptr;
        EXPECT_EQ(S_OK, m_settings->GetNames(&names));
        return joined(names);
    }
    std::wstring names(const wchar_t* prefix)
    {
        SAFEARRAY* names = nullptr;
        EXPECT_EQ(S_OK, m_settings->GetNamesWithPrefix(_bstr_t(prefix), &names));
        return joined(names);
    }
    std::wstring saved()
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, m_settings->SaveToString(&text));
        const std::wstring result = textOf(text);
        SysFreeString(text);
        return result;
    }

    IKV_SettingsPtr m_settings = helpertest::create<IKV_SettingsPtr>(L"CKavrelHelper7.Settings");
};

TEST_F(Settings, NamesAreExactAndOrderedByCodeUnits)
{
    ASSERT_TRUE(m_settings);
    set(L"lastchip", L"b");
    set(L"LastChip", L"a");
    set(L"Last", L"c");
    // Code units decide: "Last" comes before the longer "LastChip", and L (0x4C) before l (0x6C).
    // The names were set in a different order, so insertion order would fail here.
    EXPECT_EQ(L"Last;LastChip;lastchip;", names());
    EXPECT_EQ(L"a", get(L"LastChip"));
    EXPECT_EQ(L"b", get(L"lastchip"));
    set(L"Last", L"d");
    EXPECT_EQ(L"d", get(L"Last"));

    // Preset to true, so that a call which stores nothing cannot pass as "not present".
    VARIANT_BOOL present = VARIANT_TRUE;
    EXPECT_EQ(S_OK, m_settings->HasValue(_bstr_t(L"LASTCHIP"), &present));
    EXPECT_EQ(VARIANT_FALSE, present);
    BSTR value = nullptr;
    EXPECT_EQ(kInvalidName, m_settings->GetValue(_bstr_t(L"LASTCHIP"), &value));
    const helpertest::ErrorReport error = takeError();
    EXPECT_EQ(L"Invalid Name. Property does not exist.", error.description);
    EXPECT_EQ(L"CKavrelHelper7.Settings.1", error.source);
    // Removing a name that is not there succeeds, while reading one is an error.
    EXPECT_EQ(S_OK, m_settings->RemoveValue(_bstr_t(L"LASTCHIP")));
    EXPECT_EQ(S_OK, m_settings->RemoveValue(_bstr_t(L"Last")));
    EXPECT_EQ(L"LastChip;lastchip;", names());
}

TEST_F(Settings, PrefixesSelectExactlyTheNamesThatBeginWithThem)
{
    for (const wchar_t* name : {L"Lost", L"LastPcConnector", L"Last", L"LastChip", L"Las", L"last"})
        set(name, L"v");
    // "Las" is shorter than the prefix and "last" differs in case, so neither is selected; C
    // (0x43) sorts before P (0x50).
    EXPECT_EQ(L"Last;LastChip;LastPcConnector;", names(L"Last"));
    EXPECT_EQ(L"", names(L"Lastx"));
    EXPECT_EQ(names(), names(L""));
    ASSERT_EQ(S_OK, m_settings->RemoveValuesWithPrefix(_bstr_t(L"Last")));
    EXPECT_EQ(L"Las;Lost;last;", names());
    // Every name begins with the empty prefix, so this removes all values; a caller that passes an
    // empty prefix by mistake loses everything.
    ASSERT_EQ(S_OK, m_settings->RemoveValuesWithPrefix(_bstr_t(L"")));
    EXPECT_EQ(L"", names());
}

TEST_F(Settings, TheTextFormRoundTrips)
{
    // Settings without any value must also save to a text that can be loaded.
    EXPECT_EQ(S_OK, m_settings->LoadFromString(_bstr_t(saved().c_str())));
    EXPECT_EQ(L"", names());
    EXPECT_NE(std::wstring::npos, saved().find(L"FormatVersion=\"1\""));

    set(L"Quote\"Amp&", L"<value> 'x'");
    set(L"Empty", L"");
    set(L"Spaces", L"  two  ");
    const std::wstring text = saved();
    // Emptied first, so that the values checked below can only come from the loaded text.
    m_settings->Clear();
    ASSERT_EQ(S_OK, m_settings->LoadFromString(_bstr_t(text.c_str())));
    EXPECT_EQ(L"Empty;Quote\"Amp&;Spaces;", names());
    EXPECT_EQ(L"<value> 'x'", get(L"Quote\"Amp&"));
    EXPECT_EQ(L"  two  ", get(L"Spaces"));

    // The root element's name does not matter. Of two properties with the same name the later one
    // wins, one without a name is stored under the empty name, and other elements are skipped.
    ASSERT_EQ(S_OK, m_settings->LoadFromString(_bstr_t(
                        L"<other FormatVersion=\"1\"><property name=\"A\" value=\"1\"/><property name=\"A\" "
                        L"value=\"2\"/><property value=\"no name\"/><skip name=\"B\"/></other>")));
    EXPECT_EQ(L";A;", names());
    EXPECT_EQ(L"2", get(L"A"));
}

TEST_F(Settings, NamesOutsideTheCodePageAreRefusedNotRenamed)
{
    // No best fit: a value keeps "?" for what the code page lacks, never a look-alike.
    set(L"Comment", L"\u03A9 \u04161 \u00E9");
    ASSERT_EQ(S_OK, m_settings->LoadFromString(_bstr_t(saved().c_str())));
    EXPECT_EQ(L"? ?1 \u00E9", get(L"Comment"));

    // Replacing characters in names could make different names equal, as both first letters here
    // would become "?". A save therefore fails as a whole and returns no text.
    for (const wchar_t* name : {L"\u03A9", L"\u04161"}) {
        m_settings->Clear();
        set(L"Kept", L"1");
        set(name, L"x");
        BSTR text = nullptr;
        EXPECT_EQ(kInvalidName, m_settings->SaveToString(&text)) << name;
        EXPECT_EQ(nullptr, text);
        EXPECT_EQ(L"Invalid Name. The name '" + std::wstring(name) + L"' has characters outside the code page.",
                  takeError().description);
        // The refused save leaves the value readable under its original name.
        EXPECT_EQ(L"x", get(name));
    }

    // A text that arrives with such a name is refused too; a real "?" is a name like any other.
    const std::wstring head = L"<settings FormatVersion=\"1\"><property name=\"";
    EXPECT_EQ(kInvalidName, m_settings->LoadFromString(_bstr_t((head + L"\u04161\" value=\"v\"/></settings>").c_str())));
    // Here the message shows the name after conversion, "?1", whereas the refused save above
    // quotes the original characters.
    EXPECT_EQ(L"Invalid Name. The name '?1' has characters outside the code page.", takeError().description);
    ASSERT_EQ(S_OK, m_settings->LoadFromString(
                        _bstr_t((head + L"?1\" value=\"\u03A9?\u00E9\"/></settings>").c_str())));
    // The first "?" stands for the lost omega and the second was in the text, so the two can no
    // longer be told apart in a value.
    EXPECT_EQ(L"??\u00E9", get(L"?1"));
}

TEST_F(Settings, AnElementWithManyAttributesLoads)
{
    std::wstring text = L"<settings FormatVersion=\"1\"";
    // Distinct names keep the element well formed. Comparing each of the 100,000 attributes with
    // all earlier ones would take about 5,000,000,000 comparisons.
    for (int i = 0; i < 100000; ++i)
        text += L" a" + std::to_wstring(i) + L"=\"v\"";
    text += L"><property name=\"Last\" value=\"1\"/></settings>";
    ASSERT_EQ(S_OK, m_settings->LoadFromString(_bstr_t(text.c_str())));
    EXPECT_EQ(L"Last;", names());
}

TEST_F(Settings, ARefusedTextLeavesTheSettingsAsTheyWere)
{
    set(L"Kept", L"yes");
    // The first two texts are complete and hold a property X, so applying them before checking the
    // version would show X among the names. The third breaks off inside a tag and the last is
    // empty.
    const struct {
        const wchar_t* text;
        HRESULT code;
    } cases[] = {
        {L"<settings FormatVersion=\"2\"><property name=\"X\" value=\"1\"/></settings>", kInvalidVersion},
        {L"<settings><property name=\"X\" value=\"1\"/></settings>", kInvalidVersion},
        {L"<settings FormatVersion=\"1\"><property name=\"X\"", E_FAIL},
        {L"", E_FAIL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, m_settings->LoadFromString(_bstr_t(c.text))) << c.text;
        EXPECT_FALSE(takeError().description.empty()) << c.text;
        EXPECT_EQ(L"Kept;", names()) << c.text;
    }
    m_settings->LoadFromString(_bstr_t(cases[0].text));
    // Refused twice in a row, the text must still give one plain message, with nothing added from
    // the earlier refusal.
    m_settings->LoadFromString(_bstr_t(cases[0].text));
    EXPECT_EQ(L"Invalid Version. Settings cannot recognize format version.", takeError().description);
}

} // namespace
