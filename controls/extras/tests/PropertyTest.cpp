// The property model: descriptor texts, and sorting collections by name.
#include "extras/EProperty.h"
#include "extras/Property.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using KavrelCtrls::EProperty;
using KavrelCtrls::Property;
using KavrelCtrls::PropertyDescriptor;
using Values = std::vector<std::string>;

namespace {

// One row of the parsing table: the text given to the constructor and the fields expected from it.
// An empty min or max means the descriptor must hold no such bound.
struct DescriptorCase {
    const char* text;
    unsigned long type;
    Values values;
    std::string min;
    std::string max;
};

TEST(PropertyDescriptor, ParsesItsText)
{
    // The rows fix the parser's rules. Keys may come in either order, an empty list item is
    // dropped ("a,,b" gives a and b), and a later type replaces an earlier one. Type names are
    // case-sensitive, and an unknown one gives otherType instead of an error. A string type keeps
    // no min, while an unknown type still keeps its values. Unknown keys and a part without a
    // name, as in "=x", are skipped.
    const DescriptorCase cases[] = {
        {"type=enum;values=red,green,blue", PropertyDescriptor::enumType, {"red", "green", "blue"}, "", ""},
        {"type=int;min=0;max=255", PropertyDescriptor::intType, {}, "0", "255"},
        {"type=int;min=5", PropertyDescriptor::intType, {}, "5", ""},
        {"type=float;max=1.5", PropertyDescriptor::floatType, {}, "", "1.5"},
        {"type=string;min=1", PropertyDescriptor::stringType, {}, "", ""},
        {"values=a,,b;type=enum", PropertyDescriptor::enumType, {"a", "b"}, "", ""},
        {"type=string;;type=int", PropertyDescriptor::intType, {}, "", ""},
        {"type==int", PropertyDescriptor::otherType, {}, "", ""},
        {"type=Int", PropertyDescriptor::otherType, {}, "", ""},
        {"type=bool;values=yes,no;colour=red;=x", PropertyDescriptor::otherType, {"yes", "no"}, "", ""},
        {"type", PropertyDescriptor::otherType, {}, "", ""},
    };
    for (const DescriptorCase& c : cases) {
        const PropertyDescriptor descriptor("1", c.text);
        EXPECT_EQ(descriptor.type, c.type) << c.text;
        // No text here sets the attribute, so it stays 0, unlike the 1 of a default-constructed
        // descriptor.
        EXPECT_EQ(descriptor.attribute, 0u) << c.text;
        EXPECT_EQ(descriptor.values, c.values) << c.text;
        EXPECT_EQ(descriptor.min, c.min) << c.text;
        EXPECT_EQ(descriptor.max, c.max) << c.text;
    }
}

// A refusal has code 2 for an unsupported version and code 3 for a text without the type keyword.
// "Type=int" belongs to the second kind because keys are case-sensitive too.
TEST(PropertyDescriptor, RefusesOtherVersionsAndTextsWithoutType)
{
    struct Refusal {
        const char* version;
        const char* text;
        HRESULT code;
        const char* message;
    };
    // The messages are compared character for character, so a change to the exception's wording
    // has to be made here as well.
    const Refusal refusals[] = {
        {"2", "type=int", 2, "Format error.Fomat version '2' for property descriptor is not supported."},
        {"", "type=int", 2, "Format error.Fomat version '' for property descriptor is not supported."},
        {"1", "min=0;max=1", 3, "Parsing error.Missing 'type' keyword in property descriptor string."},
        {"1", "", 3, "Parsing error.Missing 'type' keyword in property descriptor string."},
        {"1", "Type=int", 3, "Parsing error.Missing 'type' keyword in property descriptor string."},
    };
    for (const Refusal& r : refusals) {
        try {
            // The temporary exists only to run the constructor. The next line is reached only if
            // nothing was thrown.
            Property("name", "value", r.version, r.text);
            ADD_FAILURE() << "accepted " << r.text;
        } catch (const EProperty& error) {
            EXPECT_EQ(error.code(), r.code) << r.text;
            EXPECT_STREQ(error.what(), r.message) << r.text;
        }
    }
}

TEST(PropertyDescriptor, NumericConstructionAndCopies)
{
    const PropertyDescriptor standard;
    EXPECT_EQ(standard.type, PropertyDescriptor::stringType);
    EXPECT_EQ(standard.attribute, 1u);

    Property property("Width", "12", PropertyDescriptor::enumType, 7, Values{"8", "12"});
    EXPECT_EQ(property.getDisplayName(), "Width");
    EXPECT_EQ(property.getDescriptor().attribute, 7u);
    // The parentheses are needed: without them the macro would take the comma inside the braces as
    // a separator of its own arguments.
    EXPECT_EQ(property.getDescriptor().values, (Values{"8", "12"}));
    property.setValue("8");
    EXPECT_EQ(property.getValue(), "8");

    PropertyDescriptor parsed("1", "type=int;min=1;max=9");
    const PropertyDescriptor copy(parsed);
    EXPECT_EQ(copy.type, PropertyDescriptor::intType);
    EXPECT_EQ(copy.min, "1");
    EXPECT_EQ(copy.max, "9");
    // Assignment must also clear what the source lacks: the bound "9" has to become empty, not
    // survive from the old content.
    parsed = standard;
    EXPECT_EQ(parsed.max, "");
    EXPECT_EQ(parsed.type, PropertyDescriptor::stringType);

    const KavrelCtrls::PropertyCommand command;
    EXPECT_EQ(command.command, "");
    EXPECT_TRUE(command.object.empty());
    EXPECT_EQ(command.parameter1, 0u);
}

// Gives the names in sequence order, so that one comparison checks a whole ordering. Each pointer
// is dereferenced, so the list must not hold an empty one.
std::vector<std::string> namesOf(const std::vector<ztk::auto_ptr<Property>>& properties)
{
    std::vector<std::string> names;
    for (const auto& property : properties)
        names.push_back(property->getDisplayName());
    return names;
}

TEST(PropertyCollection, SortsByNameIntoGroups)
{
    const ztk::auto_ptr<KavrelCtrls::PropertyCollection> collection(new KavrelCtrls::PropertyCollection);
    // The groups are held here as well as in the collection, so their children can be inspected
    // after the sort.
    const ztk::auto_ptr<KavrelCtrls::PropertyGroup> group(new KavrelCtrls::PropertyGroup("group", ""));
    const ztk::auto_ptr<KavrelCtrls::PropertyGroup> inner(new KavrelCtrls::PropertyGroup("inner", ""));
    inner->getChildren() = {new Property("z", ""), new Property("y", "")};
    group->getChildren() = {new Property("b", ""), inner, new Property("a", "")};
    collection->getProperties() = {new Property("zeta", ""), group, new Property("Alpha", ""), new Property("alpha", "")};

    collection->sortByName();
    // The order is by bytes, so "Alpha" comes before "alpha". The group takes its place by name
    // among the plain properties, and the single call has also sorted the children at both nested
    // levels.
    EXPECT_EQ(namesOf(collection->getProperties()), (std::vector<std::string>{"Alpha", "alpha", "group", "zeta"}));
    EXPECT_EQ(namesOf(group->getChildren()), (std::vector<std::string>{"a", "b", "inner"}));
    EXPECT_EQ(namesOf(inner->getChildren()), (std::vector<std::string>{"y", "z"}));

    // An empty pointer is refused before anything moves.
    collection->getProperties().push_back(ztk::auto_ptr<Property>());
    // Sorted, "last" would stand between "group" and "zeta". Finding it still in front after the
    // exception shows that nothing was moved. The size is the four original entries plus the empty
    // pointer and this one.
    collection->getProperties().insert(collection->getProperties().begin(), new Property("last", ""));
    EXPECT_THROW(collection->sortByName(), ztk::memory_exception);
    EXPECT_EQ(collection->getProperties().size(), 6u);
    EXPECT_EQ(collection->getProperties().front()->getDisplayName(), "last");
}

} // namespace

namespace {

// Seeded mutations of valid descriptor texts: each parses or fails with EProperty, and a parsed
// descriptor holds no empty listed value.
TEST(PropertyDescriptor, MutatedTextsParseOrFailCleanly)
{
    const std::string seeds[] = {"type=enum;values=red,green,blue", "type=int;min=0;max=255",
                                 "type=float;min=-1.5;max=1e3", "type=string"};
    // Separators and letters of the keywords make near-valid texts likely. The control character
    // and the high byte cover input outside plain text.
    const char alphabet[] = "=;,typeminaxvlusgrtf0123456789 \t\x01\xff";
    // A fixed start value gives the same texts on each run, so a failure can be repeated.
    unsigned state = 20240611;
    // A linear congruential generator on wrapping unsigned arithmetic. The low bits of such a
    // generator repeat quickly, so the shift drops eight of them. The bound must not be 0, as it
    // is used as a divisor.
    const auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    int parsed = 0;
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = seeds[next(std::size(seeds))];
        for (unsigned edits = 1 + next(6); edits > 0; --edits) {
            // An empty text has no position to draw and would pass a bound of 0. Position 0 is
            // still valid for an insertion, while the other two edits skip an empty text.
            const size_t at = text.empty() ? 0 : next(static_cast<unsigned>(text.size()));
            // The subtraction leaves out the terminating null of the literal.
            const char character = alphabet[next(sizeof alphabet - 1)];
            switch (next(3)) {
            case 0:
                text.insert(text.begin() + at, character);
                break;
            case 1:
                // Up to four characters go. Near the end erase removes just what is there.
                if (!text.empty())
                    text.erase(at, 1 + next(4));
                break;
            default:
                if (!text.empty())
                    text[at] = character;
            }
        }
        try {
            // About one text in eight is paired with the unsupported version, so that refusal
            // occurs among the mutations too.
            const PropertyDescriptor descriptor(next(8) == 0 ? "2" : "1", text);
            EXPECT_LE(descriptor.type, PropertyDescriptor::enumType) << text;
            for (const std::string& value : descriptor.values)
                EXPECT_FALSE(value.empty()) << text;
            ++parsed;
        } catch (const EProperty& error) {
            // Only EProperty is caught: an exception of another type leaves the loop and fails the
            // test.
            EXPECT_TRUE(error.code() == 2 || error.code() == 3) << text;
            ++refused;
        }
    }
    // Both outcomes must have occurred, otherwise the loop would have checked only one side.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
