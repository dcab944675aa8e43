// The SNA client binding: the FMI bridge and the client's text library loaded at run time
// from the program folder, the ten bridge entry points bound all or nothing, the client's
// configuration record with its display and printer LUs, and the FMI return-code messages.
#pragma once

#include "fmibridge/fmi_bridge.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kFmiTextLibrary[] = "libfmistr.so";
inline constexpr char kFmiBridgeLibrary[] = "libfmibridge.so";

// In binding order.
struct FmiEntryPoints {
    FmiSbpuinitFn sbpuinit = nullptr;
    FmiSbputermFn sbputerm = nullptr;
    FmiSbpibegtFn sbpibegt = nullptr;
    FmiSbpiberlFn sbpiberl = nullptr;
    FmiSbpurcvxFn sbpurcvx = nullptr;
    FmiSbpusendFn sbpusend = nullptr;
    FmiSepdroutFn sepdrout = nullptr;
    FmiSepdburlFn sepdburl = nullptr;
    FmiSepdbublFn sepdbubl = nullptr;
    FmiSepdcrecFn sepdcrec = nullptr;
};

struct FmiLuEntry {
    std::string name; // at most 8 characters
    std::uint16_t type = 0;
};

// One binding's state; the program uses FmiBinding().
class CFmiBinding {
public:
    CFmiBinding() = default;
    ~CFmiBinding();
    CFmiBinding(const CFmiBinding&) = delete;
    CFmiBinding& operator=(const CFmiBinding&) = delete;

    // Binds from `programDir` once; the missing library is reported once, and a reported
    // failure leaves the binding to be tried again. True when bound.
    bool Load(const std::string& programDir);
    // (Re)reads the configuration record and the two LU counts of Wnd.
    bool LoadConfiguration();
    // The entry `index` (displays first, then printers) when it suits `printerSession`.
    std::optional<FmiLuEntry> GetLUEntry(int index, bool printerSession) const;
    void LogReturnCode(std::uint32_t primary, std::uint32_t secondary) const;
    // Frees the record and the bridge; the text library stays loaded.
    void Unload();

    bool Bound() const { return m_bBound; }
    bool HasTextFunction() const { return m_pText != nullptr; }
    const FmiEntryPoints& Entries() const { return m_Entries; }

private:
    bool LoadTextLibrary(const std::string& programDir);
    bool BindEntries();
    void FreeRecord();
    bool RefuseRecord(std::uint32_t rc);
    const std::uint8_t* LuData(std::size_t offset, std::size_t length) const;

    bool m_bBound = false;
    bool m_bBindingDone = false;
    bool m_bMissingReported = false;
    void* m_hTextLibrary = nullptr;
    void* m_hBridge = nullptr;
    FmiEntryPoints m_Entries;
    FmiGetReturnCodeFn m_pText = nullptr;
    std::vector<std::uint8_t> m_Record;
    std::size_t m_nLuData = 0; // offset of the LU data in m_Record
    std::uint16_t m_nDisplays = 0, m_nPrinters = 0;
};

CFmiBinding& FmiBinding();

// The program's binding, from Wnd.strProgramDir; returns Wnd.bFmiBound.
bool LoadFmiInterface();
bool LoadFmiConfiguration();
// Filtered by Wnd.nSessionType.
std::optional<FmiLuEntry> GetLUEntry(int index);
// The message string of an FMI return code's low 16 bits.
unsigned FmiErrorMessage(std::uint32_t rc);
// Stop box: string `context`, an empty line and the return code's message.
void ShowFmiError(unsigned context, std::uint32_t rc);
void LogFmiReturnCode(std::uint32_t primary, std::uint32_t secondary);
void UnloadFmiInterface();
