// The USB devices of the simulated board (see usbsim.h), under the board's lock.
#pragma once

#include "boardsim/Board.h"
#include "boardsim/ControlInterpreter.h"
#include "boardsim/SimulatedBridge.h"

#include <windows.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

// Holds the whole simulated USB side of one process: the board, the command interpreter, the
// EZ-USB device, the WinUSB bridges and the handles open on them. Public driver calls lock the
// board and then use the private helpers, which expect the lock to be held.
class SimulatedUsb {
public:
    SimulatedUsb();
    static SimulatedUsb& instance();

    std::string control(const std::string& line) { return m_control.execute(line); }

    intptr_t ezUsbOpen();
    bool ezUsbRequest(intptr_t handle, DWORD code, const void* input, DWORD inputSize, void* output,
                      DWORD outputSize, DWORD* returned);
    void ezUsbClose(intptr_t handle);

    // Index 0 starts a new listing and advances re-enumeration, so callers should count upwards
    // from it.
    bool devicePath(int index, std::wstring* path);
    intptr_t open(const std::wstring& path);
    void close(intptr_t handle);
    int queryPipes(intptr_t handle, uint8_t* ids, int capacity);
    bool controlTransfer(intptr_t handle, uint8_t requestType, uint8_t request, uint16_t value,
                         const uint8_t* data, uint16_t length);
    bool writePipe(intptr_t handle, uint8_t pipe, const uint8_t* data, ULONG count, ULONG* sent);
    bool readPipe(intptr_t handle, uint8_t pipe, uint8_t* buffer, ULONG count, ULONG* received);

private:
    void runSetupFromEnvironment();

    // The single driver device; it allows one open handle at a time, and 0 means none.
    struct EzUsb {
        explicit EzUsb(boardsim::Board& board) : bridge(board) {}
        boardsim::SimulatedBridge bridge;
        bool present = false;
        // Also determines the number of the read pipe, see ezUsbRequest.
        uint32_t pipes = 4;
        bool freePipe = true;
        intptr_t handle = 0;
    };
    struct Device {
        Device(std::string serialNumber, boardsim::Board& board)
            : serial(std::move(serialNumber)), bridge(board) {}
        std::wstring path() const;

        std::string serial;
        boardsim::SimulatedBridge bridge;
        // 3 when ready, 2 while waiting for firmware; part of the path.
        uint16_t product = 3;
        bool present = true;
        int scansUntilReady = -1;     // while re-enumerating after the download
        // Copied to scansUntilReady when the download ends; -1 means the device never
        // re-enumerates.
        int loadingScans = 0;
        // CPU reset releases seen while unconfigured; the second ends the download.
        int resetReleases = 0;
        std::string controls;
    };

    Device* deviceOf(intptr_t handle);
    Device& deviceNamed(const std::string& serial);
    void enumerationTick();
    std::string ezUsbCommand(const boardsim::ControlInterpreter::Words& words);
    std::string usbCommand(const boardsim::ControlInterpreter::Words& words);
    static std::string bridgeCommand(boardsim::SimulatedBridge& bridge, const std::string& what,
                                     const boardsim::ControlInterpreter::Words& arguments);

    // Declared first because the interpreter and the bridges are constructed on it and must be
    // destroyed before it.
    boardsim::Board m_board;
    boardsim::ControlInterpreter m_control;
    EzUsb m_ezUsb;
    // A list keeps element addresses stable, which the pointers in m_handles rely on when devices
    // are added.
    std::list<Device> m_devices;
    std::map<intptr_t, Device*> m_handles;
    // Shared by both kinds of device, so their handle values never coincide.
    intptr_t m_nextHandle = 1;
};
