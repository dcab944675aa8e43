// The command line: argv tokens after the program path. A switch is a whole token, "/" or
// "-" followed by its name: "Automation" and "Embedding" (exact case), "printer", "hllapi"
// and "configure" (any case), "ud" and "od" (exact case) with the next token as their
// value. Any other token that begins with "/" is an absolute path, never a switch; other
// tokens that begin with "-" are ignored; the rest are file arguments, in order.
#pragma once

#include <string>
#include <vector>

// Keeps the tokens after the program path.
void CaptureCommandLine(const std::vector<std::string>& argv);

// Wnd.bStartedByOle := whether "/Automation" or "/Embedding" was given.
void CheckAutomationSwitch();
// Sets Wnd.bConfigureMode when "/configure" was given; never clears it.
void CheckConfigureSwitch();
// Wnd.bPrinterInstance := whether "/printer" was given; returns it.
bool CheckPrinterSwitch();
bool CheckHllapiSwitch();

// The folder after "/ud" (or "/od") with a final '/', and Wnd.bUserDirGiven (or
// Wnd.bOverrideDirGiven) set; false and the flag cleared when there is none.
bool GetUserDirSwitch(std::string& out);
bool GetOverrideDirSwitch(std::string& out);

// The token after the value switch `name` ("ud" or "od"), found with either prefix.
bool GetSwitchValue(const std::string& name, std::string& out);

// The n-th file argument, counted from 1.
bool GetCommandLineFile(std::string& out, int n);

// Puts `file` in front of the kept tokens, so that it becomes file argument 1.
void PrependCommandLineFile(const std::string& file);
