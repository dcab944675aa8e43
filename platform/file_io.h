// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <optional>
#include <string>

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// An existing file that must not be replaced: marked read-only (no write permission for
// anyone, which binds the superuser too) or not writable by this process.
bool IsReadOnlyFile(const std::string& path);

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it over `path`.
// The old file stays intact on any failure; its permission bits carry over to the new one.
// `mode` is used when the file is new. A read-only file is never replaced (false, EACCES).
bool ReplaceFileContents(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// Writes all of `bytes` to the descriptor at its position; false on an error.
bool WriteAllBytes(int fd, const std::string& bytes);

// Opens `name` in `dir` afresh for writing (truncated, mode 0600), never through a symbolic
// link. The folder is created 0700 when missing; a folder of ours that others may enter is
// made 0700 first, and one that is not ours is refused. -1 on failure, with errno set.
int CreatePrivateFile(const std::string& dir, const std::string& name);
