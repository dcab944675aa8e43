// Socket and name-lookup errors as the Windows Sockets error numbers the session's
// messages are keyed by, and the message box that reports them.
#pragma once

// The Winsock number of an errno value of the socket calls (10000 + its Winsock code).
int WinsockErrorFromErrno(int err);
// The Winsock number of a getaddrinfo result (EAI_*); EAI_SYSTEM goes through errno `err`.
int WinsockErrorFromLookup(int gaiCode, int err);
// The message id for a Winsock number: 10206 for a number without its own message.
unsigned WinsockMessageId(int winsockError);
// The stop box with the message of `winsockError`.
void ShowWinsockError(int winsockError);
// The name of a closesocket error, for the log.
const char* CloseErrorName(int winsockError);
