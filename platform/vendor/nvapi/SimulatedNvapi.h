// NVAPI over the simulated display outputs: display handles and output ids for them, their
// DisplayPort information, and AUX transactions, native or I2C-over-AUX, to the DisplayPort
// sink.
#pragma once

#include "boardsim/SimulatedDisplays.h"
#include "nvapi.h"

#include <map>
#include <string>

class SimulatedNvapi {
public:
    SimulatedNvapi();

    void* function(uint32_t interfaceId) const;

    nvapi::Status initialize();
    nvapi::Status enumDisplayHandle(int index, nvapi::DisplayHandle* handle);
    nvapi::Status outputId(nvapi::DisplayHandle handle, uint32_t* outputId);
    nvapi::Status displayPortInfo(nvapi::DisplayHandle handle, uint32_t outputId, nvapi::DisplayPortInfo* info);
    nvapi::Status displayName(nvapi::DisplayHandle handle, char* name);
    nvapi::Status auxTransaction(nvapi::DisplayHandle handle, nvapi::AuxTransaction* transaction, uint32_t size);
    static nvapi::Status errorMessage(nvapi::Status status, char* text);

    static SimulatedNvapi& instance();

private:
    // Under the lock: the output of a handle, or a failing status.
    nvapi::Status outputOf(nvapi::DisplayHandle handle, const boardsim::DisplayOutput** output) const;
    nvapi::Status forced(const std::string& function);
    std::string failCommand(const boardsim::ControlInterpreter::Words& words);

    boardsim::SimulatedDisplays& m_displays;
    bool m_initialized = false;
    std::map<std::string, nvapi::Status> m_forced;
};
