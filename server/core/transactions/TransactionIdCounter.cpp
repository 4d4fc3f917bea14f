/*
 * Draws increasing ids from one counter, guarded by a mutex.
 */
#include "TransactionIdCounter.h"

#include <mutex>

namespace CKavrel {

long nextTransactionId()
{
    static std::mutex lock;
    static long counter = 0;
    std::lock_guard<std::mutex> guard(lock);
    return ++counter;
}

} // namespace CKavrel
