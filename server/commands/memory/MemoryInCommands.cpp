/*
 * Reads or writes one range of chip memory with a single call to a connected feature's accessor.
 * Each execute asks held() for the accessor first, so a failure there ends the command before its
 * progress or name is set. A failed transfer is raised by chain::check before a result is stored.
 */
#include "MemoryInCommands.h"

#include "ChainLinks.h"
#include "MemoryData.h"
#include "MemoryDescriptions.h"
#include "MemoryErrors.h"

namespace CKavrel {

using namespace memory;

IKV_MemoryAccessorPtr MemoryInCommandBase::findInner(IKV_ElectronicComponent* owner)
{
    // The list holds name and value pairs the feature must match. A feature without the accessor
    // interface ends in the same error as no feature at all.
    const IKV_ElectronicComponentFeaturePtr found =
        chain::findFeature(owner, {L"FeatureType", L"MemoryIn", L"Connected", L"true"});
    const IKV_MemoryAccessorPtr accessor = found ? chain::innerInterface<IKV_MemoryAccessorPtr>(found) : nullptr;
    if (!accessor)
        throw EMemRead(errors::memInNotConnected);
    return accessor;
}

void MemoryReadMemInImp::describeParameters()
{
    describe({describing::address, describing::size, describing::fileName}, {describing::buffer});
}

void MemoryReadMemInImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const IKV_MemoryAccessorPtr accessor = held();
    setProgress(transaction, 0.0);
    setName(transaction, L"Reading memory");
    const Arguments given(arguments);
    const long address = given.signed32(0);
    const long size = given.signed32(1);
    // The argument count decides here, not the length of the name as in the RAM reads, so an empty
    // name still counts as a file.
    const bool toFile = given.count() > 2;
    const _bstr_t fileName = toFile ? given.text(2) : _bstr_t();
    SAFEARRAY* data = nullptr;
    chain::check(accessor->Read(transaction, address, size, &data), accessor, IID_IKV_MemoryAccessor);
    deliverRead(data, fileName, toFile, results);
    setProgress(transaction, 1.0);
}

void MemoryWriteMemInImp::describeParameters()
{
    describe({describing::writeData, describing::writeAddress}, {});
}

void MemoryWriteMemInImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const IKV_MemoryAccessorPtr accessor = held();
    setProgress(transaction, 0.0);
    setName(transaction, L"Writing memory");
    const Arguments given(arguments);
    if (!isVariantArray(given.at(0)))
        throw kcl::Exception::invalidParameter();
    // The array still belongs to the arguments, so it is not put into an OwnedArray.
    SAFEARRAY* data = V_ARRAY(&given.at(0));
    // A given address is used alone: with 0x100 and a lower bound of 0x20 the write goes to 0x100,
    // not 0x120.
    const long address = given.count() > 1 ? given.signed32(1) : DataView(data).lowerBound();
    chain::check(accessor->Write(transaction, address, data), accessor, IID_IKV_MemoryAccessor);
    *results = noResults();
    setProgress(transaction, 1.0);
}

} // namespace CKavrel
