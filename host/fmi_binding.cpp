/*
 * Loads the client's text library and the bridge, resolves their functions, and reads the
 * configuration record from which the LU counts come. Load runs these steps in order and remembers
 * the outcome, so a finished binding is not repeated. The bound flag and the LU counts are
 * mirrored in Wnd, and FreeRecord resets the counts on both sides together. The record stays in
 * memory because GetLUEntry reads entries straight from it, through the range check in LuData.
 */
#include "host/fmi_binding.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/session_messages.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace {

// An empty folder yields the bare name, which OpenLibrary then refuses as a relative path.
std::string InFolder(const std::string& dir, const char* name)
{
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// Loads by absolute path only; dlerror() is logged on failure.
void* OpenLibrary(const std::string& path)
{
    if (path.empty() || path.front() != '/') {
        SessionLog("Not loading a library by a relative path: " + path);
        return nullptr;
    }
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* error = ::dlerror();
        SessionLog(std::string("dlopen failed: ") + (error ? error : path));
    }
    return h;
}

// Writes out even when the symbol is missing, which is why BindEntries fills a local structure
// first.
template <class Fn>
bool Bind(void* library, const char* name, Fn& out)
{
    out = reinterpret_cast<Fn>(::dlsym(library, name));
    if (!out)
        SessionLog(std::string("Entry point missing from ") + kFmiBridgeLibrary + ": " + name);
    return out != nullptr;
}

// Copies the bytes because a field in the record need not be aligned for a 16-bit read; the value
// is taken in the machine's own byte order.
std::uint16_t Get16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

CFmiBinding::~CFmiBinding()
{
    Unload();
    if (m_hTextLibrary)
        ::dlclose(m_hTextLibrary);
}

// Fails only when the library cannot be opened. If it opens but lacks the function, it is closed
// again and the result is still true; LogReturnCode then does nothing.
bool CFmiBinding::LoadTextLibrary(const std::string& programDir)
{
    if (!m_hTextLibrary)
        m_hTextLibrary = OpenLibrary(InFolder(programDir, kFmiTextLibrary));
    if (!m_hTextLibrary)
        return false;
    m_pText = reinterpret_cast<FmiGetReturnCodeFn>(::dlsym(m_hTextLibrary, "GetFmiReturnCode"));
    if (!m_pText) {
        ::dlclose(m_hTextLibrary);
        m_hTextLibrary = nullptr;
    }
    return true;
}

bool CFmiBinding::BindEntries()
{
    FmiEntryPoints e;
    // The chain stops at the first missing entry, so one attempt logs at most one name. m_Entries
    // is assigned only from a complete set.
    bool all = Bind(m_hBridge, "_THUNK_sbpuinit", e.sbpuinit) && Bind(m_hBridge, "_THUNK_sbputerm", e.sbputerm) &&
               Bind(m_hBridge, "_THUNK_sbpibegt", e.sbpibegt) && Bind(m_hBridge, "_THUNK_sbpiberl", e.sbpiberl) &&
               Bind(m_hBridge, "_THUNK_sbpurcvx", e.sbpurcvx) && Bind(m_hBridge, "_THUNK_sbpusend", e.sbpusend) &&
               Bind(m_hBridge, "_THUNK_sepdrout", e.sepdrout) && Bind(m_hBridge, "_THUNK_sepdburl", e.sepdburl) &&
               Bind(m_hBridge, "_THUNK_sepdbubl", e.sepdbubl) && Bind(m_hBridge, "_THUNK_sepdcrec", e.sepdcrec);
    if (all)
        m_Entries = e;
    return all;
}

bool CFmiBinding::Load(const std::string& programDir)
{
    if (m_bBindingDone)
        return m_bBound;
    m_bBound = false;
    Wnd.bFmiBound = 0;
    // A missing text library stops only the attempt that reports it. m_bBindingDone is still
    // false, so the next call gets here again, finds the report already made and goes on to the
    // bridge without message texts.
    if (!LoadTextLibrary(programDir) && !m_bMissingReported) {
        m_bMissingReported = true;
        Wnd.bSnaUnavailable = 1;
        ErrorBox2(10929, 10945);
        return false;
    }
    m_hBridge = OpenLibrary(InFolder(programDir, kFmiBridgeLibrary));
    if (!m_hBridge && !m_bMissingReported) {
        m_bMissingReported = true;
        Wnd.bSnaUnavailable = 1;
        ErrorBox2(10929, 10934);
        return false;
    }
    if (m_hBridge) {
        if (BindEntries()) {
            m_bBound = true;
            Wnd.bFmiBound = 1;
            // Has to follow the setting of m_bBound, which LoadConfiguration tests. Its result is
            // not used: a refused record leaves the bridge bound, with no LUs.
            LoadConfiguration();
        } else {
            ::dlclose(m_hBridge);
            m_hBridge = nullptr;
        }
    }
    // Reached after a successful binding, after a missing entry point, or when the bridge is
    // absent and a missing library was reported before. Later calls then return the stored result.
    m_bBindingDone = true;
    return m_bBound;
}

void CFmiBinding::FreeRecord()
{
    m_Record.clear();
    m_Record.shrink_to_fit();
    m_nLuData = 0;
    m_nDisplays = m_nPrinters = 0;
    Wnd.nDisplayLUCount = Wnd.nPrinterLUCount = 0;
}

bool CFmiBinding::RefuseRecord(std::uint32_t rc)
{
    FreeRecord();
    ShowFmiError(10122, rc);
    return false;
}

// Reads the record in two calls: the first, with no buffer, must answer FMI_CR_SIZE_RETURNED and
// give the size, and the second fills the buffer. Any failure leaves the old record freed and the
// counts at zero.
bool CFmiBinding::LoadConfiguration()
{
    FreeRecord();
    if (!m_bBound)
        return false;
    std::uint32_t size = 0;
    std::int32_t rc = m_Entries.sepdcrec(nullptr, 0, &size);
    if (rc != FMI_CR_SIZE_RETURNED)
        return RefuseRecord(std::uint32_t(rc));
    // Only the low 16 bits of the size count, so the record is at most 65535 bytes.
    m_Record.assign(size & 0xFFFF, 0);
    std::uint32_t length = 0;
    rc = m_Entries.sepdcrec(m_Record.data(), std::uint32_t(m_Record.size()), &length);
    if ((rc & 0xFFFF) != 0)
        return RefuseRecord(std::uint32_t(rc));
    // The record begins with a pointer to the LU data inside the same buffer. A record too short
    // to hold it leaves this null and is refused below.
    const std::uint8_t* luData = nullptr;
    if (m_Record.size() >= sizeof luData)
        std::memcpy(&luData, m_Record.data(), sizeof luData);
    // the LU data must lie inside the record
    const std::uint8_t* begin = m_Record.data();
    if (!luData || luData < begin + sizeof luData || luData >= begin + m_Record.size()) {
        FreeRecord();
        ErrorBox(10142);
        return false;
    }
    m_nLuData = std::size_t(luData - begin);
    const std::uint8_t* count = LuData(FMI_CR_DISPLAY_COUNT, 2);
    std::size_t displays = count ? Get16(count) : 0;
    count = LuData(FMI_CR_PRINTER_COUNT, 2);
    std::size_t printers = count ? Get16(count) : 0;
    // entries that do not lie wholly in their table and the record are not counted
    const std::size_t luSize = m_Record.size() - m_nLuData;
    // Counts whole entries between a table's start and its end; room for two and a half gives 2.
    // The comparison comes first because the unsigned subtraction would wrap.
    auto fit = [&](std::size_t table, std::size_t end) {
        return end > table ? (end - table) / FMI_CR_ENTRY_SIZE : 0;
    };
    // The display table ends where the printer count begins, or earlier if the record is shorter.
    displays = std::min(displays, fit(FMI_CR_DISPLAY_TABLE, std::min<std::size_t>(FMI_CR_PRINTER_COUNT, luSize)));
    printers = std::min(printers, fit(FMI_CR_PRINTER_TABLE, luSize));
    // A record without a usable display LU is refused even when it lists printers.
    if (displays == 0) {
        FreeRecord();
        ErrorBox2(10122, 10101);
        return false;
    }
    m_nDisplays = std::uint16_t(displays);
    m_nPrinters = std::uint16_t(printers);
    Wnd.nDisplayLUCount = std::int16_t(m_nDisplays);
    Wnd.nPrinterLUCount = std::int16_t(m_nPrinters);
    return true;
}

// Offsets count from the LU data, not from the start of the record. Null means the range runs past
// the end; callers take that as a count of zero or as no entry.
const std::uint8_t* CFmiBinding::LuData(std::size_t offset, std::size_t length) const
{
    if (m_Record.empty() || m_nLuData + offset + length > m_Record.size())
        return nullptr;
    return m_Record.data() + m_nLuData + offset;
}

// With 3 displays and 2 printers, index 2 is the last display, 3 the first printer and 5 is out of
// range. An entry of the wrong kind also gives nullopt, so nullopt does not mark the end of the
// list.
std::optional<FmiLuEntry> CFmiBinding::GetLUEntry(int index, bool printerSession) const
{
    if (index < 0 || index >= m_nDisplays + m_nPrinters)
        return std::nullopt;
    std::size_t offset = index < m_nDisplays ? FMI_CR_DISPLAY_TABLE + FMI_CR_ENTRY_SIZE * std::size_t(index)
                                             : FMI_CR_PRINTER_TABLE + FMI_CR_ENTRY_SIZE * std::size_t(index - m_nDisplays);
    const std::uint8_t* entry = LuData(offset, FMI_CR_ENTRY_SIZE);
    if (!entry)
        return std::nullopt;
    FmiLuEntry lu;
    lu.type = Get16(entry + FMI_CR_ENTRY_TYPE);
    if ((lu.type == FMI_LU_PRINTER) != printerSession)
        return std::nullopt;
    const char* name = reinterpret_cast<const char*>(entry);
    // Stops before the type field, so a name without a terminator does not run into it.
    lu.name.assign(name, strnlen(name, FMI_CR_ENTRY_TYPE - 1));
    return lu;
}

void CFmiBinding::LogReturnCode(std::uint32_t primary, std::uint32_t secondary) const
{
    if (!m_pText)
        return;
    char text[256] = {};
    m_pText(primary, secondary, sizeof text, text);
    text[sizeof text - 1] = '\0';
    SessionLog(text);
}

// m_bBindingDone keeps its value, so after a finished binding a later Load returns false rather
// than binding again.
void CFmiBinding::Unload()
{
    FreeRecord();
    m_Entries = FmiEntryPoints();
    m_bBound = false;
    Wnd.bFmiBound = 0;
    if (m_hBridge)
        ::dlclose(m_hBridge);
    m_hBridge = nullptr;
}

CFmiBinding& FmiBinding()
{
    static CFmiBinding* binding = new CFmiBinding; // the bridge is unloaded by ExitInstance
    return *binding;
}

bool LoadFmiInterface()
{
    // the record's reset may have cleared the flag of a binding that has run to its end
    Wnd.bFmiBound = FmiBinding().Load(Wnd.strProgramDir) ? 1 : 0;
    return Wnd.bFmiBound != 0;
}

bool LoadFmiConfiguration() { return FmiBinding().LoadConfiguration(); }

// Session type 2 asks for display entries, any other value for printer entries.
std::optional<FmiLuEntry> GetLUEntry(int index) { return FmiBinding().GetLUEntry(index, Wnd.nSessionType != 2); }

// The high half is ignored: 0x00010006 is looked up as 6 and gives 10106, as 598 does. Codes not
// listed, 0 among them, give 10125.
unsigned FmiErrorMessage(std::uint32_t rc)
{
    switch (rc & 0xFFFF) {
    case 1: return 10102;
    case 2: return 10103;
    case 3: return 10104;
    case 4: return 10114;
    case 5: return 10105;
    case 6: case 598: return 10106;
    case 7: case 618: return 10107;
    case 8: case 625: return 10108;
    case 9: case 953: return 10109;
    case 14: return 10123;
    case 15: return 10124;
    case 555: return 10115;
    case 562: return 10116;
    case 563: return 10117;
    case 567: return 10118;
    case 582: return 10119;
    case 596: return 10120;
    case 616: return 10121;
    default: return 10125;
    }
}

void ShowFmiError(unsigned context, std::uint32_t rc) { ErrorBox2(context, FmiErrorMessage(rc)); }

void LogFmiReturnCode(std::uint32_t primary, std::uint32_t secondary)
{
    FmiBinding().LogReturnCode(primary, secondary);
}

void UnloadFmiInterface() { FmiBinding().Unload(); }
