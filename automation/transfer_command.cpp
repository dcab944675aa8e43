/*
 * Joins the host program's name, PUT or GET, the host file name and the options into one command
 * line. The inputs are checked for control characters first, so a refusal yields nothing rather
 * than part of a line. Options taken from the block are built as fragments with a leading blank,
 * and the host system decides which apply and how they are enclosed.
 */
#include "automation/transfer_command.h"

#include <algorithm>

namespace {

enum : std::int32_t { MONITOR_CMS = 0, MONITOR_TSO = 1, MONITOR_CICS = 2 };

std::string Number(const char* name, std::int32_t value)
{
    return " " + std::string(name) + "(" + std::to_string(value) + ")";
}

std::string TsoOptions(const FileTransferBlock& b)
{
    // The record format is the index, so the empty first entry lines up 1 to 3 with F, V and U.
    static const char* const kFormats[] = {"", " RECFM(F)", " RECFM(V)", " RECFM(U)"};
    static const char* const kUnits[] = {" TRACKS", " CYLINDERS", " AVBLOCK"};
    std::string text;
    if (b.RecordFormat >= 1 && b.RecordFormat <= 3)
        text += kFormats[b.RecordFormat];
    if (b.RecordLength != 0)
        text += Number("LRECL", b.RecordLength);
    if (b.BlockSize != 0)
        text += Number("BLKSIZE", b.BlockSize);
    // Increment and unit depend on a primary allocation: 5, 2 and unit 0 give SPACE(5,2) TRACKS,
    // while an allocation of 0 drops all three.
    if (b.SpaceAllocation != 0) {
        text += " SPACE(" + std::to_string(b.SpaceAllocation);
        if (b.SpaceIncrement != 0)
            text += "," + std::to_string(b.SpaceIncrement);
        text += ")";
        if (b.SpaceUnits >= 0 && b.SpaceUnits <= 2)
            text += kUnits[b.SpaceUnits];
    }
    return text;
}

std::string CmsOptions(const FileTransferBlock& b)
{
    std::string text;
    if (b.RecordFormat == 1)
        text += " RECFM(F)";
    else if (b.RecordFormat == 2)
        text += " RECFM(V)";
    return text + Number("LRECL", b.RecordLength);
}

std::string Options(const FileTransferBlock& b, bool send)
{
    std::string text;
    if (b.Ascii)
        text += " ASCII";
    if (b.Crlf)
        text += " CRLF";
    if (send && b.HostAppend)
        text += " APPEND";
    if (send && b.TransactionMonitor == MONITOR_TSO)
        text += TsoOptions(b);
    else if (send && b.TransactionMonitor == MONITOR_CMS)
        text += CmsOptions(b);
    return text;
}

} // namespace

bool HasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::optional<std::string> BuildTransferCommand(const FileTransferBlock& block, bool send,
                                                const std::string* optionsText)
{
    const std::string program = BlockText(block.ProgramName, sizeof block.ProgramName);
    const std::string host = BlockText(block.HostFileName, sizeof block.HostFileName);
    if (HasControlCharacter(program) || HasControlCharacter(host) || (optionsText && HasControlCharacter(*optionsText)))
        return std::nullopt;
    std::string command = program + (send ? " PUT " : " GET ") + host;
    // No blank or parenthesis is added here, so the given text has to bring its own.
    if (optionsText)
        return command + *optionsText;
    const std::string options = Options(block, send);
    if (options.empty())
        return command;
    if (block.TransactionMonitor == MONITOR_TSO)
        return command + options;
    // A CMS receive with both flags set ends in ( ASCII CRLF ); the TSO form above goes without
    // parentheses.
    return command + " (" + options + " )";
}
