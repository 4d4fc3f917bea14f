/*
 * Moves bytes between I2C sub-addresses and 32-bit values, and switches the page of the window
 * when a different one is needed. findIndexRegister and holdCacheAndI2C must both succeed before
 * selectIndex is used: the first supplies the address it writes to, the second the cache it
 * consults and the I2C link. Longer transfers are split into single bytes by readBytes and
 * writeBytes, and the index itself is written the same way. After release, transfers fail with
 * E_POINTER.
 */
#include "LedBlWindow.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "NumberText.h"
#include "RegisterObjects.h"

#include <KavrelUtil/ObjectModel.h>
#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel {
namespace {

using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The low eight bits of a reply element, whatever its integer type (VT_I1 carries the pattern).
std::uint8_t bytePattern(const VARIANT& element)
{
    _variant_t value;
    const HRESULT hr = VariantChangeType(&value, const_cast<VARIANT*>(&element), 0, VT_I4);
    if (FAILED(hr))
        _com_issue_error(hr);
    // The mask undoes sign extension: a VT_I1 of -1 converts to 0xFFFFFFFF and comes out as 0xFF.
    return static_cast<std::uint8_t>(V_I4(&value) & 0xFF);
}

} // namespace

void LedBlWindow::findIndexRegister(IKV_ElectronicComponent* owner)
{
    if (!owner)
        _com_issue_error(E_POINTER);
    const IKV_PropertiesPtr properties(owner);
    if (!chain::hasProperty(properties, L"LedBlIndexRegister"))
        throw EAccessor(errors::ledBlNoIndexProperty);
    const _bstr_t name = chain::propertyText(properties, L"LedBlIndexRegister");
    const _bstr_t uid = chain::propertyText(properties, L"DBObjectUID");
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        _com_issue_error(E_POINTER);
    // The component's object is checked first, and a failure ends the lookup before the search.
    chain::check(database->CheckObject(uid), database, IID_IKV_Database);
    const auto filter = chain::filterOf({L"Name", chain::textOf(name), L"ObjectType", L"Register"});
    SAFEARRAY* found = nullptr;
    chain::check(database->FindObjects(filter.get(), &found), database, IID_IKV_Database);
    // Takes ownership of the search result, so the exceptions below free it too.
    const HeldArray held(found);
    const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(found));
    if (list.count() == 0)
        throw EAccessor(errors::ledBlNoIndexRegister);
    // If several registers match the name, the first one in the result is used.
    const IKV_DatabaseObjectPtr indexRegister = registerobjects::databaseObjectOf(list.at(0));
    if (!indexRegister)
        throw EAccessor(errors::ledBlNoIndexRegister);
    m_indexAddress = static_cast<std::uint32_t>(parseUnsigned(registerobjects::propertyOf(indexRegister, L"Address")));
}

void LedBlWindow::holdCacheAndI2C(IKV_ElectronicComponent* owner)
{
    // The filter does not ask for a connected cache, so that a missing cache and an unconnected
    // one can be told apart and give different errors.
    const IKV_ElectronicComponentFeaturePtr cacheFeature = chain::findFeature(owner, {L"FeatureType", L"LedBlCache"});
    const auto cache = cacheFeature ? chain::innerInterface<IKV_LedBlCachePtr>(cacheFeature) : IKV_LedBlCachePtr();
    if (!cache)
        throw EAccessor(errors::ledBlNoCache);
    if (!chain::isConnected(cacheFeature))
        throw EAccessor(errors::initializerNotConnected);
    m_cache = cache;
    // Here the connected state is part of the filter, so a missing I2C feature and an unconnected
    // one end in the same error.
    const IKV_ElectronicComponentFeaturePtr i2cFeature =
        chain::findFeature(owner, {L"FeatureType", L"I2C", L"Connected", L"true"});
    const auto i2c = i2cFeature ? chain::innerInterface<IKV_I2CPtr>(i2cFeature) : IKV_I2CPtr();
    if (!i2c)
        throw EAccessor(errors::initializerNotConnected);
    m_i2c = i2c;
}

void LedBlWindow::release()
{
    m_i2c = nullptr;
    m_cache = nullptr;
}

IKV_I2CPtr LedBlWindow::i2c() const
{
    // The local smart pointer holds its own reference, so the interface outlives a release() that
    // happens while the caller is still using it.
    const IKV_I2CPtr held = m_i2c;
    if (!held)
        _com_issue_error(E_POINTER);
    return held;
}

void LedBlWindow::join(IKV_Transaction* transaction)
{
    chain::joinInner(i2c(), transaction);
}

void LedBlWindow::selectIndex(IKV_Transaction* transaction, std::uint32_t index)
{
    const IKV_LedBlCachePtr cache = m_cache;
    if (!cache)
        _com_issue_error(E_POINTER);
    // Until the cache is initialized it says nothing about the chip's current page, so the index
    // is written without comparing.
    VARIANT_BOOL initialized = VARIANT_FALSE;
    chain::check(cache->IsInitialized(&initialized), cache, IID_IKV_LedBlCache);
    if (initialized != VARIANT_FALSE) {
        long cached = 0;
        chain::check(cache->GetIndexValue(&cached), cache, IID_IKV_LedBlCache);
        if (static_cast<std::uint32_t>(cached) == index)
            return;
    }
    // Index 0x20000003 goes out as 0x20 to m_indexAddress + 3, then 0x00 twice, and last 0x03 to
    // m_indexAddress itself.
    writeBytes(transaction, m_indexAddress, 4, index);
    // The cache is updated after the write has succeeded. If it were set earlier, a failed write
    // would make the next call for this index skip a page change that never took place.
    chain::check(cache->SetIndexValue(static_cast<long>(index)), cache, IID_IKV_LedBlCache);
}

std::uint32_t LedBlWindow::readBytes(IKV_Transaction* transaction, std::uint32_t subAddress, long n)
{
    std::uint32_t value = 0;
    // Bytes 0x34 and 0x12 at consecutive sub-addresses give 0x1234. n must not exceed 4, because a
    // shift by 32 is undefined for this type; n = 0 gives 0.
    for (long i = 0; i < n; ++i)
        value |= static_cast<std::uint32_t>(readByte(transaction, subAddress + i)) << (8 * i);
    return value;
}

void LedBlWindow::writeBytes(IKV_Transaction* transaction, std::uint32_t subAddress, long n, std::uint32_t value)
{
    // Counting down sends the most significant byte first while each byte still lands at its
    // little-endian place. The limit of 4 for n applies here as well.
    for (long i = n - 1; i >= 0; --i)
        writeByte(transaction, subAddress + i, static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint8_t LedBlWindow::readByte(IKV_Transaction* transaction, std::uint32_t subAddress)
{
    const IKV_I2CPtr link = i2c();
    // The request holds one element, the sub-address, and one byte is asked for in return.
    kcl::detail::NewVariantArray request(1);
    request.elements()[0] = _variant_t(static_cast<long>(subAddress), VT_I4).Detach();
    const HeldArray held(request.release());
    SAFEARRAY* data = nullptr;
    chain::check(link->WriteThenRead(transaction, held.get(), 1, &data), link, IID_IKV_I2C);
    const HeldArray reply(data);
    const kcl::detail::VariantArrayReader bytes(registerobjects::zeroBased(data));
    // Guards the access to element 0 against an empty reply. A longer reply is accepted and its
    // first element used.
    if (bytes.count() < 1)
        throw EAccessor(errors::accessorInvalidReturn);
    return bytePattern(bytes.at(0));
}

void LedBlWindow::writeByte(IKV_Transaction* transaction, std::uint32_t subAddress, std::uint8_t byte)
{
    const IKV_I2CPtr link = i2c();
    kcl::detail::NewVariantArray message(2);
    message.elements()[0] = _variant_t(static_cast<long>(subAddress), VT_I4).Detach();
    // The data byte travels as a signed VT_I1 with its bit pattern kept, so 0xFF is sent as -1;
    // bytePattern accepts the same form on the way back.
    V_VT(&message.elements()[1]) = VT_I1;
    V_I1(&message.elements()[1]) = static_cast<CHAR>(byte);
    const HeldArray held(message.release());
    chain::check(link->Write(transaction, held.get()), link, IID_IKV_I2C);
}

} // namespace CKavrel
