// "RegisterReadByStr" and "RegisterWriteByStr": one register named by a text, "address|name".
// A text that the component's register cache resolves to exactly one register (by name, else
// by address) goes through the component's register accessor; any other text is read as a
// number and the register reached directly with the fixed requests (16-bit up to 0xFFFF,
// 32-bit above) through the component's user messenger. The read formats its own result text:
// "0x<address> = 0x<value>\r\n".
#pragma once

#include "ConstructedCommand.h"
#include "PlainCommandImp.h"
#include "RegisterErrors.h"
#include "RegisterRequests.h"

#include <cstdint>
#include <string>

namespace CKavrel {

// Connect binds the component's connected register accessor and, when the component has one,
// its register cache; a join goes to the accessor.
template <class Error>
class ATL_NO_VTABLE RegisterTextCommand : public PlainCommandImp {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    ATL::CComPtr<IKV_Resource> getInnerResource();

protected:
    // The one database object the cache knows by the text; null otherwise.
    IKV_DatabaseObjectPtr resolve(const _bstr_t& text);
    // The text as a register number; "Register could not be found" when no character reads.
    std::uint32_t addressOf(const _bstr_t& text);
    // The exchange through the component's user messenger, found now.
    BoardExchange directExchange(IKV_Transaction* transaction);
    IKV_RegisterAccessorPtr accessor() { return m_accessor; }

private:
    void release();

    IKV_RegisterAccessorPtr m_accessor;
    IKV_RegisterCachePtr m_cache;
};

class ATL_NO_VTABLE RegisterReadByStrImp
    : public ConstructedCommand<RegisterReadByStrImp, RegisterTextCommand<ERegisterRead>, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;

private:
    std::uint32_t m_lastAddress = 0;
};

class ATL_NO_VTABLE RegisterWriteByStrImp
    : public ConstructedCommand<RegisterWriteByStrImp, RegisterTextCommand<ERegisterWrite>, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
