// "RegisterReadByDBO" and "RegisterWriteByDBO": one register or bit field, given its chip
// database object, over the component's user messenger. The way is chosen on every call: an
// object whose "access" is "indexed" goes through the index and data registers; otherwise the
// command's own "access" "variable" selects the 0x46/0x47 requests, its "WorkingMode" "16bit"
// the 0x06/0x07 ones, and anything else the 32-bit 0x50/0x51 ones. A bit field is cut out of
// its register's value on a read and merged into the current value on a write.
#pragma once

#include "ConstructedCommand.h"
#include "RegisterCommonImp.h"

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE RegisterReadByDBOImp
    : public ConstructedCommand<RegisterReadByDBOImp, RegisterCommandBase, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE RegisterWriteByDBOImp
    : public ConstructedCommand<RegisterWriteByDBOImp, RegisterCommandBase, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
