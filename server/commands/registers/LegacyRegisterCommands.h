// The legacy register commands: one board register by its plain number, with the fixed
// requests. "LegacyRegisterRead" and "LegacyRegisterWrite" use 16-bit addresses and values
// (0x06/0x07), "LegacyRegisterRead2" and "LegacyRegisterWrite2" 32-bit ones (0x50/0x51). One
// attempt each. The reads answer "0X<address> = 0X<value>\r\n" for their latest run.
#pragma once

#include "ConstructedCommand.h"
#include "GenericCommandFeatureDefImp.h"

#include <cstdint>

namespace CKavrel {

template <class T, bool wide>
class ATL_NO_VTABLE LegacyRegisterReadCommand
    : public ConstructedCommand<T, GenericCommandFeatureDefImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;

private:
    std::uint32_t m_lastAddress = 0;
};

template <class T, bool wide>
class ATL_NO_VTABLE LegacyRegisterWriteCommand
    : public ConstructedCommand<T, GenericCommandFeatureDefImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE LegacyRegisterReadImp : public LegacyRegisterReadCommand<LegacyRegisterReadImp, false> {};
class ATL_NO_VTABLE LegacyRegisterRead2Imp : public LegacyRegisterReadCommand<LegacyRegisterRead2Imp, true> {};
class ATL_NO_VTABLE LegacyRegisterWriteImp : public LegacyRegisterWriteCommand<LegacyRegisterWriteImp, false> {};
class ATL_NO_VTABLE LegacyRegisterWrite2Imp : public LegacyRegisterWriteCommand<LegacyRegisterWrite2Imp, true> {};

} // namespace CKavrel
