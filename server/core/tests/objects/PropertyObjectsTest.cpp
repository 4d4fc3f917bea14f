// IKV_Properties as every server object has it: flagged names, case-insensitive lookups, the
// read-only refusal and the two errors of the object model.
#include "CKavrel7.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "ObjectsTestSupport.h"
#include "properties/PropertyImp.h"

namespace {

using servertest::TextArray;
using servertest::failureOf;
using servertest::propertyOf;
using servertest::takeTexts;

// Holds only the interface map, the error-info support and the dispatch map; the property
// behaviour comes from the PropertyImp base. ATL_NO_VTABLE means it must be created through
// CComObject, which supplies the IUnknown methods, and that its constructor must not make virtual
// calls.
class ATL_NO_VTABLE Bag : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                          public CKavrel::CMultiDispatch<Bag, CKavrel::PropertyImp>,
                          public ATL::ISupportErrorInfoImpl<&IID_IKV_Properties> {
public:
    BEGIN_COM_MAP(Bag)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(Bag)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()
};

class PropertyObjects : public servertest::ObjectsTest {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs with an
    // empty m_bag.
    void SetUp() override
    {
        ATL::CComObject<Bag>* bag = nullptr;
        ASSERT_EQ(S_OK, ATL::CComObject<Bag>::CreateInstance(&bag));
        // CreateInstance hands out the object with a reference count of zero. This assignment
        // takes the first reference, and the fixture's pointer later gives it up, so nothing here
        // deletes the object.
        m_bag = static_cast<IKV_Properties*>(bag);
    }

    HRESULT set(const wchar_t* name, const wchar_t* value) { return m_bag->SetProperty(_bstr_t(name), _bstr_t(value)); }
    // Uses EXPECT and not ASSERT because ASSERT may only stand in functions that return void.
    // After a failed call the helper therefore carries on with whatever is in flags, which starts
    // as null.
    std::vector<std::wstring> flagsOf(const wchar_t* name)
    {
        SAFEARRAY* flags = nullptr;
        EXPECT_EQ(S_OK, m_bag->GetPropertyFlags(_bstr_t(name), &flags));
        return takeTexts(flags);
    }
    bool hasFlag(const wchar_t* name, const wchar_t* flag)
    {
        // Starts as false, so a failing call reads as "no flag" besides being reported by the
        // EXPECT.
        VARIANT_BOOL has = VARIANT_FALSE;
        EXPECT_EQ(S_OK, m_bag->HasPropertyFlag(_bstr_t(name), _bstr_t(flag), &has));
        return has == VARIANT_TRUE;
    }
    // The whole bag as one flat list, name then value, with any flags written in brackets before
    // the name. An empty bag gives an empty list.
    std::vector<std::wstring> all()
    {
        SAFEARRAY* pairs = nullptr;
        EXPECT_EQ(S_OK, m_bag->GetProperties(&pairs));
        return takeTexts(pairs);
    }

    IKV_PropertiesPtr m_bag;
};

using Texts = std::vector<std::wstring>;

TEST_F(PropertyObjects, FlagsInBracketsAheadOfANameBecomeTheFlagSet)
{
    ASSERT_EQ(S_OK, set(L"[private,nonpersist]Connected", L"false"));
    ASSERT_EQ(S_OK, set(L"[readonly,private]DBObjectUID", L"{1}"));
    ASSERT_EQ(S_OK, set(L"[user,connectrequired]Port", L"COM1"));
    ASSERT_EQ(S_OK, set(L"Name", L"chip"));

    // The flags come back in alphabetical order, not in the order written: "private,nonpersist" is
    // read as nonpersist, private.
    EXPECT_EQ((Texts{L"nonpersist", L"private"}), flagsOf(L"Connected"));
    EXPECT_EQ((Texts{L"private", L"readonly"}), flagsOf(L"DBObjectUID"));
    EXPECT_EQ((Texts{L"connectrequired", L"user"}), flagsOf(L"Port"));
    EXPECT_EQ(Texts{}, flagsOf(L"Name"));
    // The property name is deliberately in the wrong case here, and in the right one on the next
    // line, so the two checks separate how names compare from how flags do.
    EXPECT_TRUE(hasFlag(L"port", L"user"));
    EXPECT_FALSE(hasFlag(L"Port", L"USER")) << "flags compare exactly";
    EXPECT_FALSE(hasFlag(L"Unknown", L"user")) << "an unknown property has no flags, and that is no error";

    SAFEARRAY* names = nullptr;
    ASSERT_EQ(S_OK, m_bag->GetPropertyNames(&names));
    // The order is by length first: Name and Port have 4 characters, Connected has 9 and
    // DBObjectUID 11. The two names of equal length come out alphabetically, although Port was set
    // before Name.
    EXPECT_EQ((Texts{L"Name", L"Port", L"Connected", L"DBObjectUID"}), takeTexts(names)) << "shorter names first";
    // Four properties give eight texts in the same order as the names. The prefix is rebuilt from
    // the sorted flag set, so "[user,connectrequired]Port" returns as
    // "[connectrequired,user]Port", while Name has no flags and gets no brackets.
    EXPECT_EQ((Texts{L"Name", L"chip", L"[connectrequired,user]Port", L"COM1", L"[nonpersist,private]Connected",
                     L"false", L"[private,readonly]DBObjectUID", L"{1}"}),
              all());
}

TEST_F(PropertyObjects, FlagsAreChangedOneByOneOrAsASet)
{
    ASSERT_EQ(S_OK, set(L"Speed", L"100"));
    ASSERT_EQ(S_OK, m_bag->AddPropertyFlag(_bstr_t(L"Speed"), _bstr_t(L"user")));
    ASSERT_EQ(S_OK, m_bag->AddPropertyFlag(_bstr_t(L"Speed"), _bstr_t(L"private")));
    EXPECT_EQ((Texts{L"private", L"user"}), flagsOf(L"Speed"));
    ASSERT_EQ(S_OK, m_bag->RemovePropertyFlag(_bstr_t(L"Speed"), _bstr_t(L"user")));
    // Removing a flag that is not set succeeds and leaves the others alone, so only private
    // remains.
    ASSERT_EQ(S_OK, m_bag->RemovePropertyFlag(_bstr_t(L"Speed"), _bstr_t(L"absent")));
    EXPECT_EQ(Texts{L"private"}, flagsOf(L"Speed"));
    // The given array replaces the whole set, which is why private is gone afterwards. The
    // temporary TextArray lives until the end of the full expression, so it outlasts the call that
    // reads it.
    ASSERT_EQ(S_OK, m_bag->SetPropertyFlags(_bstr_t(L"Speed"), TextArray{L"readonly", L"nonpersist"}.get()));
    EXPECT_EQ((Texts{L"nonpersist", L"readonly"}), flagsOf(L"Speed"));
    // An empty array is a valid argument and clears the flags.
    ASSERT_EQ(S_OK, m_bag->SetPropertyFlags(_bstr_t(L"Speed"), TextArray{}.get()));
    EXPECT_EQ(Texts{}, flagsOf(L"Speed"));
    ASSERT_EQ(S_OK, set(L"[user]Speed", L"200"));
    EXPECT_EQ(Texts{L"user"}, flagsOf(L"Speed")) << "a prefix replaces the flags";
    ASSERT_EQ(S_OK, set(L"Speed", L"300"));
    EXPECT_EQ(Texts{L"user"}, flagsOf(L"Speed")) << "a bare name keeps them";
}

TEST_F(PropertyObjects, LookupsIgnoreCase)
{
    ASSERT_EQ(S_OK, set(L"BusSpeed", L"400"));
    EXPECT_EQ(L"400", propertyOf(m_bag, L"BUSSPEED"));
    VARIANT_BOOL has = VARIANT_FALSE;
    ASSERT_EQ(S_OK, m_bag->HasProperty(_bstr_t(L"busspeed"), &has));
    EXPECT_EQ(VARIANT_TRUE, has);
    // A third spelling of the same name must update the existing entry; a second entry would make
    // all() return four texts instead of two.
    ASSERT_EQ(S_OK, set(L"busSPEED", L"100"));
    EXPECT_EQ((Texts{L"BusSpeed", L"100"}), all()) << "one property, under the name it was created with";
    ASSERT_EQ(S_OK, m_bag->RemoveProperty(_bstr_t(L"BUSSPEED")));
    ASSERT_EQ(S_OK, m_bag->RemoveProperty(_bstr_t(L"BusSpeed"))) << "removing an absent property is no error";
    EXPECT_EQ(Texts{}, all());
}

TEST_F(PropertyObjects, AReadOnlyPropertyRefusesSetPropertyButSetPropertiesWritesIt)
{
    ASSERT_EQ(S_OK, set(L"[readonly,private]Name", L"first"));

    const auto refused = failureOf(set(L"Name", L"second"));
    EXPECT_EQ(static_cast<HRESULT>(0x80045624), refused.code);
    EXPECT_EQ(L"Property is read only: Name", refused.description);
    // This is the same interface that Bag names in ISupportErrorInfoImpl, through which COM
    // clients learn whether an interface supplies error information.
    EXPECT_EQ(IID_IKV_Properties, refused.guid);
    EXPECT_EQ(L"first", propertyOf(m_bag, L"Name"));

    // Five texts make the pairs (Name, third) and (Other, x) and leave "odd" without a value.
    ASSERT_EQ(S_OK, m_bag->SetProperties(TextArray{L"Name", L"third", L"Other", L"x", L"odd"}.get()));
    EXPECT_EQ(L"third", propertyOf(m_bag, L"Name"));
    EXPECT_EQ(L"x", propertyOf(m_bag, L"Other"));
    // Starts with the opposite of the expected answer, so the check passes only if HasProperty
    // really writes its result.
    VARIANT_BOOL has = VARIANT_TRUE;
    ASSERT_EQ(S_OK, m_bag->HasProperty(_bstr_t(L"odd"), &has));
    EXPECT_EQ(VARIANT_FALSE, has) << "an odd last element is ignored";
    // The bare name in the array changed the value but kept the flags, so Name is still read-only
    // at this point.
    EXPECT_EQ((Texts{L"private", L"readonly"}), flagsOf(L"Name"));

    // The refusal looks the name up as given: a name with a prefix is another name to it.
    ASSERT_EQ(S_OK, set(L"[user]Name", L"fourth"));
    EXPECT_EQ(L"fourth", propertyOf(m_bag, L"Name"));
    EXPECT_EQ(Texts{L"user"}, flagsOf(L"Name"));
}

// The read-only flag does not block the very call that brings it: the first write stores the value
// "1", and the refusal starts with the second write.
TEST_F(PropertyObjects, ANewNameWithTheReadOnlyFlagIsCreatedReadOnly)
{
    ASSERT_EQ(S_OK, set(L"[readonly]Fixed", L"1"));
    EXPECT_EQ(static_cast<HRESULT>(0x80045624), set(L"Fixed", L"2"));
    EXPECT_EQ(L"1", propertyOf(m_bag, L"Fixed"));
}

TEST_F(PropertyObjects, AnUnknownNameIsNotFoundWithADetailOfAtMost2047Characters)
{
    BSTR value = nullptr;
    const auto missing = failureOf(m_bag->GetProperty(_bstr_t(L"Missing"), &value));
    EXPECT_EQ(static_cast<HRESULT>(0x80045623), missing.code);
    EXPECT_EQ(L"Property not found: Missing", missing.description);

    const std::wstring longName(3000, L'n');
    const auto cut = failureOf(m_bag->GetProperty(_bstr_t(longName.c_str()), &value));
    // The limit covers the detail, separator included: ": " and 3000 letters are 3002 characters,
    // cut to 2047, which leaves 2045 letters. The 18 characters of "Property not found" come on
    // top, 2065 in all.
    EXPECT_EQ(std::wstring(L"Property not found") + (L": " + longName).substr(0, 2047), cut.description);
    // No property "x" exists either, so the result shows that a null out pointer is reported in
    // preference to the missing name.
    EXPECT_EQ(E_INVALIDARG, m_bag->GetProperty(_bstr_t(L"x"), nullptr));
}

TEST_F(PropertyObjects, ArraysThatAreNotOfVariantsAreRefused)
{
    // Two elements would make a complete pair, so the count cannot be the reason for the refusal;
    // only the element type can.
    SAFEARRAY* longs = SafeArrayCreateVector(VT_I4, 0, 2);
    EXPECT_EQ(E_INVALIDARG, m_bag->SetProperties(longs));
    double score = 0;
    EXPECT_EQ(E_INVALIDARG, m_bag->MatchProperties(longs, &score));
    // The test created the array, so it destroys it, after both calls have used it.
    SafeArrayDestroy(longs);
}

// The score is the number of matched pairs divided by the number of properties in the bag, here 4:
// one match gives 1/4 = 0.25, two give 2/4 = 0.5. An empty filter scores 1.0, and a single pair
// that fails brings the score to 0, even beside one that matches.
TEST_F(PropertyObjects, MatchScoresCountTheMatchedPairsAgainstTheBag)
{
    ASSERT_EQ(S_OK, set(L"FeatureType", L"I2COut"));
    ASSERT_EQ(S_OK, set(L"Protocol", L"DDC"));
    // The caseinsensitive flag applies to the value: "FAST" matches "Fast" here, while "i2cout"
    // does not match the unflagged "I2COut".
    ASSERT_EQ(S_OK, set(L"[caseinsensitive]Mode", L"Fast"));
    ASSERT_EQ(S_OK, set(L"Name", L"out"));
    struct Case {
        std::vector<std::wstring> filter;
        double score;
    } cases[] = {
        {{}, 1.0},
        {{L"FeatureType", L"I2COut"}, 0.25},
        {{L"featuretype", L"I2COut", L"Protocol", L"DDC"}, 0.5},
        {{L"FeatureType", L"i2cout"}, 0.0},
        {{L"Mode", L"FAST"}, 0.25},
        {{L"FeatureType", L"I2COut", L"Missing", L"x"}, 0.0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a call that succeeds without writing a score is noticed.
        double score = -1;
        ASSERT_EQ(S_OK, m_bag->MatchProperties(TextArray(c.filter).get(), &score));
        EXPECT_DOUBLE_EQ(c.score, score) << c.filter.size();
    }
}

} // namespace
