/*
 * Passes resource lookups to an installed reader function, kept under a mutex.
 */
#include "platform/resource_file.h"

#include <mutex>

namespace {
std::mutex g_lock;
ResourceReader g_reader;
} // namespace

void SetResourceReader(ResourceReader reader)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_reader = std::move(reader);
}

std::optional<std::string> ReadResourceEntry(const std::string& name)
{
    ResourceReader reader;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied so that the call runs outside the lock; a slow reader then holds up nobody.
        reader = g_reader;
    }
    if (!reader)
        return std::nullopt;
    return reader(name);
}
