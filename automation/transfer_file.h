// The PC files of a transfer. An upload reads its source read-only. A download writes a
// private temporary file beside the target and renames it over the target only when the
// host sent the file whole; until then, and on any failure, the user's file stays as it was.
#pragma once

#include "automation/transfer_engine.h"

#include <memory>
#include <string>

// Nothing when the source cannot be opened (errno set).
std::unique_ptr<ITransferFile> OpenUploadFile(const std::string& path);
// With `append`, the target's present bytes come first. Nothing when the temporary file
// cannot be made or the target is read-only (errno set).
std::unique_ptr<ITransferFile> OpenDownloadFile(const std::string& path, bool append);
