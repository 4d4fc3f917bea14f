// "AppsTestParam" loads one 32-bit test parameter into a slot on the board (0x11, slot, four
// bytes most significant first); "AppsTest" loads its parameters into the slots 1, 2, 3 ... and
// then starts the test (0x12, number). Every request is acknowledged by 0x0C.
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE AppsTestImp : public ConstructedCommand<AppsTestImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE AppsTestParamImp
    : public ConstructedCommand<AppsTestParamImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
