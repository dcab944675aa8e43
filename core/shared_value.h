// A value that threads read and write without a lock: a relaxed atomic that converts to and
// from its type, and whose copies take its value, so the record holding it stays copyable.
#pragma once

#include <atomic>

template <typename T>
class SharedValue {
public:
    constexpr SharedValue(T value = T{}) noexcept : m_value(value) {}
    SharedValue(const SharedValue& other) noexcept : m_value(other.Get()) {}
    SharedValue& operator=(const SharedValue& other) noexcept
    {
        Set(other.Get());
        return *this;
    }
    SharedValue& operator=(T value) noexcept
    {
        Set(value);
        return *this;
    }
    operator T() const noexcept { return Get(); }

    T Get() const noexcept { return m_value.load(std::memory_order_relaxed); }
    void Set(T value) noexcept { m_value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
    static_assert(std::atomic<T>::is_always_lock_free);
};
