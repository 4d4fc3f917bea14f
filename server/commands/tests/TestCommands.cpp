/*
 * The board commands here turn a variant argument array into request bytes, exchange them through
 * the generic command feature and turn the reply into a results array. Failures leave `execute` as
 * exceptions, thrown before the results array is assigned. The register commands take their
 * address and width from the text properties of a database object, which the two builders at the
 * end create. ScriptedCommand instead passes its call to the function a test stores in it.
 */
#include "TestCommands.h"

#include "ChainLinks.h"
#include "CommandErrors.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

namespace boardtest {
namespace {

// Both arrays are owned by an Array wrapper: the message lives until the exchange has returned,
// and the reply is released by whoever holds the returned wrapper.
Array exchangeBytes(CKavrel::GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, const Bytes& request)
{
    const Array message(byteArray(request));
    return Array(CKavrel::CommonCommandImp::exchange(command, transaction, message.get()));
}

IKV_DatabaseObjectPtr registerOf(const VARIANT& value)
{
    // The smart pointer asks the dispatch pointer for IKV_DatabaseObject. A null pointer, or an
    // object without that interface, leaves it empty and ends in E_INVALIDARG.
    IKV_DatabaseObjectPtr object(V_DISPATCH(&value));
    if (!object)
        _com_issue_error(E_INVALIDARG);
    return object;
}

unsigned long numberOf(IKV_DatabaseObject* object, const wchar_t* name)
{
    BSTR text = nullptr;
    CKavrel::chain::check(object->GetProperty(_bstr_t(name), &text), object, IID_IKV_DatabaseObject);
    // Takes over the string without copying it, so it is freed even when the conversion below
    // throws.
    const _bstr_t held(text, false);
    return kcl::toUnsigned32(static_cast<const wchar_t*>(held));
}

// Builds `count` VT_I4 elements that hold the same value. The caller owns the released array; a
// count of 0 gives an empty one.
SAFEARRAY* valuesArray(long count, long value)
{
    kcl::detail::NewVariantArray results(count);
    for (long i = 0; i < count; ++i) {
        V_VT(&results.elements()[i]) = VT_I4;
        V_I4(&results.elements()[i]) = value;
    }
    return results.release();
}

} // namespace

void ScriptedCommand::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    // Counted before the work starts, so a run that throws is counted too.
    ++runs;
    // Calling an empty std::function would throw std::bad_function_call, so an unset `work` goes
    // to the base class.
    if (!work)
        return CommandImp::execute(transaction, arguments, results);
    work(transaction, arguments, results);
}

HRESULT AckCommand::FinalConstruct()
{
    return CKavrel::comOperation(IID_IKV_Command, [&] {
        describe({{.name = L"Bytes", .type = 1, .maxValue = 255, .isRepeatable = true}}, {});
        setAttemptCount(1);
    });
}

void AckCommand::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const Array reply = exchangeBytes(this, transaction, bytesOf(arguments));
    // Throws on a missing acknowledgement, so the empty results array is handed out only after
    // success.
    CKavrel::CommonCommandImp::checkAcknowledgement(reply.get());
    *results = kcl::detail::NewVariantArray(0).release();
}

HRESULT RegisterReadCommand::FinalConstruct()
{
    return CKavrel::comOperation(IID_IKV_Command, [&] {
        // The value's range joins the signed and unsigned 32-bit ranges, because a read puts the
        // register's bits into a signed VT_I4.
        describe({{.name = L"Register", .type = 4}},
                 {{.name = L"Value", .type = 1, .minValue = -2147483648.0, .maxValue = 4294967295.0, .isOptional = true,
                   .isRepeatable = true}});
        setAttemptCount(1);
    });
}

void RegisterReadCommand::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader parameters(arguments);
    const IKV_DatabaseObjectPtr target = registerOf(parameters.at(0));
    // Rounds bits up to whole bytes: 12 bits give (12 + 7) / 8 = 2, and 16 bits also give 2.
    const unsigned long size = (numberOf(target, L"BitSize") + 7) / 8;
    const Array reply = exchangeBytes(this, transaction, {0x46, 1, static_cast<unsigned char>(numberOf(target, L"Address")),
                                                          static_cast<unsigned char>(size)});
    const Bytes bytes = bytesOf(reply.get());
    // A valid reply is the echoed request code followed by exactly `size` bytes; a shorter, longer
    // or differently coded one is refused before its bytes are used.
    if (bytes.size() != size + 1 || bytes[0] != 0x46)
        throw CKavrel::ECommonCommandImp(CKavrel::errors::commandUnexpectedReply);
    // The most significant byte comes first: a reply of 0x46, 0x12, 0x34 gives 0x12, then 0x1234.
    long value = 0;
    for (size_t i = 1; i < bytes.size(); ++i)
        value = (value << 8) | bytes[i];
    *results = valuesArray(resultCount, value);
}

HRESULT RegisterWriteCommand::FinalConstruct()
{
    return CKavrel::comOperation(IID_IKV_Command, [&] {
        describe({{.name = L"Register", .type = 4}, {.name = L"Value", .type = 1, .maxValue = 4294967295.0}}, {});
        setAttemptCount(1);
    });
}

void RegisterWriteCommand::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader parameters(arguments);
    const IKV_DatabaseObjectPtr target = registerOf(parameters.at(0));
    const unsigned long size = (numberOf(target, L"BitSize") + 7) / 8;
    // Converted before the request is built, so a value that cannot become an unsigned long raises
    // its error with nothing sent.
    const unsigned long value = _variant_t(parameters.at(1)).operator unsigned long();
    Bytes request{0x47, 1, static_cast<unsigned char>(numberOf(target, L"Address")), static_cast<unsigned char>(size)};
    // Counts down from size - 1 to 0 to send the high byte first: for size 2, 0x1234 is appended
    // as 0x12, 0x34. Testing before the decrement keeps the unsigned index from wrapping.
    for (unsigned long i = size; i-- > 0;)
        request.push_back(static_cast<unsigned char>(value >> (8 * i)));
    const Array reply = exchangeBytes(this, transaction, request);
    CKavrel::CommonCommandImp::checkAcknowledgement(reply.get());
    *results = valuesArray(resultCount, 0);
}

IKV_DatabaseObjectPtr databaseRegister(const wchar_t* name, const wchar_t* address, const wchar_t* bitSize,
                                       std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> more)
{
    IKV_MutableDatabaseObjectPtr object;
    object.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
    // The pointer stays empty when the class cannot be created, and the caller gets null in place
    // of an object.
    if (!object)
        return nullptr;
    object->SetUid(_bstr_t(name));
    object->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Register"));
    object->SetProperty(_bstr_t(L"Name"), _bstr_t(name));
    object->SetProperty(_bstr_t(L"Address"), _bstr_t(address));
    object->SetProperty(_bstr_t(L"BitSize"), _bstr_t(bitSize));
    for (const auto& [key, value] : more)
        object->SetProperty(_bstr_t(key), _bstr_t(value));
    return IKV_DatabaseObjectPtr(object);
}

IKV_DatabaseObjectPtr databaseBitfield(const wchar_t* name, IKV_DatabaseObject* holder, int startBit, int endBit)
{
    IKV_MutableDatabaseObjectPtr object;
    object.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
    if (!object)
        return nullptr;
    object->SetUid(_bstr_t(name));
    object->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Bitfield"));
    object->SetProperty(_bstr_t(L"Name"), _bstr_t(name));
    object->SetProperty(_bstr_t(L"StartBit"), _bstr_t(std::to_wstring(startBit).c_str()));
    object->SetProperty(_bstr_t(L"EndBit"), _bstr_t(std::to_wstring(endBit).c_str()));
    // Links the field to its register object, which must therefore exist first.
    object->SetReference(_bstr_t(L"Register"), holder);
    return IKV_DatabaseObjectPtr(object);
}

} // namespace boardtest
