#include "ProcessDatabase.h"

#include "LibraryMutex.h"
#include "Repository.h"

#include "cmn/MemoryMappedFile.h"
#include "vod/VodReader.h"
#include "vod/OpeningCheck.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

namespace dbo {

namespace {

class MappedDatabase {
public:
    ~MappedDatabase()
    {
        if (const uint8_t* base = m_base.load())
            vod::release_caches(base);
    }

    const uint8_t* base()
    {
        if (const uint8_t* base = m_base.load(std::memory_order_acquire))
            return base;
        std::lock_guard<std::mutex> guard(m_opening);
        if (!m_base.load(std::memory_order_relaxed))
            open();
        return m_base.load(std::memory_order_relaxed);
    }

    uint64_t digest()
    {
        const uint8_t* mapped = base();
        std::call_once(m_digested, [&] { m_digest = vod::mapping_digest(mapped, m_file.size()); });
        return m_digest;
    }

private:
    void open()
    {
        try {
            // Another process may be regenerating the file: check and map it only between
            // complete writes.
            LibraryMutex::Lock lock;
            recoverInterruptedCompile();
            generateDatabaseIfStale();
            if (!mapSoundFile().empty()) {
                generateDatabase();
                if (const std::string damage = mapSoundFile(); !damage.empty())
                    throw std::runtime_error("the compiled database '" + getDatabaseFilePath() +
                                             "' is damaged: " + damage);
            }
        } catch (const std::exception& failure) {
            throw std::runtime_error(failure.what());
        } catch (...) {
            throw std::runtime_error("Unknown exception while generating database");
        }
        m_base.store(m_file.data(), std::memory_order_release);
    }

    // Maps the file and checks it: the file that the check record names is checked block by
    // block where it is read, any other in full. A damaged file is unmapped: the result says
    // what is wrong.
    std::string mapSoundFile()
    {
        m_file.open(getDatabaseFilePath(), cmn::MemoryMappedFile::ReadOnly, 0);
        std::string damage = vod::find_damage_at_opening(getDatabaseFilePath(), m_file.data(), m_file.size());
        if (!damage.empty())
            m_file.close();
        return damage;
    }

    std::mutex m_opening;
    cmn::MemoryMappedFile m_file;
    std::atomic<const uint8_t*> m_base{nullptr};
    std::once_flag m_digested;
    uint64_t m_digest = 0;
};

MappedDatabase& processDatabase()
{
    static MappedDatabase database;
    return database;
}

} // namespace

const uint8_t* getDatabase()
{
    return processDatabase().base();
}

uint64_t getDatabaseDigest()
{
    return processDatabase().digest();
}

} // namespace dbo
