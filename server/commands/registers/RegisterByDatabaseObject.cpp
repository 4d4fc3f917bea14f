/*
 * Turns a chip database object into register requests and their answer into a value. Both commands
 * take the object from the arguments, hand an indexed one to readIndexed or writeIndexed, and
 * otherwise resolve it to a Target. A RegisterWay built from the Target, the command's properties
 * and the exchange refuses an address its requests cannot carry before it sends anything. Bit
 * fields share the path of whole registers and differ only in the masking around it.
 */
#include "RegisterByDatabaseObject.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "RegisterErrors.h"
#include "RegisterObjects.h"
#include "RegisterRequests.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/VariantArray.h>

#include <cwchar>
#include <optional>
#include <string>

namespace CKavrel {
namespace {

using namespace registers;

constexpr std::uint32_t kMax16BitAddress = 0xFFFF;
constexpr std::uint32_t kMaxVariableAddress = 0xFFFFFF;

const ValueDescriptionFields kDatabaseObject{.name = L"DatabaseObject", .type = 4};
const ValueDescriptionFields kValue{.name = L"value", .type = 1, .maxValue = 4294967295.0};

// A register or a bit field as the commands reach it: its register's address and width, the
// field's bits.
struct Target {
    bool bitfield = false;
    std::wstring addressText;
    std::uint32_t address = 0;
    long bitSize = 0;
    std::uint32_t byteCount = 0;
    // Both bits are inclusive and counted from 0 as the lowest; they stay 0 and unused for a whole
    // register.
    long startBit = 0;
    long endBit = 0;
};

// The register number of an "Address" text: hexadecimal, "0x" optional, a "." and what follows
// ignored. The number is read unsigned, so addresses from 0x80000000 up keep their value.
std::optional<std::uint32_t> registerAddress(const std::wstring& text)
{
    const wchar_t* digits = text.c_str();
    if (digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X'))
        digits += 2;
    // wcstoul would accept leading blanks or a sign and give 0 for an empty text, so the first
    // character must be a hexadecimal digit: "-4" and a bare "0x" are both refused.
    if (!std::iswxdigit(*digits))
        return std::nullopt;
    return static_cast<std::uint32_t>(std::wcstoul(digits, nullptr, 16));
}

// The leading decimal digits of the text, signed; 0 without digits.
long bitNumber(const std::wstring& text)
{
    return std::wcstol(text.c_str(), nullptr, 10);
}

[[noreturn]] void badRegister(const std::wstring& addressText)
{
    throw ECommonCommandImp(errors::commandInvalidValue, L"Check register %s", addressText.c_str());
}

// Follows a bit field to its register, so address and width come from the register and the bits
// from the field. An object of another type, or an address that does not start as a hexadecimal
// number, raises commandInvalidValue.
Target targetOf(IKV_DatabaseObject* object)
{
    const std::wstring type = propertyText(object, L"ObjectType");
    Target target;
    IKV_DatabaseObjectPtr holder = object;
    if (type == L"Bitfield") {
        target.bitfield = true;
        target.startBit = bitNumber(propertyText(object, L"StartBit"));
        target.endBit = bitNumber(propertyText(object, L"EndBit"));
        holder = referencedObject(object, L"Register");
    } else if (type != L"Register") {
        throw ECommonCommandImp(errors::commandInvalidValue);
    }
    target.addressText = propertyText(holder, L"Address");
    const std::optional<std::uint32_t> address = registerAddress(target.addressText);
    if (!address)
        badRegister(target.addressText);
    target.address = *address;
    long bitSize = 0;
    kcl::parseInteger(propertyText(holder, L"BitSize").c_str(), bitSize);
    target.bitSize = bitSize;
    // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2. The test keeps a negative size from
    // becoming a huge unsigned one; 0 and below give 0 bytes.
    target.byteCount = bitSize > 0 ? (static_cast<std::uint32_t>(bitSize) + 7) / 8 : 0;
    return target;
}

// The requests the command's properties select for a register.
class RegisterWay {
public:
    enum class Kind { variable, fixed16, fixed32 };

    // Keeps only a reference to the target, which must outlive this object, and raises when the
    // address does not fit the kind.
    RegisterWay(Kind kind, BoardExchange exchange, const Target& target)
        : m_kind(kind), m_exchange(std::move(exchange)), m_target(target)
    {
        checkAddress();
    }

    std::uint32_t read() const
    {
        switch (m_kind) {
        case Kind::variable: return readVariable(m_exchange, m_target.address, m_target.byteCount);
        case Kind::fixed16: return readFixed16(m_exchange, m_target.address);
        case Kind::fixed32: break;
        }
        return readFixed32(m_exchange, m_target.address);
    }
    void write(std::uint32_t value) const
    {
        switch (m_kind) {
        case Kind::variable: return writeVariable(m_exchange, m_target.address, m_target.byteCount, value);
        case Kind::fixed16: return writeFixed16(m_exchange, m_target.address, value);
        case Kind::fixed32: break;
        }
        writeFixed32(m_exchange, m_target.address, value);
    }

private:
    // An address the requests cannot carry would reach another register: it is refused.
    void checkAddress() const
    {
        if (m_kind == Kind::fixed16 && m_target.address > kMax16BitAddress) {
            kcl::Log::error(5, kcl::format(L"Database object for register with address %s is malformed: address is "
                                           L"greater than 16 bit and the register works in 16 bit mode",
                                           m_target.addressText.c_str())
                                   .c_str());
            badRegister(m_target.addressText);
        }
        if (m_kind == Kind::variable && m_target.address > kMaxVariableAddress)
            badRegister(m_target.addressText);
    }

    Kind m_kind;
    BoardExchange m_exchange;
    const Target& m_target;
};

bool propertyIs(IKV_Properties* command, const wchar_t* name, const wchar_t* value)
{
    // Looks for the property first, so an absent one counts as a mismatch. The comparison is exact
    // and case sensitive: "16Bit" does not select the 16-bit requests.
    return chain::hasProperty(command, name) && std::wcscmp(chain::textOf(chain::propertyText(command, name)), value) == 0;
}

RegisterWay::Kind fixedKind(IKV_Properties* command)
{
    return propertyIs(command, L"WorkingMode", L"16bit") ? RegisterWay::Kind::fixed16 : RegisterWay::Kind::fixed32;
}

RegisterWay::Kind readKind(IKV_Properties* command)
{
    return propertyIs(command, L"access", L"variable") ? RegisterWay::Kind::variable : fixedKind(command);
}

// Looks at the command's own "access", not the object's. The value "indexed" is refused here,
// while readKind lets it fall through to the fixed requests.
RegisterWay::Kind writeKind(IKV_Properties* command)
{
    if (propertyIs(command, L"access", L"variable"))
        return RegisterWay::Kind::variable;
    if (propertyIs(command, L"access", L"indexed"))
        throw ERegisterWrite(errors::registerWriteUnknownAccess);
    return fixedKind(command);
}

// The count must match exactly, so a write can take its second argument without a check of its
// own.
IKV_DatabaseObjectPtr objectArgument(const kcl::detail::VariantArrayReader& arguments, long expected)
{
    if (arguments.count() != expected)
        throw ECommonCommandImp(errors::commandInvalidCount);
    const IKV_DatabaseObjectPtr object = databaseObjectOf(arguments.at(0));
    if (!object)
        throw ECommonCommandImp(errors::commandInvalidValue);
    return object;
}

} // namespace

void RegisterReadByDBOImp::describeParameters()
{
    describe({kDatabaseObject}, {kValue});
}

void RegisterReadByDBOImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader list(arguments);
    const IKV_DatabaseObjectPtr object = objectArgument(list, 1);
    if (isIndexed(object)) {
        *results = readIndexed(transaction, object);
        return;
    }
    const Target target = targetOf(object);
    // The whole register is read even for a bit field, which is then cut out and shifted down:
    // bits 4 to 7 of 0x1234 come back as 3.
    const std::uint32_t value = RegisterWay(readKind(this), commandExchange(this, transaction), target).read();
    *results = valueResult(target.bitfield ? fieldValue(value, target.startBit, target.endBit)
                                           : value & registerMask(target.bitSize));
}

void RegisterWriteByDBOImp::describeParameters()
{
    describe({kDatabaseObject, kValue}, {});
}

void RegisterWriteByDBOImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader list(arguments);
    const IKV_DatabaseObjectPtr object = objectArgument(list, 2);
    // Converted before any request is sent, so a value that does not fit an unsigned 32-bit number
    // raises with the register unchanged.
    const std::uint32_t value = unsignedValueOf(list.at(1));
    if (isIndexed(object)) {
        writeIndexed(transaction, object, value);
        *results = noResults();
        return;
    }
    const Target target = targetOf(object);
    const RegisterWay way(writeKind(this), commandExchange(this, transaction), target);
    if (!target.bitfield) {
        way.write(value);
    } else {
        // Keeps the register's other bits by reading it first, with the same kind of request as
        // the write. For a 16-bit register holding 0xABCD, bits 4 to 7 and the value 5, the mask
        // is 0xF0, the new bits are 0x50, the kept ones 0xAB0D, and 0xAB5D is written.
        const std::uint32_t current = way.read();
        const std::uint32_t field = fieldMask(target.startBit, target.endBit);
        way.write(fieldBits(value, target.startBit, target.endBit) |
                  (current & registerMask(target.bitSize) & ~field));
    }
    *results = noResults();
}

} // namespace CKavrel
