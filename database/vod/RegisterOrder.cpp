/*
 * Puts a block's registers in ascending address order. sort_registers follows each member's uid to
 * its owning object, parses the address there once into a key, sorts the keys and writes the
 * references back. An invalid address throws before the collection is changed, so it keeps its old
 * order.
 */
#include "vod/RegisterOrder.h"

#include "vod/VodError.h"

#include <algorithm>
#include <vector>

namespace vod {

namespace {

const xmlProperty* firstProperty(const xmlObject& object, std::wstring_view name)
{
    for (const auto& property : object.properties)
        if (property->name->text == name)
            return property.get();
    return nullptr;
}

int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

bool is_register_block(const xmlObject& object)
{
    // Looks at every property, so a later "ObjectType" counts even if an earlier one has another
    // value; firstProperty stops at the first match.
    return std::any_of(object.properties.begin(), object.properties.end(), [](const auto& property) {
        return property->name->text == L"ObjectType" && property->value->text == L"RegisterBlock";
    });
}

std::optional<uint32_t> parse_register_address(std::wstring_view value)
{
    // A prefix with no digits after it gives no number.
    if (value.size() <= 2)
        return std::nullopt;
    uint64_t number = 0;
    for (wchar_t c : value.substr(2)) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + static_cast<uint64_t>(digit);
        // Tested after each digit, so the 64-bit number cannot wrap however long the text is.
        // "0x100000000" fails at its ninth digit, while leading zeros do no harm.
        if (number > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<uint32_t>(number);
}

void sort_registers(const xmlObject& block, xmlCollection& registers)
{
    struct Keyed {
        std::shared_ptr<xmlReference> member;
        bool hasAddress;
        uint32_t address;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(registers.members.size());
    for (auto& member : registers.members) {
        Keyed entry{member, false, 0};
        const xmlObject* target = member->uid->owner;
        if (const xmlProperty* address = target ? firstProperty(*target, L"Address") : nullptr) {
            const auto number = parse_register_address(address->value->text);
            if (!number)
                throw Error("register block '" + std::string(block.uid->ansi) + "': register '" +
                            std::string(member->uid->ansi) + "' has the invalid Address '" +
                            std::string(address->value->ansi) + "'");
            entry = {member, true, *number};
        }
        keyed.push_back(std::move(entry));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Compared first, so that the placeholder address 0 of a member without one does not sort
        // before a real 0x10. Equal keys keep their order through the stable sort.
        if (a.hasAddress != b.hasAddress)
            return a.hasAddress;
        return a.address < b.address;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        registers.members[i] = std::move(keyed[i].member);
}

} // namespace vod
