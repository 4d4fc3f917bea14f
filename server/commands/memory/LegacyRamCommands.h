// The legacy RAM commands over the user messenger: "LegacyRamRead" (word by word, 16-bit),
// "LegacyRamRead2" (0x52 blocks, 32-bit), "LegacyRamWrite" (0x13, 16-bit addresses) and
// "LegacyRamWrite2" (0x53, 32-bit addresses), the writes in pieces that fit the messenger.
#pragma once

#include "BufferReturnCommandImp.h"
#include "ConstructedCommand.h"

namespace CKavrel {

class ATL_NO_VTABLE LegacyRamReadImp
    : public ConstructedCommand<LegacyRamReadImp, BufferReturnCommandImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE LegacyRamRead2Imp
    : public ConstructedCommand<LegacyRamRead2Imp, BufferReturnCommandImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE LegacyRamWriteImp
    : public ConstructedCommand<LegacyRamWriteImp, GenericCommandFeatureDefImp, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE LegacyRamWrite2Imp
    : public ConstructedCommand<LegacyRamWrite2Imp, GenericCommandFeatureDefImp, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
