// The display outputs as the Intel graphics object shows them, and its requests to the
// DisplayPort sink, with an error a test forces on the next request.
#pragma once

#include "boardsim/SimulatedDisplays.h"
#include "igfxext.h"

#include <optional>
#include <string>

class SimulatedIgfx {
public:
    SimulatedIgfx();

    // False when the device has no display at the index.
    bool describe(const std::wstring& deviceName, long index, long* displayId, long* displayType, long* flags);
    long request(bool readMethod, igfx::AuxRequest& request);

    static SimulatedIgfx& instance();

private:
    std::string errorCommand(const boardsim::ControlInterpreter::Words& words);

    boardsim::SimulatedDisplays& m_displays;
    std::wstring m_firstDevice;
    std::optional<long> m_forced;
};
