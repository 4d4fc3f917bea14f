/*
 * Keeps one callback with its context for output and one for errors, and passes lines to them.
 */
#include "kvp/Loggers.h"

namespace kvp {

void Loggers::setStdOut(KVP_LoggerFunction logger, intptr_t context)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_out = {logger, context};
}

void Loggers::setStdErr(KVP_LoggerFunction logger, intptr_t context)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_err = {logger, context};
}

void Loggers::out(const std::string& line) const
{
    // The pair is copied under the lock and called after its release, so a callback may itself set
    // a logger without deadlocking.
    Pair pair;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        pair = m_out;
    }
    write(pair, line);
}

void Loggers::err(const std::string& line) const
{
    Pair pair;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        pair = m_err;
    }
    write(pair, line);
}

void Loggers::write(const Pair& pair, const std::string& line)
{
    if (pair.logger != nullptr)
        pair.logger(pair.context, line.c_str());
}

} // namespace kvp
