// What the file-transfer dialogs decide, without widgets: control ids, the field-size
// entry, the controls each host system enables, what the dialogs store into the settings
// block, the direction policies, the progress bar, the abort button and the context help.
#pragma once

#include "automation/file_transfer_block.h"
#include "automation/transfer_engine.h"

#include <cstdint>
#include <string>

enum TransferControlId : int {
    // The transfer dialog.
    IDC_FT_CMS = 5100, IDC_FT_TSO = 5101, IDC_FT_CICS = 5102,
    IDC_FT_SEND = 1463, IDC_FT_RECEIVE = 1464, IDC_FT_ASCII = 1479, IDC_FT_CRLF = 1480,
    IDC_FT_HOST_FILE = 1458, IDC_FT_PC_FILE = 1457, IDC_FT_BROWSE = 5099, IDC_FT_OPTIONS = 1465,
    IDC_FT_START = 1466, IDC_FT_START_RECEIVE_HELP = 1559,
    // The options dialog.
    IDC_OPT_CMS = 1460, IDC_OPT_TSO = 1461, IDC_OPT_CICS = 1462,
    IDC_OPT_PROGRAM = 1436, IDC_OPT_ISSUE_CLEAR = 1505, IDC_OPT_TIMEOUT = 1432, IDC_OPT_TIMEOUT_SPIN = 1491,
    IDC_OPT_FIELD_SIZE = 1489, IDC_OPT_FIELD_SIZE_SPIN = 1490, IDC_OPT_BLOCK_SIZE = 1492, IDC_OPT_BLOCK_SIZE_SPIN = 1493,
    IDC_OPT_LRECL = 1494, IDC_OPT_LRECL_SPIN = 1495, IDC_OPT_SPACE = 1483, IDC_OPT_SPACE_SPIN = 1484,
    IDC_OPT_INCREMENT = 1496, IDC_OPT_INCREMENT_SPIN = 1498,
    IDC_OPT_RECFM_DEFAULT = 1485, IDC_OPT_RECFM_F = 1486, IDC_OPT_RECFM_V = 1487, IDC_OPT_RECFM_U = 1488,
    IDC_OPT_TRACKS = 1452, IDC_OPT_CYLINDERS = 1453, IDC_OPT_AVBLOCK = 1451,
    IDC_OPT_LABEL_FIRST = 1499, IDC_OPT_LABEL_LAST = 1503,
    // The progress dialog.
    IDC_PROG_BUTTON = 1468, IDC_PROG_CAPTION = 1469, IDC_PROG_PC_FILE = 1470, IDC_PROG_HOST_FILE = 1471,
    IDC_PROG_CLOSE_WHEN_DONE = 1473, IDC_PROG_BYTES = 1475, IDC_PROG_STATUS = 1481, IDC_PROG_BAR = 1506,
    IDC_PROG_ABORT_HELP = 1560,
};

enum : unsigned { IDS_FT_START_SEND = 61317, IDS_FT_START_RECEIVE = 61318 };
enum : int { kPolicyTransfer = 400, kPolicySendFile = 401, kPolicyReceiveFile = 402 };
constexpr int kProgressRange = 1000;

// The field-size edit in KB: bytes / 1024, except 32512 shown as 32.
int FieldSizeShownKb(std::int32_t bytes);
// An entry in KB as bytes: 32512 at most, 2048 at least (negative entries included).
std::int32_t FieldSizeFromKb(long long entry);
// A decimal entry: its leading digits after blanks and a sign; no digits give 0.
long long LeadingDecimal(const std::string& text);

// Whether an options-dialog control is enabled for host system `monitor` (0 CMS, 1 TSO, 2 CICS).
bool OptionControlEnabled(int control, int monitor);
// The record-format radio after choosing CMS: U becomes F.
int RecordFormatForCms(int recordFormat);

// What the options dialog holds at OK.
struct TransferOptionsEntry {
    int monitor = 1;
    int recordFormat = 0;
    int spaceUnits = 0;
    std::string program;
    std::string timeout, fieldSize, blockSize, recordLength, space, increment;
    bool issueClear = false;
};
// Stores the entry into the block; true when anything changed (the configuration is modified).
bool StoreTransferOptions(const TransferOptionsEntry& entry, FileTransferBlock& block);

// What the transfer dialog holds at its start button.
struct TransferDialogEntry {
    int monitor = 1;
    std::string hostFile, pcFile;
    bool send = false, ascii = false, crlf = false;
};
bool StoreTransferDialog(const TransferDialogEntry& entry, FileTransferBlock& block);

// The directions the policies leave; `Direction` is forced where only one is left.
struct TransferDirections {
    bool sendEnabled = true;
    bool receiveEnabled = true;
};
TransferDirections ApplyDirectionPolicy(bool (*policyDisabled)(int code), FileTransferBlock& block);

unsigned StartButtonTextId(bool send);
// The control whose help the start button shows: 1559 while receiving.
int StartButtonHelpControl(bool send);
// The control whose help the progress button shows: 1560 while it reads "Abort".
int ProgressButtonHelpControl(bool abortShown);

// The bar's position while sending: bytes x 1000 / size, exact; 0 for an empty file.
int ProgressPosition(std::uint64_t bytes, std::uint64_t size);

enum class AbortAction { RequestAbort, EndDialog, Stay };
// The abort button by the transfer's state.
AbortAction AbortActionOf(TransferState state);

// The last status line of a transfer: never a success unless the outcome says so.
std::string FinalStatusLine(const TransferOutcome& outcome);
