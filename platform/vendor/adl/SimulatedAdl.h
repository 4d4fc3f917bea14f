// The AMD display library over the simulated display outputs: adapter and display records
// describing them, AUX transactions to the DisplayPort sink and DDC block transfers carried as
// I2C-over-AUX, with failures a test forces on the next call of an entry point.
#pragma once

#include "adl.h"
#include "boardsim/SimulatedDisplays.h"

#include <map>
#include <string>

class SimulatedAdl {
public:
    enum class Entry { Create, Adapters, Aux, Ddc };

    SimulatedAdl();

    int create(ADL_MAIN_MALLOC_CALLBACK allocate);
    int destroy();
    int numberOfAdapters(int* count);
    int adapterInfo(void* records, int size);
    int active(int adapter, int* active);
    int displayInfo(int adapter, int* count, void** records);
    int auxAccess(int adapter, int display, adl::AuxTransaction* transaction);
    int ddcBlock(int adapter, int display, int sendSize, const char* send, int* receiveSize, char* receive);

    static SimulatedAdl& instance();

private:
    // The forced status of the entry's next call, once; ok when none.
    int forced(Entry entry);
    std::string failCommand(const boardsim::ControlInterpreter::Words& words);
    // Under the lock: the output of an adapter and display index, or a failing status.
    int outputOf(int adapter, int display, const boardsim::DisplayOutput** output);
    // One I2C-over-AUX request, with the driver's own retries of deferred replies.
    boardsim::AuxResult i2c(unsigned output, const boardsim::AuxRequest& request);

    boardsim::SimulatedDisplays& m_displays;
    ADL_MAIN_MALLOC_CALLBACK m_allocate = nullptr;
    std::map<Entry, int> m_forced;
};
