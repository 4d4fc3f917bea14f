// The property bag: name order, attributes, arrays of pairs and the match score.
#include "kcl/Exception.h"
#include "kcl/PropertyHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Attributes = kcl::PropertyHelper::AttributeSet;

// Builds a zero-based array of variants, the form in which clients pass pairs and queries.
// SafeArrayPutElement copies each value, so the vector may go away afterwards; the caller destroys
// the array and with it the copies.
SAFEARRAY* variantArray(const std::vector<_variant_t>& values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    // The index is passed by address because the call takes one index per dimension. The cast is
    // needed since its value parameter is not const, though the value is only read.
    for (long i = 0; i < static_cast<long>(values.size()); ++i)
        SafeArrayPutElement(array, &i, const_cast<_variant_t*>(&values[i]));
    return array;
}

// The filter as a client passes it; destroyed after the call.
double scoreOf(const kcl::PropertyHelper& bag, const std::vector<_variant_t>& query)
{
    SAFEARRAY* array = variantArray(query);
    const double score = bag.match(array);
    SafeArrayDestroy(array);
    return score;
}

// Keeps the order in which the bag lists its names, so tests can check the sorting too.
std::vector<std::wstring> namesOf(const kcl::PropertyHelper& bag)
{
    std::vector<_bstr_t> names;
    bag.getPropertyNames(names);
    std::vector<std::wstring> result;
    for (const _bstr_t& name : names)
        result.emplace_back(static_cast<const wchar_t*>(name));
    return result;
}

// Expects a zero-based array whose elements are strings. The array stays with the caller, who has
// to destroy it.
std::vector<std::wstring> textsOf(SAFEARRAY* array)
{
    std::vector<std::wstring> texts;
    for (long i = 0; i < static_cast<long>(array->rgsabound[0].cElements); ++i) {
        // Declared inside the loop, so the copy that SafeArrayGetElement puts in it is freed on
        // each turn.
        _variant_t element;
        SafeArrayGetElement(array, &i, &element);
        EXPECT_EQ(VT_BSTR, V_VT(&element));
        texts.emplace_back(V_BSTR(&element));
    }
    return texts;
}

} // namespace

TEST(PropertyHelper, NamesAreCaseInsensitiveAndListShortestFirst)
{
    kcl::PropertyHelper bag;
    bag.setProperty(L"Name", L"first");
    bag.setProperty(L"NAME", L"second");
    // The second call finds the existing entry despite its spelling. It replaces the value but
    // keeps the name as first written.
    EXPECT_EQ(std::vector<std::wstring>{L"Name"}, namesOf(bag));
    EXPECT_STREQ(L"second", static_cast<const wchar_t*>(bag.getProperty(L"name")));

    kcl::PropertyHelper ordered;
    // Length decides first, so "b" and "c" come before the longer names. Equal lengths compare
    // without case: "aa" precedes "Ab", whereas a comparison by character code would put the
    // capital first.
    for (const wchar_t* name : {L"b", L"Ab", L"aa", L"c"})
        ordered.setProperty(name, L"");
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"c", L"aa", L"Ab"}), namesOf(ordered));

    EXPECT_TRUE(bag.hasProperty(L"nAmE"));
    bag.removeProperty(L"NAME");
    // Removing a name that is not there is no error, while reading one raises
    // PropertyHelperException.
    bag.removeProperty(L"absent");
    EXPECT_FALSE(bag.hasProperty(L"Name"));
    try {
        bag.getProperty(L"Name");
        ADD_FAILURE() << "found a removed property";
    } catch (const kcl::PropertyHelperException& error) {
        EXPECT_STREQ(L"Property not found", static_cast<const wchar_t*>(error.message()));
        EXPECT_EQ(E_FAIL, error.code());
    }
}

TEST(PropertyHelper, SplitsFlaggedNames)
{
    struct Case {
        const wchar_t* name;
        Attributes attributes;
        const wchar_t* bare;
        bool flagged;
    };
    // A prefix counts only if the name starts with "[" and something follows the "]". An empty
    // piece before a comma is kept, so "[,a]" gives "" and "a", but "[a,]" gives just "a". Blanks
    // are not trimmed. For "[a]" the bare name is empty and the name counts as unflagged.
    const Case cases[] = {
        {L"[private,nonpersist]Connected", {L"nonpersist", L"private"}, L"Connected", true},
        {L"[]Name", {}, L"Name", true},
        {L"[,a]Name", {L"", L"a"}, L"Name", true},
        {L"[a,]Name", {L"a"}, L"Name", true},
        {L"[ a ]Name", {L" a "}, L"Name", true},
        {L"x[a]y", {}, L"x[a]y", false},
        {L"[a]", {}, L"", false},
        {L"a]b[", {}, L"a]b[", false},
        {L"", {}, L"", false},
    };
    for (const Case& c : cases) {
        // Starts with an entry so the comparison shows that splitName replaces the set, even for
        // names without a prefix.
        Attributes attributes{L"stale"};
        const _bstr_t bare = kcl::PropertyHelper::splitName(c.name, attributes);
        EXPECT_EQ(c.attributes, attributes) << c.name;
        EXPECT_STREQ(c.bare, static_cast<const wchar_t*>(bare)) << c.name;
        EXPECT_EQ(c.flagged, kcl::PropertyHelper::hasAttributes(c.name)) << c.name;
    }
    // One shared attribute is enough. Attributes compare with case, unlike property names, so
    // "User" does not find "user". "[user]" has no name after the bracket and thus carries no
    // attributes.
    EXPECT_TRUE(kcl::PropertyHelper::hasAnyAttribute(L"[user,readonly]X", {L"readonly", L"private"}));
    EXPECT_FALSE(kcl::PropertyHelper::hasAnyAttribute(L"[user]X", {L"User"}));
    EXPECT_FALSE(kcl::PropertyHelper::hasAnyAttribute(L"[user]", {L"user"}));
}

TEST(PropertyHelper, PrefixesReplaceAttributesAndPlainNamesKeepThem)
{
    kcl::PropertyHelper bag;
    bag.setProperty(L"[private,nonpersist]Connected", L"false");
    EXPECT_STREQ(L"false", static_cast<const wchar_t*>(bag.getProperty(L"Connected")));
    EXPECT_TRUE(bag.hasAttribute(L"connected", L"private"));
    // The full name lists the attributes in sorted order, not as given: "private,nonpersist" comes
    // back as "nonpersist,private".
    EXPECT_STREQ(L"[nonpersist,private]Connected", static_cast<const wchar_t*>(bag.getFullName(L"Connected")));

    // Names with their prefix and values alternate, so one property gives two elements. The caller
    // owns the array.
    SAFEARRAY* array = bag.toSafeArray();
    EXPECT_EQ((std::vector<std::wstring>{L"[nonpersist,private]Connected", L"false"}), textsOf(array));
    SafeArrayDestroy(array);

    // A name without a prefix changes the value alone; the attributes set earlier stay.
    bag.setProperty(L"Connected", L"true");
    Attributes kept;
    bag.getAttributes(L"Connected", kept);
    EXPECT_EQ((Attributes{L"nonpersist", L"private"}), kept);

    // An empty prefix is still a prefix: it replaces the stored attributes with none. This is how
    // a caller clears them through setProperty.
    bag.setProperty(L"[]Connected", L"true");
    bag.getAttributes(L"Connected", kept);
    EXPECT_TRUE(kept.empty());
    EXPECT_STREQ(L"Connected", static_cast<const wchar_t*>(bag.getFullName(L"Connected")));

    // With nothing after the bracket the whole text is the name, brackets included.
    bag.setProperty(L"[a]", L"1");
    EXPECT_TRUE(bag.hasProperty(L"[a]"));
}

TEST(PropertyHelper, AttributeOperationsWorkOnTheStoredSet)
{
    kcl::PropertyHelper bag;
    // The number says how many attribute strings follow, so it must agree with them. No property X
    // was set: attributes can be stored for a name that has no value.
    bag.setAttributes(L"X", 2, L"user", L"readonly");
    EXPECT_TRUE(bag.hasAttribute(L"x", L"readonly"));
    bag.addAttribute(L"X", L"private");
    bag.removeAttribute(L"X", L"user");
    Attributes stored;
    bag.getAttributes(L"X", stored);
    EXPECT_EQ((Attributes{L"private", L"readonly"}), stored);
    bag.removeAttribute(L"X", L"private");
    bag.removeAttribute(L"X", L"readonly");
    bag.getAttributes(L"X", stored);
    EXPECT_TRUE(stored.empty());
    bag.setAttributes(L"X", 1, L"user");
    // A count of zero replaces the stored set with an empty one.
    bag.setAttributes(L"X", 0);
    EXPECT_FALSE(bag.hasAttribute(L"X", L"user"));
    // A property whose attributes were removed one by one keeps an empty entry, which makes
    // the bag differ from one that never had attributes.
    kcl::PropertyHelper withEntry;
    withEntry.addAttribute(L"X", L"a");
    withEntry.removeAttribute(L"X", L"a");
    EXPECT_TRUE(withEntry != kcl::PropertyHelper());
}

TEST(PropertyHelper, ReadsArraysOfPairs)
{
    // Elements alternate between name and value, and values are converted to text: the number 5
    // becomes "5", an empty variant becomes "". A prefix in a name works as in setProperty.
    SAFEARRAY* pairs = variantArray({_variant_t(L"Count"), _variant_t(5L), _variant_t(L"[user]Empty"), _variant_t()});
    kcl::PropertyHelper bag(pairs);
    EXPECT_STREQ(L"5", static_cast<const wchar_t*>(bag.getProperty(L"Count")));
    EXPECT_EQ(0u, bag.getProperty(L"Empty").length());
    EXPECT_TRUE(bag.hasAttribute(L"Empty", L"user"));
    // A lock left behind would make SafeArrayDestroy fail, so reading has to release the array, on
    // failure as well.
    EXPECT_EQ(0u, pairs->cLocks);
    SafeArrayDestroy(pairs);

    auto failure = [](SAFEARRAY* array, kcl::PropertyHelper& target) {
        try {
            target.setProperties(array);
        } catch (const kcl::PropertyHelperException& error) {
            return std::wstring(static_cast<const wchar_t*>(error.message()));
        }
        return std::wstring(L"no failure");
    };
    SAFEARRAY* odd = variantArray({_variant_t(L"a"), _variant_t(L"1"), _variant_t(L"b")});
    EXPECT_EQ(L"Invalid property SAFEARRAY", failure(odd, bag));
    // The bag held Count and Empty before the call. Three elements cannot form pairs, and the
    // refusal still leaves the bag emptied, so a caller cannot count on the old contents after a
    // failure.
    EXPECT_TRUE(namesOf(bag).empty());
    SafeArrayDestroy(odd);
    EXPECT_EQ(L"Invalid property SAFEARRAY", failure(nullptr, bag));

    // A pair that cannot become text stops the reading; the pairs before it stay.
    SAFEARRAY* broken = variantArray({_variant_t(L"a"), _variant_t(L"1"), _variant_t(L"b"), _variant_t()});
    // Overwrites the last value with VT_NULL, which has no conversion to text. The empty variant
    // put there first would have been read as "".
    long index = 3;
    VARIANT null;
    V_VT(&null) = VT_NULL;
    SafeArrayPutElement(broken, &index, &null);
    EXPECT_EQ(L"Invalid property SAFEARRAY", failure(broken, bag));
    EXPECT_EQ(std::vector<std::wstring>{L"a"}, namesOf(bag));
    EXPECT_EQ(0u, broken->cLocks);
    SafeArrayDestroy(broken);
}

TEST(PropertyHelper, CopiesCompareExactly)
{
    kcl::PropertyHelper bag;
    bag.setProperty(L"[user]Port", L"COM7");
    ztk::auto_ptr<kcl::PropertyHelper> copy = bag.clone();
    EXPECT_TRUE(*copy == bag);
    // The stored spelling stays "Port", so the copy now differs by its value alone: "com7" against
    // "COM7".
    copy->setProperty(L"PORT", L"com7");
    EXPECT_TRUE(*copy != bag);
    kcl::PropertyHelper spelled;
    // Value and attributes agree here and only the spelling of the name differs. Lookup ignores
    // case in names, but comparison does not.
    spelled.setProperty(L"[user]PORT", L"COM7");
    EXPECT_TRUE(spelled != bag);
    spelled = bag;
    EXPECT_TRUE(spelled == bag);
    // Filled with two stale pairs to show that getAllProperties replaces the contents: one pair
    // remains.
    std::vector<std::pair<_bstr_t, _bstr_t>> all{{L"old", L"old"}, {L"old", L"old"}};
    bag.getAllProperties(all);
    ASSERT_EQ(1u, all.size());
    EXPECT_STREQ(L"Port", static_cast<const wchar_t*>(all[0].first));
}

// The score is the number of matching pairs divided by the number of properties in the bag. With
// four properties one match gives 1 / 4 = 0.25, however short the query is.
TEST(PropertyHelper, MatchScoresAgainstTheBagsOwnCount)
{
    kcl::PropertyHelper bag;
    bag.setProperty(L"Name", L"Panel");
    bag.setProperty(L"Type", L"I2C");
    bag.setProperty(L"Bus", L"1");
    // This attribute makes the value compare without case, so "TRUE" matches "true". Name has no
    // such attribute, and "panel" fails against "Panel".
    bag.setProperty(L"[caseinsensitive]Connected", L"true");

    struct Case {
        std::vector<_variant_t> query;
        double score;
    };
    // One pair that fails brings the score to 0, even beside a match, as with Missing. A last name
    // without a value is ignored, so three elements score 0.25. A repeated pair counts twice, 2 /
    // 4 = 0.5. An empty query scores 1, a prefix in a queried name is ignored, and the number 1
    // matches the text "1".
    const Case cases[] = {
        {{}, 1.0},
        {{L"Name", L"Panel", L"TYPE", L"I2C"}, 0.5},
        {{L"Name", L"Panel", L"Type"}, 0.25},
        {{L"Connected", L"TRUE"}, 0.25},
        {{L"[private]Connected", L"True"}, 0.25},
        {{L"Name", L"panel"}, 0.0},
        {{L"Name", L"Panel", L"Missing", L"x"}, 0.0},
        {{L"Bus", 1L}, 0.25},
        {{L"Name", L"Panel", L"Name", L"Panel"}, 0.5},
        {{L"Name", L"Panel", L"Type", L"I2C", L"Bus", L"1", L"Connected", L"true"}, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.score, scoreOf(bag, c.query)) << c.query.size() << " elements";

    kcl::PropertyHelper plain;
    plain.setProperty(L"Connected", L"true");
    EXPECT_DOUBLE_EQ(0.0, scoreOf(plain, {L"Connected", L"TRUE"}));

    // An empty bag has no count to divide by. An empty query still scores 1, and any elements at
    // all give 0, even a lone name that a filled bag would ignore.
    const kcl::PropertyHelper empty;
    EXPECT_DOUBLE_EQ(1.0, scoreOf(empty, {}));
    EXPECT_DOUBLE_EQ(0.0, scoreOf(empty, {L"Name", L"x"}));
    EXPECT_DOUBLE_EQ(0.0, scoreOf(empty, {L"Name"}));
}

TEST(PropertyHelper, MatchRaisesForAnUnreadableQuery)
{
    kcl::PropertyHelper bag;
    bag.setProperty(L"Name", L"x");
    try {
        // Unlike setProperties, which raises PropertyHelperException, match reports a bad array as
        // a _com_error.
        bag.match(nullptr);
        ADD_FAILURE() << "a null query scored";
    } catch (const _com_error& error) {
        EXPECT_EQ(E_INVALIDARG, error.Error());
    }
    // Two elements would make a pair, so it is the byte element type that is refused here.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 2);
    EXPECT_THROW(bag.match(bytes), _com_error);
    SafeArrayDestroy(bytes);

    // The name exists in the bag, so matching gets as far as the value, and VT_NULL cannot become
    // text.
    SAFEARRAY* withNull = variantArray({_variant_t(L"Name"), _variant_t()});
    long index = 1;
    VARIANT null;
    V_VT(&null) = VT_NULL;
    SafeArrayPutElement(withNull, &index, &null);
    EXPECT_THROW(bag.match(withNull), _com_error);
    EXPECT_EQ(0u, withNull->cLocks);
    SafeArrayDestroy(withNull);
}
