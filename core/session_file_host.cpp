/*
 * Keeps one borrowed host pointer that is never null: an idle host stands in.
 */
#include "core/session_file_host.h"

namespace {
ISessionFileHost g_idleHost;
ISessionFileHost* g_host = &g_idleHost;
} // namespace

ISessionFileHost& SessionFileHost() { return *g_host; }

void SetSessionFileHost(ISessionFileHost* host) { g_host = host ? host : &g_idleHost; }
