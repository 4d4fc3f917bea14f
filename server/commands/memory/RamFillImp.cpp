/*
 * Fills memory by building an argument list for another command and running that command. The base
 * class finds the command named by the "Write" property among the owner's connected features;
 * execute makes the byte array, puts the address behind it and forwards both. The results and the
 * rest of the progress are left to the write command.
 */
#include "RamFillImp.h"

#include "ChainLinks.h"
#include "MemoryData.h"
#include "MemoryDescriptions.h"
#include "MemoryErrors.h"

namespace CKavrel {

using namespace memory;

IKV_CommandPtr RamFillBase::findInner(IKV_ElectronicComponent* owner)
{
    const _bstr_t name = chain::propertyText(this, L"Write");
    // All three pairs must match, so a connected feature of another type with the same name is not
    // taken.
    const IKV_ElectronicComponentFeaturePtr found =
        chain::findFeature(owner, {L"Connected", L"true", L"FeatureType", L"Command", L"Name", chain::textOf(name)});
    const IKV_CommandPtr command = found ? chain::innerInterface<IKV_CommandPtr>(found) : nullptr;
    if (!command)
        throw EFeature(errors::fillWriteNotConnected);
    return command;
}

void RamFillImp::describeParameters()
{
    describe({{.name = L"address", .type = 1, .maxValue = describing::kMaxUnsigned32},
              {.name = L"count", .type = 1, .maxValue = describing::kMaxUnsigned32},
              {.name = L"value", .type = 1, .maxValue = describing::kMaxUnsigned32}},
             {});
}

void RamFillImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    if (!transaction || !arguments || !results)
        throw kcl::Exception::invalidParameter();
    const IKV_CommandPtr write = held();
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Filling ram");
    const Arguments given(arguments);
    const long count = given.signed32(1);
    const std::uint8_t value = given.byte(2);
    // A negative count has no bytes to fill; one too large for memory fails its allocation.
    if (count < 0)
        throw kcl::Exception::invalidParameter();
    // The lower bound is 0 because write commands may add it to the address. A count of 0 still
    // runs the write, with an empty array.
    NewData bytes(static_cast<unsigned long>(count), 0);
    for (long i = 0; i < count; ++i)
        bytes.setByte(static_cast<unsigned long>(i), value);
    NewData writeArguments(2, 0);
    VARIANT& data = writeArguments.at(0);
    V_VT(&data) = VT_ARRAY | VT_VARIANT;
    // From here the outer array owns the bytes, and freeing it frees them too.
    V_ARRAY(&data) = bytes.release();
    // The address is copied as given, so the write command converts it and applies its own range.
    // A fill of 3 bytes of 0xFF at 0x1000 forwards the array FF, FF, FF and then 0x1000.
    const HRESULT copied = VariantCopy(&writeArguments.at(1), const_cast<VARIANT*>(&given.at(0)));
    if (FAILED(copied))
        _com_issue_error(copied);
    const OwnedArray forwarded(writeArguments.release());
    chain::check(write->Execute(transaction, forwarded.get(), results), write, IID_IKV_Command);
}

} // namespace CKavrel
