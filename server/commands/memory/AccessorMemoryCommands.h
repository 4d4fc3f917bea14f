// "MemoryReadViaAccessor" and "MemoryWriteViaAccessor": chip memory through the component's
// connected memory accessors ("FeatureType" "MemoryAccessor", of the "MemoryGroup" when the
// command has one), each serving [StartMemory, EndMemory). The accessors found at Connect are
// kept in ascending StartMemory order; each transfer goes to the first one that holds it whole,
// else the share of the first one that holds its first byte, the rest to the next.
#pragma once

#include "CommandImp.h"
#include "ConstructedCommand.h"
#include "features/FeatureImp.h"

#include <ztk/crit_sect.h>

#include <cstdint>
#include <map>

namespace CKavrel {

class ATL_NO_VTABLE AccessorCommandBase : public FeatureImp, public CommandImp, public IKV_Resource {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // Joins every accessor, in order; the first failure ends the join.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

protected:
    using Accessors = std::multimap<long, IKV_MemoryAccessorPtr>;
    // A counted copy of the accessors found at Connect.
    Accessors accessors();
    // The errors of the class: "not connected" and "Invalid address range".
    virtual void failNotConnected() = 0;
    virtual void failInvalidRange() = 0;

    // One transfer of [address, address + count) cut into the accessors' shares: `transfer`
    // (accessor, address, offset into the request, count) for each, in address order.
    template <class Transfer>
    void forEachShare(std::uint32_t address, std::uint32_t count, Transfer&& transfer);

private:
    struct Share {
        IKV_MemoryAccessorPtr accessor;
        std::uint32_t count = 0;
    };
    Share shareAt(const Accessors& found, std::uint32_t address, std::uint32_t count);

    ztk::crit_sect m_accessorLock;
    Accessors m_accessors; // guarded by m_accessorLock
    _bstr_t m_memoryGroup; // guarded by the feature lock
};

template <class Transfer>
void AccessorCommandBase::forEachShare(std::uint32_t address, std::uint32_t count, Transfer&& transfer)
{
    const Accessors found = accessors();
    if (found.empty())
        _com_issue_error(E_POINTER); // not connected
    std::uint32_t done = 0;
    while (done < count) {
        const Share share = shareAt(found, address + done, count - done);
        transfer(share.accessor, address + done, done, share.count);
        done += share.count;
    }
}

class ATL_NO_VTABLE MemoryReadViaAccessorImp
    : public ConstructedCommand<MemoryReadViaAccessorImp, AccessorCommandBase, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

protected:
    void failNotConnected() override;
    void failInvalidRange() override;
};

class ATL_NO_VTABLE MemoryWriteViaAccessorImp
    : public ConstructedCommand<MemoryWriteViaAccessorImp, AccessorCommandBase, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

protected:
    void failNotConnected() override;
    void failInvalidRange() override;
};

} // namespace CKavrel
