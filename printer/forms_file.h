// The printer forms file "forms.ini" in the user folder: the page format a job starts with.
#pragma once

#include "printer/scs_format.h"

#include <string>

// forms.ini in the user folder.
std::string FormsFilePath();

// Fills the page format from the forms file, writing the default file first when there is
// none; the defaults of SetDefaultFormat when the file can be neither read nor written.
// Values are clamped to what the decoder can print. Then ResetPrintPosition.
void LoadForm(ScsFormat& f, const std::string& path = FormsFilePath());
