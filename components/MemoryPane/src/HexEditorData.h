// The hex editor's model: a window of 65,536 consecutive bytes of the chip's 32-bit address
// space with a state per byte, filled by background reads of the visible range run by run, and
// written back at once or later in blocks (pending bytes). Completions arrive on the transfer
// worker, update the window and invalidate the editor window.
#pragma once

#include "AsyncReadWrite.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace MemoryPane {

class HexEditorData {
public:
    static constexpr uint32_t kWindowSize = 0x10000;
    static constexpr uint32_t kMaxWriteBlock = 100;

    // Cell states (high byte of a cell).
    static constexpr uint16_t kStale = 0x01;
    static constexpr uint16_t kValid = 0x02;
    static constexpr uint16_t kChangedBit = 0x04;
    static constexpr uint16_t kValidChanged = 0x06;
    static constexpr uint16_t kUnreadable = 0x08;

    HexEditorData();
    virtual ~HexEditorData();
    HexEditorData(const HexEditorData&) = delete;
    HexEditorData& operator=(const HexEditorData&) = delete;

    // The caller keeps its reference; the previous worker is stopped and joined.
    void SetAccessor(IKV_MemoryAccessor* accessor);
    IKV_MemoryAccessor* GetAccessor() const;

    // Throws std::invalid_argument for a size above 65,536 or a range passing 0xFFFFFFFF.
    void SetVisibleRange(uint32_t address, uint32_t size);
    void Refresh();

    // Throws std::invalid_argument (a window byte not valid) or std::out_of_range (outside the
    // window) unless the byte is pending or available.
    uint8_t GetByte(uint32_t address) const;
    bool IsByteAvailable(uint32_t address) const;
    bool IsBytePending(uint32_t address) const;
    // Throws std::out_of_range outside the window.
    bool IsByteChanged(uint32_t address) const;
    bool IsByteUnreadable(uint32_t address) const;

    // Immediate mode: returns once the chip has been written, throws std::runtime_error
    // "Failed to write buffer." when it was not (the bytes then stay pending). Deferred mode:
    // stores the bytes as pending.
    void SetByte(uint32_t address, uint8_t value);
    void SetBytes(uint32_t address, const std::vector<uint8_t>& bytes);
    // Deferred mode only: writes the pending bytes in ascending blocks of at most 100.
    void WritePending();
    void DiscardPending();
    void SetWriteImmediately(bool immediately);
    bool IsWriteImmediately() const;

    bool IsBusy() const;
    void Cancel();
    // Every completion from now on invalidates the window's whole client area.
    void SetChangeNotification(HWND window);

    // For tests and the upload dialog: the window's first address.
    uint32_t WindowBase() const;

private:
    struct Request {
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        HexEditorData* owner = nullptr;
        std::vector<uint8_t> bytes;
    };

    static void OnReadFinished(void* user, bool ok, uint32_t address, uint32_t count, const uint8_t* data);
    static void OnWriteFinished(void* user, bool ok, uint32_t address, uint32_t count);

    void RequestRead();
    // Under the lock: a read's bytes into the window's cells, or, without data, its failure.
    void storeAnswer(const uint8_t* data, uint32_t address, uint32_t count);
    void WriteBlock(std::vector<uint8_t> bytes, uint32_t address);
    void NotifyChange(HWND window) const;
    // The cell of an address inside the window, or null.
    uint16_t* cellAt(uint32_t address);
    const uint16_t* cellAt(uint32_t address) const;

    mutable std::mutex m_lock;
    uint32_t m_visibleStart = 0;
    uint32_t m_visibleSize = 0;
    std::vector<uint16_t> m_cells;
    uint32_t m_windowBase = 0;
    bool m_writeImmediately = true;
    std::map<uint32_t, uint8_t> m_pending;
    HWND m_changeWindow = nullptr;
    std::unique_ptr<AsyncReadWrite> m_access;
    std::unique_ptr<Request> m_readRequest;
    bool m_readInProgress = false;
    // Refreshes so far, and their count when the running read began: a read begun before the
    // latest refresh answers for the chip as it was and is not taken into the window.
    uint64_t m_refreshes = 0;
    uint64_t m_readRefreshes = 0;
    bool m_cancelled = false;
    bool m_destroying = false;
};

} // namespace MemoryPane
