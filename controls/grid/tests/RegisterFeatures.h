// The features that give a chip component of CKavrel.exe a register accessor: the register
// commands by database object and the "RegisterAccessor" over them (no link of its own).
#pragma once

#include "boardsim/ServerChip.h"

#include <vector>

namespace gridtest {

inline std::vector<IKV_DatabaseObjectPtr> registerFeatures()
{
    using serverchip::entry;
    return {entry(L"registerreadbydbo", L"RegisterReadByDBO",
                  {{L"Name", L"RegisterReadByDBO"}, {L"FeatureType", L"Command"}, {L"WorkingMode", L"16bit"}}),
            entry(L"registerwritebydbo", L"RegisterWriteByDBO",
                  {{L"Name", L"RegisterWriteByDBO"}, {L"FeatureType", L"Command"}, {L"WorkingMode", L"16bit"}}),
            entry(L"accessor", L"RegisterAccessor",
                  {{L"FeatureType", L"RegisterAccessor"}, {L"Read", L"RegisterReadByDBO"}, {L"Write", L"RegisterWriteByDBO"}})};
}

} // namespace gridtest
