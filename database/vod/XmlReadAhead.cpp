#include "vod/XmlReadAhead.h"

#include "vod/VodError.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vod {

namespace {

enum class EventType : uint8_t { ElementStart, Attribute, StartTagEnd, Text, ElementEnd };

// Names and values are offsets into the chunk's text, which may grow while the chunk fills.
struct Event {
    EventType type;
    uint32_t name = 0;
    uint32_t nameLength = 0;
    uint32_t value = 0;
    uint32_t valueLength = 0;
};

struct Chunk {
    std::vector<Event> events;
    std::wstring text;
};

// A chunk of this many events or texts fills about a fifth of a megabyte; a file's queue holds
// up to 50 MB, so that the files ahead are read when their turn comes: the handler's side is
// faster than one reader. Each side waits seldom and then for many chunks at once: a
// thread woken for every chunk costs more than the chunk's own work on a busy machine.
constexpr size_t kChunkText = 64 * 1024;
constexpr size_t kChunkEvents = 4096;
constexpr size_t kQueueDepth = 256;
constexpr size_t kWakeHandlerAt = 8;             // chunks queued
constexpr size_t kWakeReaderAt = kQueueDepth / 2;  // chunks left

// Thrown on the reading thread when the handler's side has stopped.
struct ReadingCancelled {};

using ChunkPtr = std::unique_ptr<Chunk>;

// The empty chunks of every file's reading: memory once touched is used again.
class ChunkPool {
public:
    ChunkPtr take()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_chunks.empty()) {
                ChunkPtr chunk = std::move(m_chunks.back());
                m_chunks.pop_back();
                return chunk;
            }
        }
        auto chunk = std::make_unique<Chunk>();
        chunk->events.reserve(kChunkEvents);
        chunk->text.reserve(kChunkText + 256);
        return chunk;
    }

    void give(ChunkPtr chunk)
    {
        chunk->events.clear();
        chunk->text.clear();
        std::lock_guard<std::mutex> lock(m_lock);
        m_chunks.push_back(std::move(chunk));
    }

private:
    std::mutex m_lock;
    std::vector<ChunkPtr> m_chunks;
};

// Full chunks from the reading thread to the handler's.
class ChunkQueue {
public:
    explicit ChunkQueue(ChunkPool& pool) : m_pool(pool) {}

    ChunkPtr emptyChunk() { return m_pool.take(); }

    // Waits while the queue is full; throws ReadingCancelled once the handler's side stopped.
    void push(ChunkPtr chunk)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_full.size() >= kQueueDepth)
            m_room.wait(lock, [&] { return m_cancelled || m_full.size() <= kWakeReaderAt; });
        if (m_cancelled)
            throw ReadingCancelled();
        m_full.push_back(std::move(chunk));
        const bool wake = m_full.size() == kWakeHandlerAt;
        lock.unlock();
        if (wake)
            m_filled.notify_one();
    }

    // The reading ended, with `failure` when it failed; nothing is pushed after this.
    void finish(std::exception_ptr failure)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_finished = true;
            m_failure = std::move(failure);
        }
        m_filled.notify_one();
    }

    // The next chunk, or null once the reading has ended and every chunk has been taken.
    ChunkPtr pop()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_full.empty())
            m_filled.wait(lock, [&] { return m_finished || m_full.size() >= kWakeHandlerAt; });
        if (m_full.empty())
            return nullptr;
        ChunkPtr chunk = std::move(m_full.front());
        m_full.pop_front();
        const bool wake = m_full.size() == kWakeReaderAt;
        lock.unlock();
        if (wake)
            m_room.notify_one();
        return chunk;
    }

    void recycle(ChunkPtr chunk) { m_pool.give(std::move(chunk)); }

    // After the end: how the reading failed, or null.
    std::exception_ptr failure()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_failure;
    }

    void cancel()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_cancelled = true;
        }
        m_room.notify_one();
    }

private:
    ChunkPool& m_pool;
    std::mutex m_lock;
    std::condition_variable m_filled;
    std::condition_variable m_room;
    std::deque<ChunkPtr> m_full;
    bool m_cancelled = false;
    bool m_finished = false;
    std::exception_ptr m_failure;
};

// The reading thread's handler: records every call into the chunk being filled.
class EventRecorder : public XmlEventHandler {
public:
    explicit EventRecorder(ChunkQueue& queue) : m_queue(queue), m_chunk(queue.emptyChunk()) {}

    void onElementStart(std::wstring_view name) override { add(EventType::ElementStart, name, {}); }
    void onAttribute(std::wstring_view name, std::wstring_view value) override
    {
        add(EventType::Attribute, name, value);
    }
    void onStartTagEnd() override { add(EventType::StartTagEnd, {}, {}); }
    void onText(std::wstring_view value) override { add(EventType::Text, {}, value); }
    void onElementEnd() override { add(EventType::ElementEnd, {}, {}); }

    // Hands over what is recorded so far.
    void flush()
    {
        ChunkPtr next = m_queue.emptyChunk();
        m_queue.push(std::exchange(m_chunk, std::move(next)));
    }

private:
    void add(EventType type, std::wstring_view name, std::wstring_view value)
    {
        Event event{type};
        event.name = append(name);
        event.nameLength = static_cast<uint32_t>(name.size());
        event.value = append(value);
        event.valueLength = static_cast<uint32_t>(value.size());
        m_chunk->events.push_back(event);
        if (m_chunk->events.size() >= kChunkEvents || m_chunk->text.size() >= kChunkText)
            flush();
    }

    uint32_t append(std::wstring_view text)
    {
        const size_t at = m_chunk->text.size();
        if (at + text.size() > UINT32_MAX)
            throw Error("a text too long to read");
        m_chunk->text.append(text);
        return static_cast<uint32_t>(at);
    }

    ChunkQueue& m_queue;
    ChunkPtr m_chunk;
};

// The reading thread: every call recorded and queued, what ended the reading after them.
void readInto(const std::string& path, ChunkQueue& queue)
{
    std::exception_ptr failure;
    try {
        EventRecorder recorder(queue);
        try {
            read_xml_file(path, recorder);
        } catch (const ReadingCancelled&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        recorder.flush();
    } catch (const ReadingCancelled&) {
        return;
    } catch (...) {
        failure = std::current_exception();  // the calls recorded last are lost with it
    }
    queue.finish(failure);
}

void deliver(const Event& event, const wchar_t* text, XmlEventHandler& handler)
{
    const std::wstring_view name(text + event.name, event.nameLength);
    const std::wstring_view value(text + event.value, event.valueLength);
    switch (event.type) {
    case EventType::ElementStart:
        handler.onElementStart(name);
        break;
    case EventType::Attribute:
        handler.onAttribute(name, value);
        break;
    case EventType::StartTagEnd:
        handler.onStartTagEnd();
        break;
    case EventType::Text:
        handler.onText(value);
        break;
    case EventType::ElementEnd:
        handler.onElementEnd();
        break;
    }
}

// Passes the calls on and throws `message` at the call numbered `failAt`.
class FailingHandler : public XmlEventHandler {
public:
    FailingHandler(size_t failAt, const std::string& message) : m_failAt(failAt), m_message(message) {}

    void onElementStart(std::wstring_view) override { count(); }
    void onAttribute(std::wstring_view, std::wstring_view) override { count(); }
    void onStartTagEnd() override { count(); }
    void onText(std::wstring_view) override { count(); }
    void onElementEnd() override { count(); }

private:
    void count()
    {
        if (m_calls++ == m_failAt)
            throw Error(m_message);
    }

    size_t m_failAt;
    const std::string& m_message;
    size_t m_calls = 0;
};

// The handler failed at the call numbered `failAt`. The reading thread did not note where each
// call stood, which would cost it on every node: the file is read again up to that call, so that
// the reader names the place as when the handler fails while it reads.
[[noreturn]] void failAtPlace(const std::string& path, size_t failAt, const std::string& message)
{
    FailingHandler failing(failAt, message);
    read_xml_file(path, failing);
    throw Error(path + ": " + message);  // the file changed meanwhile
}

} // namespace

class XmlReadAhead::Pool : public ChunkPool {};

// One file read on a thread of its own; stopped and waited for however the handler's side ends.
class XmlReadAhead::FileReading {
public:
    FileReading(const std::string& path, ChunkPool& pool)
        : m_queue(pool), m_thread([&path, this] { readInto(path, m_queue); })
    {
    }
    ~FileReading()
    {
        m_queue.cancel();
        m_thread.join();
    }
    FileReading(const FileReading&) = delete;
    FileReading& operator=(const FileReading&) = delete;

    ChunkQueue& queue() { return m_queue; }

private:
    ChunkQueue m_queue;
    std::thread m_thread;
};

XmlReadAhead::XmlReadAhead(std::vector<std::string> paths, unsigned filesAhead)
    : m_paths(std::move(paths)),
      m_pool(std::make_unique<Pool>()),
      m_readings(m_paths.size()),
      m_filesAhead(std::max(filesAhead, 1u))
{
}

XmlReadAhead::~XmlReadAhead() = default;

unsigned XmlReadAhead::usualFilesAhead()
{
    return std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
}

void XmlReadAhead::start(size_t from, size_t end)
{
    for (size_t i = from; i < std::min(end, m_paths.size()); ++i) {
        if (m_readings[i])
            continue;
        try {
            m_readings[i] = std::make_unique<FileReading>(m_paths[i], *m_pool);
        } catch (const std::system_error&) {
            return;  // no thread to be had: the file is read when its turn comes
        }
    }
}

void XmlReadAhead::read(size_t index, XmlEventHandler& handler)
{
    // Files skipped over are not read.
    for (size_t i = 0; i < index && i < m_readings.size(); ++i)
        m_readings[i].reset();
    start(index, index + m_filesAhead + 1);
    std::unique_ptr<FileReading> reading = std::move(m_readings.at(index));
    const std::string& path = m_paths[index];
    if (!reading) {
        read_xml_file(path, handler);
        return;
    }
    ChunkQueue& queue = reading->queue();
    size_t delivered = 0;
    while (ChunkPtr chunk = queue.pop()) {
        try {
            for (const Event& event : chunk->events) {
                deliver(event, chunk->text.data(), handler);
                ++delivered;
            }
        } catch (const Error& error) {
            reading.reset();
            failAtPlace(path, delivered, error.what());
        }
        queue.recycle(std::move(chunk));
    }
    if (const std::exception_ptr failure = queue.failure())
        std::rethrow_exception(failure);
}

void read_xml_file_ahead(const std::string& path, XmlEventHandler& handler)
{
    XmlReadAhead({path}, 1).read(0, handler);
}

} // namespace vod
