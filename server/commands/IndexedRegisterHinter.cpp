/*
 * Reaches an indexed register through two ordinary ones. IndexedRegister::resolve turns the
 * register's database object into an index, an index register and a data register, and raises an
 * error if a piece is missing. IndexedRegister::read and IndexedRegister::write then run the
 * supplied commands in the caller's transaction. The index write must come first, since it selects
 * what the data register stands for.
 */
#include "IndexedRegisterHinter.h"

#include "ChainLinks.h"
#include "RegisterObjects.h"

#include <kcl/VariantArray.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>

namespace CKavrel {
namespace {

using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

using registers::hasProperty;
using registers::propertyText;

// One hexadecimal number with or without "0x", at least one digit; the text after it is left
// in `rest`.
std::optional<std::uint32_t> hexNumber(const wchar_t* text, const wchar_t*& rest)
{
    // The prefix is skipped by hand so that the digit test applies to what follows it. That
    // refuses "0x" alone, and also a leading sign or blank, which wcstoul would accept.
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        text += 2;
    if (!std::iswxdigit(*text))
        return std::nullopt;
    wchar_t* end = nullptr;
    // Parsing stops at the first character that is no hexadecimal digit: "0x1A.3" gives 0x1A and
    // leaves ".3". Digits too many for an unsigned long give its largest value, 0xFFFFFFFF.
    const unsigned long value = std::wcstoul(text, &end, 16);
    rest = end;
    return static_cast<std::uint32_t>(value);
}

// The index of "<register>.<index>"; nothing unless both parts hold a number.
std::optional<std::uint32_t> indexOf(const std::wstring& address)
{
    // The first number only has to be present; its value is dropped. "0x40.0x1F" passes the first
    // test with 0x40, the dot is found, and the result is 0x1F. "0x40" and "0x40." both give
    // nothing.
    const wchar_t* rest = nullptr;
    if (!hexNumber(address.c_str(), rest))
        return std::nullopt;
    const size_t dot = address.find(L'.');
    if (dot == std::wstring::npos)
        return std::nullopt;
    return hexNumber(address.c_str() + dot + 1, rest);
}

// The address serves only the error's detail text; resolve passes an empty one while the address
// itself is being fetched.
std::wstring requiredText(IKV_DatabaseObject* object, const wchar_t* name, const EIndexedRegister::Text& missing,
                          const std::wstring& address)
{
    if (!hasProperty(object, name))
        throw EIndexedRegister(missing, L"Check register %s", address.c_str());
    return propertyText(object, name);
}

// The arguments are copied into a fresh array that is destroyed on return, so the callers'
// variants stay theirs. Whatever the command puts into `results` belongs to the caller.
void execute(IKV_Command* command, IKV_Transaction* transaction, std::initializer_list<VARIANT> arguments,
             SAFEARRAY** results)
{
    if (!command)
        _com_issue_error(E_POINTER);
    kcl::detail::NewVariantArray list(static_cast<long>(arguments.size()));
    long i = 0;
    for (const VARIANT& argument : arguments)
        chain::check(VariantCopy(&list.elements()[i++], const_cast<VARIANT*>(&argument)), command, IID_IKV_Command);
    const HeldArray held(list.release());
    chain::check(command->Execute(transaction, held.get(), results), command, IID_IKV_Command);
}

// Runs the command; its results are dropped.
void executeDropping(IKV_Command* command, IKV_Transaction* transaction, std::initializer_list<VARIANT> arguments)
{
    // Starting from null matters: when the command returns no array, the holder below has nothing
    // to destroy.
    SAFEARRAY* results = nullptr;
    execute(command, transaction, arguments, &results);
    const HeldArray dropped(results);
}

// The variant borrows the object without adding a reference, so it must not be cleared and must
// not outlive the object. VariantCopy in execute takes the reference for the array's copy.
VARIANT objectArgument(IKV_DatabaseObject* object)
{
    VARIANT argument;
    V_VT(&argument) = VT_DISPATCH;
    V_DISPATCH(&argument) = object;
    return argument;
}

VARIANT valueArgument(std::uint32_t value)
{
    VARIANT argument;
    V_VT(&argument) = VT_UI4;
    V_UI4(&argument) = value;
    return argument;
}

} // namespace

IKV_CommandPtr findRegisterCommand(IKV_ElectronicComponent* component, const wchar_t* name,
                                   const EIndexedRegister::Text& notFound)
{
    if (!component)
        _com_issue_error(E_POINTER);
    const IKV_ElectronicComponentFeaturePtr found = chain::findFeature(component, {L"FeatureType", L"Command", L"Name", name});
    if (!found)
        throw EIndexedRegister(notFound);
    return chain::innerInterface<IKV_CommandPtr>(found);
}

IKV_RegisterCachePtr findRegisterCache(IKV_ElectronicComponent* component)
{
    if (!component)
        _com_issue_error(E_POINTER);
    const IKV_ElectronicComponentFeaturePtr found = chain::findFeature(component, {L"FeatureType", L"RegisterCache"});
    // A feature that does not yield the cache interface is treated like a missing one.
    const IKV_RegisterCachePtr cache = found ? chain::innerInterface<IKV_RegisterCachePtr>(found) : nullptr;
    if (!cache)
        throw EIndexedRegister(errors::indexedNoCache);
    return cache;
}

IKV_DatabaseObjectPtr findRegisterByAddress(const _bstr_t& address, IKV_RegisterCache* cache)
{
    SAFEARRAY* objects = nullptr;
    // A failed look-up counts as no match, so resolve can report which register is missing, with
    // the address to check.
    if (FAILED(cache->RegisterDatabaseObjectsByAddress(address, &objects)) || !objects)
        return nullptr;
    const HeldArray held(objects);
    const kcl::detail::VariantArrayReader list(objects);
    for (long i = 0; i < list.count(); ++i) {
        const VARIANT& element = list.at(i);
        if (V_VT(&element) != VT_DISPATCH || !V_DISPATCH(&element))
            continue;
        const IKV_DatabaseObjectPtr candidate = chain::innerInterface<IKV_DatabaseObjectPtr>(V_DISPATCH(&element));
        // An indexed register cannot serve here, because reaching it would itself need an index
        // and a data register.
        if (candidate && hasProperty(candidate, L"access") && propertyText(candidate, L"access") != L"indexed")
            return candidate;
    }
    return nullptr;
}

IndexedRegister IndexedRegister::resolve(IKV_ElectronicComponent* component, IKV_DatabaseObject* object)
{
    const std::wstring address = requiredText(object, L"Address", errors::indexedNoAddress, L"");
    // These two calls only check that the properties exist; their texts are read below, once the
    // address has proved usable. The order of the checks decides which error a description with
    // several gaps reports.
    requiredText(object, L"IndexRegister", errors::indexedNoIndexAddress, address);
    requiredText(object, L"DataRegister", errors::indexedNoDataAddress, address);
    const std::optional<std::uint32_t> index = indexOf(address);
    if (!index)
        throw EIndexedRegister(errors::indexedBrokenAddress, L"Check register %s", address.c_str());
    const _bstr_t indexAddress(propertyText(object, L"IndexRegister").c_str());
    const _bstr_t dataAddress(propertyText(object, L"DataRegister").c_str());
    const IKV_RegisterCachePtr cache = findRegisterCache(component);
    IndexedRegister target;
    target.index = *index;
    target.indexRegister = findRegisterByAddress(indexAddress, cache);
    target.dataRegister = findRegisterByAddress(dataAddress, cache);
    if (!target.indexRegister)
        throw EIndexedRegister(errors::indexedNoIndexRegister, L"Check register %s", address.c_str());
    if (!target.dataRegister)
        throw EIndexedRegister(errors::indexedNoDataRegister, L"Check register %s", address.c_str());
    return target;
}

// With index 3, the write command receives the index register and 3, then the read command
// receives the data register alone. The results of the write are dropped; those of the read pass
// to the caller, who must destroy them.
SAFEARRAY* IndexedRegister::read(IKV_Transaction* transaction, IKV_Command* readCommand, IKV_Command* writeCommand) const
{
    executeDropping(writeCommand, transaction, {objectArgument(indexRegister), valueArgument(index)});
    SAFEARRAY* results = nullptr;
    execute(readCommand, transaction, {objectArgument(dataRegister)}, &results);
    return results;
}

// With index 3 and value 0x55, the same command runs twice: first with the index register and 3,
// then with the data register and 0x55.
void IndexedRegister::write(IKV_Transaction* transaction, IKV_Command* writeCommand, std::uint32_t value) const
{
    executeDropping(writeCommand, transaction, {objectArgument(indexRegister), valueArgument(index)});
    executeDropping(writeCommand, transaction, {objectArgument(dataRegister), valueArgument(value)});
}

} // namespace CKavrel
