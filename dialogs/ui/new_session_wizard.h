// The new-session wizard: display or printer, SNA or TN3270, the settings of that
// transport, auto connect and exit on disconnect, a summary, then Save As. It builds the
// new configuration in a record of its own and writes the new file from it: the running
// session's configuration, file and title are never touched.
#pragma once

#include <optional>
#include <string>

class QWidget;

// The new file's full path; nothing when the wizard, the summary or Save As was cancelled
// or the file could not be written.
std::optional<std::string> CreateNewSession(QWidget* owner);
