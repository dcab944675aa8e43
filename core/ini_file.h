// The reader of every INI file of the emulator. Beside the main file it consults an
// administrator's override file of the same role in the "/od" folder: every read looks
// there first, every write goes to the main file only, and the override file is never
// created or written. A missing string reads as absent through the sentinel "ERROR", a
// missing override number through -1.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CIniFile {
public:
    CIniFile() = default;
    virtual ~CIniFile() = default;

    // Opens the main file (created empty when missing, unless noCreate) and, when "/od" was
    // given and the file exists, the override file. False when the main file is not usable.
    bool Open(const std::string& mainPath, const std::string& overridePath, bool noCreate);
    bool OpenMain(const std::string& mainPath);
    bool OpenOverride(const std::string& overridePath);

    bool GetString(const std::string& section, const std::string& key, std::string& out,
                   const std::string& def = {}) const;
    bool GetInt(const std::string& section, const std::string& key, int& out, int def) const;
    bool GetStruct(const std::string& section, const std::string& key, void* out, std::size_t size,
                   const void* def = nullptr) const;

    // Section names of the main file in file order, appended to `names`; false when none.
    bool GetSectionNames(std::vector<std::string>& names) const;
    // Whether the main file has a section of exactly this name, case included.
    bool SectionExists(const std::string& section) const;
    // The same, found without regard to case, as the profile lookups find it (colour schemes).
    bool SectionExistsAnyCase(const std::string& section) const;

    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);
    bool AddSection(const std::string& section);

    bool IsOpen() const { return m_bOpened; }
    bool UsesOverride() const { return m_bOverrideOk; }
    const std::string& Path() const { return m_strPath; }

private:
    bool GetOverrideString(const std::string& section, const std::string& key, std::string& out) const;
    bool GetMainString(const std::string& section, const std::string& key, std::string& out) const;
    bool GetOverrideInt(const std::string& section, const std::string& key, int& out) const;
    bool GetMainInt(const std::string& section, const std::string& key, int& out, int def) const;
    bool GetOverrideStruct(const std::string& section, const std::string& key, void* out, std::size_t size) const;
    bool GetMainStruct(const std::string& section, const std::string& key, void* out, std::size_t size) const;
    bool HasSection(const std::string& section, bool matchCase) const;
    void ReportCreateFailure() const;

    bool m_bMainOk = false;
    bool m_bOverrideOk = false;
    bool m_bOpened = false;
    std::string m_strOverridePath;
    std::string m_strPath;
    bool m_bCreateIfMissing = false;
};

// Strings of at most this many characters are read (1,023 plus the NUL).
inline constexpr std::size_t kIniValueBuffer = 1024;
