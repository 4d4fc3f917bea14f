/*
 * Carries out memory reads and writes by executing two commands named in the "Read" and "Write"
 * properties. Connect looks both up, checks that they are connected and notes the optional address
 * space. Each transfer then fetches its command through heldCommand, packs the parameters with
 * request, executes the command and checks the shape of the answer. The commands and the address
 * space are shared state under the feature lock, which is released before a command executes.
 */
#include "MemoryAccessorImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "MemoryWindowText.h"
#include "NumberText.h"
#include "RegisterObjects.h"

#include <kcl/VariantArray.h>

#include <memory>
#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_MemoryAccessor;

using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

VARIANT longValue(long value)
{
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// The data as one VT_ARRAY parameter; the array itself stays the caller's.
VARIANT arrayValue(SAFEARRAY* data)
{
    VARTYPE type = VT_VARIANT;
    // A null array is not asked for its type, so the parameter becomes an empty VT_ARRAY of
    // VT_VARIANT.
    if (data)
        SafeArrayGetVartype(data, &type);
    // A plain VARIANT, because the destructor of _variant_t would destroy the caller's array.
    VARIANT v;
    V_VT(&v) = static_cast<VARTYPE>(VT_ARRAY | type);
    V_ARRAY(&v) = data;
    return v;
}

// The bytes as the accessor answers them: a copy with lower bound 0, whatever bound the command
// gave (the RAM reads give their start address).
SAFEARRAY* zeroBasedCopy(SAFEARRAY* bytes)
{
    // One dimension is required, since just the first bound is rewritten below.
    if (!bytes || SafeArrayGetDim(bytes) != 1)
        throw EAccessor(errors::accessorInvalidReturn);
    SAFEARRAY* copy = nullptr;
    // A copy is needed because the original belongs to the command's result list, which Read frees
    // on return.
    registerobjects::checked(SafeArrayCopy(bytes, &copy));
    // Changing the bound moves no data: four elements numbered from 0x100 become elements 0 to 3.
    copy->rgsabound[0].lLbound = 0;
    return copy;
}

} // namespace

HRESULT MemoryAccessorImp::FinalConstruct()
{
    return comOperation(kSource, [&] { saveWindow(); });
}

STDMETHODIMP MemoryAccessorImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_read = findConnectedCommand(chain::propertyText(this, L"Read"));
        m_write = findConnectedCommand(chain::propertyText(this, L"Write"));
        // A connection needs both commands, even if the client means to read only.
        if (!m_read || !m_write)
            throw EFeature(errors::featureNotConnected);
        for (const IKV_CommandPtr& command : {m_read, m_write}) {
            const auto feature = chain::innerInterface<IKV_ElectronicComponentFeaturePtr>(command);
            if (!feature || !chain::isConnected(feature))
                throw EFeature(errors::featureNotConnected);
        }
        // Evaluated anew at each connection, so a property that has since been removed is no
        // longer sent. Of its value the low eight bits are kept: 0x102 becomes 0x02.
        m_hasAddressSpace = chain::hasProperty(this, L"AddressSpace");
        if (m_hasAddressSpace)
            m_addressSpace = static_cast<std::uint8_t>(
                parseUnsigned(chain::textOf(chain::propertyText(this, L"AddressSpace"))) & 0xFF);
        setConnected(true);
    });
}

STDMETHODIMP MemoryAccessorImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        cancelOwner();
        ztk::single_lock lock(featureLock(), true);
        m_read = nullptr;
        m_write = nullptr;
        setConnected(false);
    });
}

STDMETHODIMP MemoryAccessorImp::LoadFromProperties()
{
    return comOperation(kSource, [&] {
        ztk::single_lock lock(featureLock(), true);
        // A missing property leaves its bound as it was, so one bound can be loaded without the
        // other.
        if (chain::hasProperty(this, L"StartMemory"))
            m_startMemory = memorywindow::lenientValue(chain::textOf(chain::propertyText(this, L"StartMemory")));
        if (chain::hasProperty(this, L"EndMemory"))
            m_endMemory = memorywindow::lenientValue(chain::textOf(chain::propertyText(this, L"EndMemory")));
    });
}

STDMETHODIMP MemoryAccessorImp::SaveToProperties()
{
    return comOperation(kSource, [&] {
        ztk::single_lock lock(featureLock(), true);
        saveWindow();
    });
}

// The parameter refers to the member itself, so the null test and the copy both happen under the
// lock. Passed by value, the pointer would be copied before the lock is taken. The returned copy
// keeps the command alive if Disconnect clears the member during a transfer.
IKV_CommandPtr MemoryAccessorImp::heldCommand(const IKV_CommandPtr& command)
{
    ztk::single_lock lock(featureLock(), true);
    if (!command)
        throw EFeature(errors::featureNotConnected);
    return command;
}

SAFEARRAY* MemoryAccessorImp::request(std::initializer_list<VARIANT> parameters)
{
    bool hasSpace = false;
    std::uint8_t space = 0;
    {
        // The flag and the value are copied together under the lock, so they belong to the same
        // connection; the array is then built without it.
        ztk::single_lock lock(featureLock(), true);
        hasSpace = m_hasAddressSpace;
        space = m_addressSpace;
    }
    // With an address space a read sends three elements (space, address, count), without one just
    // address and count.
    kcl::detail::NewVariantArray array(static_cast<long>(parameters.size()) + (hasSpace ? 1 : 0));
    long i = 0;
    if (hasSpace) {
        V_VT(&array.elements()[i]) = VT_UI1;
        V_UI1(&array.elements()[i]) = space;
        ++i;
    }
    // VariantCopy duplicates array contents too, so the request owns what it holds and can be
    // destroyed without touching the data passed to Write.
    for (const VARIANT& parameter : parameters)
        registerobjects::checked(VariantCopy(&array.elements()[i++], const_cast<VARIANT*>(&parameter)));
    // Ownership passes to the caller; Read and Write put the array into a HeldArray at once.
    return array.release();
}

STDMETHODIMP MemoryAccessorImp::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    return comOperation(kSource, [&] {
        // The connection is tested first, so an unconnected accessor reports that even when other
        // arguments are wrong.
        const IKV_CommandPtr command = heldCommand(m_read);
        checkTransaction(transaction);
        requireArgument(data);
        const HeldArray arguments(request({longValue(address), longValue(count)}));
        SAFEARRAY* results = nullptr;
        chain::check(command->Execute(transaction, arguments.get(), &results), command, IID_IKV_Command);
        const HeldArray held(results);
        // The command must answer with exactly one result, itself an array of VARIANTs holding the
        // bytes; other shapes are refused before the caller's pointer is set.
        if (registerobjects::countOf(results) != 1)
            throw EAccessor(errors::accessorInvalidReturn);
        const kcl::detail::VariantArrayReader list(results);
        const VARIANT& bytes = list.at(0);
        if (V_VT(&bytes) != (VT_ARRAY | VT_VARIANT))
            throw EAccessor(errors::accessorInvalidReturn);
        *data = zeroBasedCopy(V_ARRAY(&bytes));
    });
}

STDMETHODIMP MemoryAccessorImp::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    return comOperation(kSource, [&] {
        const IKV_CommandPtr command = heldCommand(m_write);
        checkTransaction(transaction);
        // The data comes before the address here, whereas Read puts the address first. The order
        // is part of what each command expects, so keep it.
        const HeldArray arguments(request({arrayValue(data), longValue(address)}));
        SAFEARRAY* results = nullptr;
        chain::check(command->Execute(transaction, arguments.get(), &results), command, IID_IKV_Command);
        const HeldArray held(results);
        // A write command must return no results. This test runs after Execute, so its error does
        // not mean that memory is unchanged.
        if (registerobjects::countOf(results) != 0)
            throw EAccessor(errors::accessorInvalidReturn);
    });
}

} // namespace CKavrel
