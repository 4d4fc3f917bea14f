#include "MemoryInCommands.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "MemoryData.h"
#include "MemoryDescriptions.h"
#include "MemoryErrors.h"

#include <ztk/single_lock.h>

namespace CKavrel {

using namespace memory;

STDMETHODIMP MemoryInCommandBase::Connect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            _com_issue_error(E_POINTER);
        const IKV_ElectronicComponentFeaturePtr found =
            chain::findFeature(owner, {L"FeatureType", L"MemoryIn", L"Connected", L"true"});
        if (!found)
            throw EMemRead(errors::memInNotConnected);
        const IKV_MemoryAccessorPtr accessor = chain::innerInterface<IKV_MemoryAccessorPtr>(found);
        if (!accessor)
            throw EMemRead(errors::memInNotConnected);
        m_accessor.set(accessor);
        setConnected(true);
    });
}

STDMETHODIMP MemoryInCommandBase::Disconnect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (!connected())
            return;
        m_accessor.clear();
        setConnected(false);
    });
}

ATL::CComPtr<IKV_Resource> MemoryInCommandBase::getInnerResource()
{
    const IKV_MemoryAccessorPtr accessor = m_accessor.get();
    if (!accessor)
        return nullptr;
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(accessor);
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

IKV_MemoryAccessorPtr MemoryInCommandBase::memoryAccessor()
{
    const IKV_MemoryAccessorPtr accessor = m_accessor.get();
    if (!accessor)
        _com_issue_error(E_POINTER);
    return accessor;
}

void MemoryReadMemInImp::describeParameters()
{
    describe({describing::address, describing::size, describing::fileName}, {describing::buffer});
}

void MemoryReadMemInImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const IKV_MemoryAccessorPtr accessor = memoryAccessor();
    setProgress(transaction, 0.0);
    setName(transaction, L"Reading memory");
    const Arguments given(arguments);
    const long address = given.signed32(0);
    const long size = given.signed32(1);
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
    const IKV_MemoryAccessorPtr accessor = memoryAccessor();
    setProgress(transaction, 0.0);
    setName(transaction, L"Writing memory");
    const Arguments given(arguments);
    if (!isVariantArray(given.at(0)))
        throw kcl::Exception::invalidParameter();
    SAFEARRAY* data = V_ARRAY(&given.at(0));
    const long address = given.count() > 1 ? given.signed32(1) : DataView(data).lowerBound();
    chain::check(accessor->Write(transaction, address, data), accessor, IID_IKV_MemoryAccessor);
    *results = noResults();
    setProgress(transaction, 1.0);
}

} // namespace CKavrel
