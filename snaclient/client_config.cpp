// The client's own configuration file: one [LU n] section per LU.
#include "snaclient/client.h"

#include "platform/paths.h"
#include "platform/private_profile.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace snaclient {

namespace {

// Turns the LU sections of an ini file into LuConfig entries, and those entries into the binary
// record handed to the emulator. LoadLuConfig keeps the file's order and BuildConfigRecord keeps
// it within each table, so the two tables list LUs as the user wrote them. Both work only on their
// arguments and share no state.
const char kFileName[] = "snaclient.ini";

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void PutEntry(std::uint8_t* entry, const LuConfig& lu)
{
    // The name gets at most 8 bytes, so at least one NUL always stands before the type at offset
    // 9. The type is copied bytewise because entries are 15 bytes apart and may be unaligned.
    std::size_t n = std::min<std::size_t>(lu.name.size(), FMI_CR_ENTRY_TYPE - 1);
    std::memcpy(entry, lu.name.data(), n); // the rest of the name field stays NUL
    std::uint16_t type = lu.bPrinter ? FMI_LU_PRINTER : FMI_LU_DISPLAY;
    std::memcpy(entry + FMI_CR_ENTRY_TYPE, &type, sizeof type);
}

} // namespace

std::string DefaultConfigFile()
{
    std::string user = UserConfigDir() + kFileName;
    return Exists(user) ? user : MachineConfigDir() + kFileName;
}

std::vector<LuConfig> LoadLuConfig(const std::string& file)
{
    std::vector<LuConfig> lus;
    for (const auto& section : GetPrivateProfileSectionNames(file)) {
        // The blank is part of the match: "LU 1" and "lu 2" are taken, "LUX" is not.
        if (strncasecmp(section.c_str(), "LU ", 3) != 0)
            continue;
        LuConfig lu;
        lu.name = GetPrivateProfileString(section, "Name", "", file).substr(0, 8);
        if (lu.name.empty())
            continue;
        lu.bPrinter = strcasecmp(GetPrivateProfileString(section, "Type", "display", file).c_str(), "printer") == 0;
        lu.bTestLink = strcasecmp(GetPrivateProfileString(section, "Link", "tn3270e", file).c_str(), "test") == 0;
        lu.model = GetPrivateProfileString(section, "Model", "2", file);
        lu.host = GetPrivateProfileString(section, "Host", "", file);
        int port = GetPrivateProfileInt(section, "Port", 23, file);
        // Anything outside 1 to 65535 falls back to 23, so 70000 is not cut down to a wrong 16-bit
        // port.
        lu.port = std::uint16_t(port > 0 && port < 65536 ? port : 23);
        lu.deviceName = GetPrivateProfileString(section, "DeviceName", "", file).substr(0, 8);
        lus.push_back(std::move(lu));
    }
    return lus;
}

std::vector<std::uint8_t> BuildConfigRecord(const std::vector<LuConfig>& lus)
{
    std::vector<const LuConfig*> displays, printers;
    for (const auto& lu : lus) {
        auto& list = lu.bPrinter ? printers : displays;
        // LUs beyond a table's limit are left out. Ten display entries end at 70 + 10 * 15 = 220,
        // below the printer count at 224.
        if (list.size() < (lu.bPrinter ? FMI_CR_MAX_PRINTERS : FMI_CR_MAX_DISPLAYS))
            list.push_back(&lu);
    }
    const std::size_t head = sizeof(void*);
    // Zero-filled, so unused display entries, name padding and the leading pointer slot stay zero.
    // Two printers with 8-byte pointers give 8 + 226 + 30 = 264 bytes.
    std::vector<std::uint8_t> record(head + FMI_CR_PRINTER_TABLE + FMI_CR_ENTRY_SIZE * printers.size());
    std::uint8_t* data = record.data() + head;
    std::uint16_t count = std::uint16_t(displays.size());
    std::memcpy(data + FMI_CR_DISPLAY_COUNT, &count, sizeof count);
    for (std::size_t i = 0; i < displays.size(); ++i)
        PutEntry(data + FMI_CR_DISPLAY_TABLE + FMI_CR_ENTRY_SIZE * i, *displays[i]);
    count = std::uint16_t(printers.size());
    std::memcpy(data + FMI_CR_PRINTER_COUNT, &count, sizeof count);
    for (std::size_t i = 0; i < printers.size(); ++i)
        PutEntry(data + FMI_CR_PRINTER_TABLE + FMI_CR_ENTRY_SIZE * i, *printers[i]);
    return record;
}

} // namespace snaclient
