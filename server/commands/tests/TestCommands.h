// Command classes of the tests on the command bases: a command whose work the test scripts,
// and board commands over the generic command feature (an acknowledged request, a register
// read and a register write of one register each).
#pragma once

#include "BoardFakes.h"
#include "CommandImp.h"
#include "GenericCommandFeatureDefImp.h"

#include <functional>

namespace boardtest {

// IKV_Command alone; `work` is its execute.
class ATL_NO_VTABLE ScriptedCommand : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                      public CKavrel::CMultiDispatch<ScriptedCommand, CKavrel::CommandImp>,
                                      public ATL::ISupportErrorInfoImpl<&IID_IKV_Command> {
public:
    BEGIN_COM_MAP(ScriptedCommand)
        COM_INTERFACE_ENTRY(IKV_Command)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ScriptedCommand)
        MULTI_DISPATCH_ENTRY(IKV_Command, IID_IKV_Command, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    using Work = std::function<void(IKV_Transaction*, SAFEARRAY*, SAFEARRAY**)>;
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    using CommandImp::describe;
    using CommandImp::setArgumentCheck;
    using CommandImp::setAttemptCount;

    Work work; // empty: the base's execute
    int runs = 0;
};

template <class T>
class ATL_NO_VTABLE BoardCommand
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<T, CKavrel::GenericCommandFeatureDefImp,
                                     CKavrel::PassThroughResourceImp<T, IKV_Resource>>,
      public CKavrel::GenericCommandErrorInfo {
public:
    using CKavrel::GenericCommandFeatureDefImp::setAttemptCount;
    using CKavrel::GenericCommandFeatureDefImp::getInnerResource;
};

// Sends its arguments (bytes, the first the request code) and expects the acknowledgement.
class ATL_NO_VTABLE AckCommand : public BoardCommand<AckCommand> {
public:
    BEGIN_COM_MAP(AckCommand)
        GENERIC_COMMAND_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(AckCommand)
        GENERIC_COMMAND_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

// [register database object] -> [value]: one 0x46 request with the register's "Address" (one
// byte) and "BitSize".
class ATL_NO_VTABLE RegisterReadCommand : public BoardCommand<RegisterReadCommand> {
public:
    BEGIN_COM_MAP(RegisterReadCommand)
        GENERIC_COMMAND_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(RegisterReadCommand)
        GENERIC_COMMAND_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    // The results hold this many values (the accessor wants one).
    long resultCount = 1;
};

// [register database object, value] -> []: one 0x47 request.
class ATL_NO_VTABLE RegisterWriteCommand : public BoardCommand<RegisterWriteCommand> {
public:
    BEGIN_COM_MAP(RegisterWriteCommand)
        GENERIC_COMMAND_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(RegisterWriteCommand)
        GENERIC_COMMAND_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    long resultCount = 0;
};

// A register of the chip database's mutable kind: "ObjectType" "Register", "Name", "Address",
// "BitSize" (and any further pairs).
IKV_DatabaseObjectPtr databaseRegister(const wchar_t* name, const wchar_t* address, const wchar_t* bitSize,
                                       std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> more = {});
// A bit field of `holder`: "ObjectType" "Bitfield", "StartBit", "EndBit", reference "Register".
IKV_DatabaseObjectPtr databaseBitfield(const wchar_t* name, IKV_DatabaseObject* holder, int startBit, int endBit);

} // namespace boardtest
