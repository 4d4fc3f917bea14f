// The two logger pairs (callback, context) of a plug-in that logs; they survive finalisation.
#pragma once

#include "kvp/KvpInterface.h"

#include <mutex>
#include <string>

namespace kvp {

class Loggers {
public:
    void setStdOut(KVP_LoggerFunction logger, intptr_t context);
    void setStdErr(KVP_LoggerFunction logger, intptr_t context);

    // Progress lines and failures; nothing happens while the callback is null.
    void out(const std::string& line) const;
    void err(const std::string& line) const;

private:
    struct Pair {
        KVP_LoggerFunction logger = nullptr;
        intptr_t context = 0;
    };
    static void write(const Pair& pair, const std::string& line);

    mutable std::mutex m_lock;
    Pair m_out;
    Pair m_err;
};

} // namespace kvp
