// The simulated display-controller board: its I2C bus, the bus behind its chips (where their SMT
// sides forward port 8's requests to a display) and its byte pipe, under one lock.
#pragma once

#include "boardsim/BytePipe.h"
#include "boardsim/I2cBus.h"

#include <mutex>

namespace boardsim {

class Board {
public:
    std::mutex& lock() { return m_lock; }
    I2cBus& i2c() { return m_i2c; }
    I2cBus& displayBus() { return m_displayBus; }
    BytePipe& pipe() { return m_pipe; }

private:
    std::mutex m_lock;
    I2cBus m_i2c;
    I2cBus m_displayBus;
    BytePipe m_pipe;
};

} // namespace boardsim
