// Process-wide locks with the semantics of Windows mutexes: recursive, waited on without
// time-out. The handle is created and closed explicitly, as the session record does.
#pragma once

#include <mutex>

using MutexHandle = std::recursive_mutex*;

inline MutexHandle CreateMutexHandle() { return new std::recursive_mutex; }

inline void CloseMutexHandle(MutexHandle& h)
{
    delete h;
    h = nullptr;
}

// Holds a mutex handle for a scope; a null handle is not locked.
class MutexLock {
public:
    explicit MutexLock(MutexHandle h) : m_h(h)
    {
        if (m_h)
            m_h->lock();
    }
    ~MutexLock()
    {
        if (m_h)
            m_h->unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    MutexHandle m_h;
};
