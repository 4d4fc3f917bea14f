// Property filters, the library's error, and the property functions over the core server's
// own property objects (an electronic component, in this process).
#include "KavrelUtil/KavrelUtil.h"

#include "features/ElectronicComponentImp.h"

#include <ErrorInfoHook.h>

#include "UtilTestSupport.h"

#include <gtest/gtest.h>

namespace {

using KavrelUtil::KavrelUtilError;
using utiltest::codeOf;
using utiltest::comErrorOf;
using utiltest::text;

// The three lists cover an ordinary pair, no texts at all, and a null `_bstr_t` beside an empty
// one, since the last two must stay distinct in the array.
TEST(CreateProperties, PairsBecomeTextVariantsInOrder)
{
    const struct {
        std::vector<_bstr_t> list;
    } cases[] = {{{L"ObjectType", L"Connector"}}, {{}}, {{L"Name", _bstr_t(), L"", L"x"}}};
    for (const auto& c : cases) {
        SAFEARRAY* array = KavrelUtil::CreateProperties(c.list);
        ASSERT_TRUE(array);
        // The results of the bound calls are not checked, so both start at values that no case
        // expects: the empty list expects an upper bound of -1, which -2 cannot match by accident.
        LONG lower = -1, upper = -2;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        EXPECT_EQ(1u, SafeArrayGetDim(array));
        EXPECT_EQ(0, lower);
        // An empty list gives an upper bound of 0 - 1 = -1, an array of no elements, and the loop
        // below does not run. This is an ASSERT because that loop indexes `c.list` up to this
        // bound.
        ASSERT_EQ(static_cast<LONG>(c.list.size()) - 1, upper);
        VARTYPE type = VT_EMPTY;
        SafeArrayGetVartype(array, &type);
        EXPECT_EQ(VT_VARIANT, type);
        // Read in place: a copy of a variant would make a null text empty.
        VARIANT* elements = nullptr;
        // The access locks the array and gives a pointer to its own elements. It has to be ended
        // before the array is destroyed, because a locked array is not freed.
        ASSERT_HRESULT_SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)));
        for (LONG i = 0; i <= upper; ++i) {
            EXPECT_EQ(VT_BSTR, V_VT(&elements[i]));
            const wchar_t* expected = c.list[i];
            // A default `_bstr_t` converts to a null pointer, from which no std::wstring may be
            // built, so that case is compared as a pointer.
            if (!expected)
                EXPECT_EQ(nullptr, V_BSTR(&elements[i])) << "a null text stays null";
            else
                EXPECT_EQ(std::wstring(expected), V_BSTR(&elements[i]));
        }
        SafeArrayUnaccessData(array);
        SafeArrayDestroy(array);
    }
}

// Three texts leave "Name" without a value, so the list cannot be cut into pairs.
TEST(CreateProperties, AnOddCountIsTheLibrarysError)
{
    try {
        KavrelUtil::CreateProperties({L"ObjectType", L"Connector", L"Name"});
        FAIL() << "no exception";
    } catch (const kcl::Exception& error) {
        // The catch takes the base class, so the cast is what proves that the library's own type
        // was thrown.
        EXPECT_NE(nullptr, dynamic_cast<const KavrelUtilError*>(&error));
        EXPECT_EQ(static_cast<HRESULT>(0x80040200), error.code());
        const std::wstring message = text(error.message());
        const std::wstring firstLine = L"Internal Error in KavrelUtil component. ";
        EXPECT_EQ(firstLine, message.substr(0, firstLine.size()));
        const std::size_t lineEnd = message.find(L'\n');
        // Without a line break `lineEnd + 1` would wrap to 0 and the next line would compare the
        // whole message, hence the ASSERT.
        ASSERT_NE(std::wstring::npos, lineEnd);
        EXPECT_EQ(L"Invalid size of properties vector.", message.substr(lineEnd + 1));
    }
}

// The limit holds for the formatted detail after the first line break, not for the whole message:
// 3000 characters go in through %s and 2047 come out, while a short detail arrives whole.
TEST(KavrelUtilErrorText, TheDetailIsCutTo2047Characters)
{
    const std::wstring longText(3000, L'x');
    const std::wstring message = text(KavrelUtilError(L"%s", longText.c_str()).message());
    EXPECT_EQ(std::wstring(2047, L'x'), message.substr(message.find(L'\n') + 1));
    const std::wstring formatted = text(KavrelUtilError(L"%d of %s", 3, L"four").message());
    EXPECT_EQ(L"3 of four", formatted.substr(formatted.find(L'\n') + 1));
}

// Gives each test a fresh component with a writable "Name" and a read-only "Vendor", so a change
// made by one test is not seen by another.
class PropertyFunctions : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(m_com.result());
        component = CKavrel::ElectronicComponentImp::create();
        // The assignment asks the component for its property interface, and the ASSERT stops the
        // test if there is none.
        properties = component;
        ASSERT_TRUE(properties);
        // The "[readonly]" prefix marks the property and is not part of its name: the tests read
        // it as "Vendor" and are refused when they write it. The array remains the caller's to
        // destroy after SetProperties.
        SAFEARRAY* pairs = KavrelUtil::CreateProperties({L"Name", L"Scaler", L"[readonly]Vendor", L"Halvex"});
        ASSERT_HRESULT_SUCCEEDED(properties->SetProperties(pairs));
        SafeArrayDestroy(pairs);
    }

    // Declared before the pointers so that it is destroyed after them: members go in reverse
    // order, and the objects must be released while COM is still initialised.
    comsupp::ScopedComInit m_com;
    IKV_ElectronicComponentPtr component;
    IKV_PropertiesPtr properties;
};

// A default counts only when the property is missing: "Name" still gives "Scaler" when "none" is
// offered.
TEST_F(PropertyFunctions, ReadWithAndWithoutDefault)
{
    EXPECT_EQ(L"Scaler", text(KavrelUtil::GetProperty(properties, L"Name")));
    EXPECT_EQ(L"Scaler", text(KavrelUtil::GetProperty(properties, L"Name", L"none")));
    EXPECT_EQ(L"none", text(KavrelUtil::GetProperty(properties, L"Missing", L"none")));
    EXPECT_TRUE(KavrelUtil::HasProperty(properties, L"Vendor"));
    EXPECT_FALSE(KavrelUtil::HasProperty(properties, L"Missing"));
    // Without a default the object's own failure, with its error information.
    const auto error = comErrorOf([&] { KavrelUtil::GetProperty(properties, L"Missing"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(static_cast<HRESULT>(0x80045623), error->Error());
    EXPECT_EQ(L"Property not found: Missing", text(error->Description()));
    EXPECT_EQ(IID_IKV_Properties, error->GUID_());
}

// SetProperty both changes an existing value and adds a new name. A refused write must leave the
// old value, which the last line reads back.
TEST_F(PropertyFunctions, WriteRemoveAndTheObjectsRefusal)
{
    KavrelUtil::SetProperty(properties, L"Name", L"Timer");
    KavrelUtil::SetProperty(properties, L"Added", L"1");
    EXPECT_EQ(L"Timer", text(KavrelUtil::GetProperty(properties, L"Name")));
    EXPECT_EQ(L"1", text(KavrelUtil::GetProperty(properties, L"Added")));

    KavrelUtil::RemoveProperty(properties, L"Added");
    EXPECT_FALSE(KavrelUtil::HasProperty(properties, L"Added"));
    KavrelUtil::RemoveProperty(properties, L"Added"); // missing: nothing happens

    const auto refused = comErrorOf([&] { KavrelUtil::SetProperty(properties, L"Vendor", L"Other"); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(static_cast<HRESULT>(0x80045624), refused->Error());
    EXPECT_EQ(L"Property is read only: Vendor", text(refused->Description()));
    EXPECT_EQ(L"Halvex", text(KavrelUtil::GetProperty(properties, L"Vendor")));
}

TEST(PropertyFunctionsOfNothing, ANullObjectIsEPointer)
{
    const IKV_PropertiesPtr none;
    // A call that returns without an exception becomes S_OK here, so it fails the comparison with
    // E_POINTER instead of passing unnoticed.
    const auto code = [](auto&& call) { return codeOf(comErrorOf(call)); };
    EXPECT_EQ(E_POINTER, code([&] { KavrelUtil::GetProperty(none, L"Name"); }));
    // A default does not excuse a null object; it stands in for a missing property only.
    EXPECT_EQ(E_POINTER, code([&] { KavrelUtil::GetProperty(none, L"Name", L""); }));
    EXPECT_EQ(E_POINTER, code([&] { KavrelUtil::HasProperty(none, L"Name"); }));
    EXPECT_EQ(E_POINTER, code([&] { KavrelUtil::SetProperty(none, L"Name", L""); }));
    EXPECT_EQ(E_POINTER, code([&] { KavrelUtil::RemoveProperty(none, L"Name"); }));
}

} // namespace
