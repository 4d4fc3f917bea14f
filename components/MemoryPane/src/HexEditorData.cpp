/*
 * Packs each byte of the window into a 16-bit cell and drives a chain of background reads and
 * blocking writes around it. SetVisibleRange and Refresh leave stale cells and call RequestRead,
 * which starts one read; OnReadFinished stores the answer and calls RequestRead again, until the
 * visible range holds no stale cell or Cancel stops the chain. Writes go through WriteBlock, which
 * waits until OnWriteFinished reports, after which the written cells are read back. m_lock guards
 * the cells, the pending bytes and the flags; it is not recursive and completions take it, so it
 * is released before every call into m_access.
 */
#include "HexEditorData.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace MemoryPane {

namespace {

// Internal mark on a stale cell whose value was valid before a refresh: the read that follows
// compares against it, so bytes that changed on the chip show as changed.
constexpr uint16_t kKnownBit = 0x10;

// State in the high byte, value in the low one: kValidChanged with 0x41 gives 0x0641.
constexpr uint16_t cell(uint16_t state, uint8_t value)
{
    return static_cast<uint16_t>(state << 8 | value);
}
constexpr uint16_t stateOf(uint16_t c) { return static_cast<uint16_t>(c >> 8); }
constexpr uint8_t valueOf(uint16_t c) { return static_cast<uint8_t>(c & 0xFF); }
// Tests one bit, so kValid (0x02) and kValidChanged (0x06) both pass.
constexpr bool isValid(uint16_t c) { return (stateOf(c) & HexEditorData::kValid) != 0; }
constexpr bool isUnreadable(uint16_t c) { return (stateOf(c) & HexEditorData::kUnreadable) != 0; }

constexpr uint64_t kAddressSpaceEnd = 0xFFFFFFFFull;
constexpr std::chrono::seconds kWriteWaitLimit(30);

} // namespace

// With a visible size of 0 nothing is read until SetVisibleRange is called. One read request
// serves for the object's whole life because only one read runs at a time.
HexEditorData::HexEditorData()
    : m_cells(kWindowSize, cell(kStale, 0)),
      m_access(std::make_unique<AsyncReadWrite>(&HexEditorData::OnReadFinished, &HexEditorData::OnWriteFinished)),
      m_readRequest(std::make_unique<Request>())
{
    m_readRequest->owner = this;
}

HexEditorData::~HexEditorData()
{
    {
        // The flag goes up before the join so that a completion arriving meanwhile starts no
        // further read. The guard must be gone by the join, since that completion takes the lock
        // too.
        std::lock_guard<std::mutex> guard(m_lock);
        m_destroying = true;
    }
    // Joins the worker; a running transfer's completion still finds this object whole.
    m_access.reset();
}

void HexEditorData::SetAccessor(IKV_MemoryAccessor* accessor)
{
    m_access->SetAccessor(accessor);
}

IKV_MemoryAccessor* HexEditorData::GetAccessor() const
{
    return m_access->GetAccessor();
}

uint16_t* HexEditorData::cellAt(uint32_t address)
{
    // Callers hold m_lock and drop the pointer with it: SetVisibleRange replaces the cells when
    // the window moves.
    if (address < m_windowBase || uint64_t(address) - m_windowBase >= kWindowSize)
        return nullptr;
    return &m_cells[address - m_windowBase];
}

const uint16_t* HexEditorData::cellAt(uint32_t address) const
{
    return const_cast<HexEditorData*>(this)->cellAt(address);
}

void HexEditorData::SetVisibleRange(uint32_t address, uint32_t size)
{
    // Checked first because the unsigned kWindowSize - size below would wrap for a larger size.
    if (size > kWindowSize)
        throw std::invalid_argument("size argument for the SetVisibleRange is too big.");
    if (uint64_t(address) + size > kAddressSpaceEnd)
        throw std::invalid_argument("adress + size point to beyond end of address space.");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // An unchanged range starts no read and leaves an earlier Cancel in force.
        if (address == m_visibleStart && size == m_visibleSize)
            return;
        const uint64_t windowEnd = uint64_t(m_windowBase) + kWindowSize;
        // The window moves only when the range does not fit in it, and then centres on the range:
        // address 0x20000 with size 0x100 gets 0x7F80 bytes before and after, so the base is
        // 0x18080. Near address 0 the part before shrinks to what exists.
        if (!(address >= m_windowBase && uint64_t(address) + size <= windowEnd)) {
            uint64_t before = std::min<uint64_t>((kWindowSize - size) / 2, address);
            uint64_t after = kWindowSize - before - size;
            // Near the top the part after is cut and the rest goes before: address 0xFFFFFE00 with
            // size 0x100 leaves 0xFF after and 0xFE01 before, base 0xFFFEFFFF.
            if (uint64_t(address) + size + after > kAddressSpaceEnd) {
                after = kAddressSpaceEnd - address - size;
                before = kWindowSize - after - size;
            }
            const uint32_t newBase = static_cast<uint32_t>(address - before);
            std::vector<uint16_t> cells(kWindowSize, cell(kStale, 0));
            // Cells common to the old and new window keep their state and need no new read.
            // Without an overlap, from is not below to and the loop copies nothing.
            const uint64_t from = std::max<uint64_t>(newBase, m_windowBase);
            const uint64_t to = std::min<uint64_t>(uint64_t(newBase) + kWindowSize, windowEnd);
            for (uint64_t a = from; a < to; ++a)
                cells[a - newBase] = m_cells[a - m_windowBase];
            m_cells.swap(cells);
            m_windowBase = newBase;
        }
        m_visibleStart = address;
        m_visibleSize = size;
        m_cancelled = false;
    }
    RequestRead();
}

void HexEditorData::Refresh()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_cancelled = false;
        // Makes the answer of a read already running count as outdated in OnReadFinished.
        ++m_refreshes;
        // A valid 0x0241 becomes 0x1141, stale but with its value kept for comparison. Unreadable
        // cells turn stale as well, so they are tried again.
        for (uint16_t& c : m_cells)
            c = isValid(c) ? cell(kStale | kKnownBit, valueOf(c)) : cell(kStale, 0);
    }
    RequestRead();
}

uint8_t HexEditorData::GetByte(uint32_t address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A pending byte hides the chip's value and is found even when its address lies outside the
    // window.
    if (const auto pending = m_pending.find(address); pending != m_pending.end())
        return pending->second;
    const uint16_t* c = cellAt(address);
    if (!c)
        throw std::out_of_range("GetByte has been called on an invalid address.");
    if (!isValid(*c))
        throw std::invalid_argument("GetByte has been called on an invalid address.");
    return valueOf(*c);
}

bool HexEditorData::IsByteAvailable(uint32_t address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pending.count(address))
        return true;
    const uint16_t* c = cellAt(address);
    return c && isValid(*c);
}

bool HexEditorData::IsBytePending(uint32_t address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pending.count(address) != 0;
}

bool HexEditorData::IsByteChanged(uint32_t address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const uint16_t* c = cellAt(address);
    if (!c)
        throw std::out_of_range("IsByteChanged has been called on an invalid address.");
    // The mark lasts until the next refresh; a read that then finds the same value stores plain
    // kValid.
    return (stateOf(*c) & kChangedBit) != 0;
}

bool HexEditorData::IsByteUnreadable(uint32_t address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const uint16_t* c = cellAt(address);
    return c && isUnreadable(*c);
}

void HexEditorData::SetByte(uint32_t address, uint8_t value)
{
    SetBytes(address, {value});
}

void HexEditorData::SetBytes(uint32_t address, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    // Tests the last byte, so a block may end exactly at 0xFFFFFFFF. The empty case has already
    // returned, which keeps the - 1 from wrapping.
    if (uint64_t(address) + bytes.size() - 1 > kAddressSpaceEnd)
        throw std::invalid_argument("adress + size point to beyond end of address space.");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_writeImmediately) {
            // A later value for the same address replaces the earlier one; the cells stay as read,
            // so DiscardPending brings those values back.
            for (size_t i = 0; i < bytes.size(); ++i)
                m_pending[static_cast<uint32_t>(address + i)] = bytes[i];
            return;
        }
    }
    WriteBlock(bytes, address);
}

void HexEditorData::WritePending()
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_writeImmediately)
        throw std::runtime_error("WritePending called while in immediate write mode.");
    // The map is sorted, so neighbours join into one block: 0x10, 0x11, 0x12 and 0x20 make two
    // writes, and 250 consecutive bytes make three. Bytes leave the map before their write; if it
    // fails, OnWriteFinished puts them back and the exception from WriteBlock ends the loop with
    // the later blocks still pending.
    while (!m_pending.empty() && !m_destroying) {
        std::vector<uint8_t> block;
        block.reserve(kMaxWriteBlock);
        const uint32_t first = m_pending.begin()->first;
        block.push_back(m_pending.begin()->second);
        m_pending.erase(m_pending.begin());
        while (block.size() < kMaxWriteBlock && !m_pending.empty() &&
               uint64_t(m_pending.begin()->first) == uint64_t(first) + block.size()) {
            block.push_back(m_pending.begin()->second);
            m_pending.erase(m_pending.begin());
        }
        // WriteBlock takes the lock itself. The map may change meanwhile, so each round starts
        // again from its first entry.
        guard.unlock();
        WriteBlock(std::move(block), first);
        guard.lock();
    }
}

void HexEditorData::DiscardPending()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.clear();
}

void HexEditorData::SetWriteImmediately(bool immediately)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_writeImmediately = immediately;
}

bool HexEditorData::IsWriteImmediately() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_writeImmediately;
}

bool HexEditorData::IsBusy() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // After Cancel the answer is false at once, even if a read is still ending or bytes are
    // pending.
    if (m_cancelled)
        return false;
    return m_readInProgress || !m_pending.empty();
}

void HexEditorData::Cancel()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set before the transfer is cancelled, so its completion does not start the next run.
        m_cancelled = true;
    }
    m_access->Cancel();
}

void HexEditorData::SetChangeNotification(HWND window)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_changeWindow = window;
}

uint32_t HexEditorData::WindowBase() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_windowBase;
}

void HexEditorData::RequestRead()
{
    uint32_t runStart = 0;
    uint32_t runLength = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A caller that finds a read running can leave: that read's completion looks for stale
        // cells again, in the range visible by then.
        if (m_readInProgress || m_destroying)
            return;
        const uint64_t end = uint64_t(m_visibleStart) + m_visibleSize;
        uint64_t a = m_visibleStart;
        auto toRead = [this](uint64_t at) {
            const uint16_t* c = cellAt(static_cast<uint32_t>(at));
            return c && !isValid(*c) && !isUnreadable(*c);
        };
        // Finds the first run of stale cells. With 0x100 to 0x10F visible and 0x104 to 0x107
        // valid, this call reads 0x100 to 0x103 and the next one 0x108 to 0x10F. Unreadable cells
        // are skipped, or a failing address would be read endlessly.
        while (a < end && !toRead(a))
            ++a;
        if (a >= end)
            return;
        runStart = static_cast<uint32_t>(a);
        while (a < end && toRead(a))
            ++a;
        runLength = static_cast<uint32_t>(a - runStart);
        m_readInProgress = true;
        m_readRefreshes = m_refreshes;
    }
    m_access->Read(runStart, runLength, m_readRequest.get());
}

void HexEditorData::NotifyChange(HWND window) const
{
    // The null test matters: InvalidateRect with a null window invalidates every window on the
    // desktop.
    if (window)
        InvalidateRect(window, nullptr, TRUE);
}

void HexEditorData::OnReadFinished(void* user, bool ok, uint32_t address, uint32_t count, const uint8_t* data)
{
    HexEditorData* self = static_cast<Request*>(user)->owner;
    bool goOn = false;
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(self->m_lock);
        // Cleared before RequestRead below, which would otherwise return at once.
        self->m_readInProgress = false;
        // An answer older than the latest refresh leaves its cells stale: they are read again.
        if (self->m_readRefreshes == self->m_refreshes)
            self->storeAnswer(ok ? data : nullptr, address, count);
        goOn = !self->m_cancelled;
        window = self->m_changeWindow;
    }
    if (goOn)
        self->RequestRead();
    self->NotifyChange(window);
}

void HexEditorData::storeAnswer(const uint8_t* data, uint32_t address, uint32_t count)
{
    for (uint64_t a = address; a < uint64_t(address) + count; ++a) {
        uint16_t* c = cellAt(static_cast<uint32_t>(a));
        // The window may have moved while the read ran; bytes now outside it are dropped.
        if (!c)
            continue;
        if (data) {
            const uint8_t value = data[a - address];
            // Only a byte with an earlier valid value can count as changed: 0x1141 answered with
            // 0x42 becomes 0x0642, while a first read gives plain kValid.
            const bool known = isValid(*c) || (stateOf(*c) & kKnownBit);
            *c = cell(known && valueOf(*c) != value ? kValidChanged : kValid, value);
        } else {
            *c = cell(kUnreadable, valueOf(*c));
        }
    }
}

void HexEditorData::WriteBlock(std::vector<uint8_t> bytes, uint32_t address)
{
    auto request = std::make_unique<Request>();
    request->owner = this;
    request->bytes = std::move(bytes);
    const uint32_t count = static_cast<uint32_t>(request->bytes.size());
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // While the write runs these cells count as unreadable, so RequestRead passes over them.
        for (uint64_t a = address; a < uint64_t(address) + count; ++a)
            if (uint16_t* c = cellAt(static_cast<uint32_t>(a)))
                *c = cell(kUnreadable, valueOf(*c));
    }
    m_access->Write(address, count, request->bytes.data(), request.get());
    std::unique_lock<std::mutex> guard(m_lock);
    // The flag is tested as well as the signal, so a completion that comes before the wait is not
    // missed.
    const auto finished = [&] { return request->finished; };
    // A board that stops answering would hold the caller for the transaction's whole lifespan:
    // after the limit the transfer is cancelled, and its completion (ok false) ends the wait.
    if (!request->done.wait_for(guard, kWriteWaitLimit, finished)) {
        guard.unlock();
        m_access->Cancel();
        guard.lock();
        // This wait has no limit because the completion still uses the request, which is destroyed
        // when this function leaves.
        request->done.wait(guard, finished);
    }
    if (!request->ok)
        throw std::runtime_error("Failed to write buffer.");
}

void HexEditorData::OnWriteFinished(void* user, bool ok, uint32_t address, uint32_t count)
{
    Request* request = static_cast<Request*>(user);
    HexEditorData* self = request->owner;
    bool goOn = false;
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(self->m_lock);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t a = address + i;
            if (ok) {
                // Stale without kKnownBit: the byte is read back from the chip, and the user's own
                // change is not marked as changed.
                if (uint16_t* c = self->cellAt(a))
                    *c = cell(kStale, valueOf(*c));
            } else {
                // emplace keeps an existing entry, so a newer value set during the write wins over
                // the failed one.
                self->m_pending.emplace(a, request->bytes[i]);
            }
        }
        request->ok = ok;
        request->finished = true;
        // Signalled under the lock: once it is released, WriteBlock may return and destroy the
        // request, so nothing after this block touches it.
        request->done.notify_all();
        goOn = !self->m_cancelled;
        window = self->m_changeWindow;
    }
    if (goOn)
        self->RequestRead();
    self->NotifyChange(window);
}

} // namespace MemoryPane
