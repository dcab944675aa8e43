// Process-wide locks with the semantics of Windows mutexes: recursive, waited on without
// time-out. The handle is created and closed explicitly, as the session record does.
// Each thread counts the process locks it holds, so that code which must not wait for
// the user (a message box from a worker) can tell whether it would block a lock holder.
#pragma once

#include <mutex>

class ProcessMutex {
public:
    void lock()
    {
        m_mutex.lock();
        ++t_held;
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        ++t_held;
        return true;
    }
    void unlock()
    {
        --t_held;
        m_mutex.unlock();
    }

    // Whether the calling thread holds any process lock.
    static bool AnyHeldByThisThread() { return t_held > 0; }

private:
    std::recursive_mutex m_mutex;
    static inline thread_local int t_held = 0;
};

using MutexHandle = ProcessMutex*;

inline MutexHandle CreateMutexHandle() { return new ProcessMutex; }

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
