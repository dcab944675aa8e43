/*
 * Keeps an INI file as a list of lines with an index of its sections, so comments and blank lines
 * survive a rewrite. Reads go through LoadShared, which hands out immutable parsed profiles from a
 * small locked cache. Single writes and deletions copy such a profile, change the copy and replace
 * the whole file; the new file has a new stamp, so the next read parses it again. A batch holds
 * its own parsed copy and writes it once, at Commit. The lock covers the cache alone, not a whole
 * load-change-write sequence, so callers that write one file concurrently have to take turns.
 */
#include "platform/private_profile.h"

#include "platform/file_io.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_map>
#include <unistd.h>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs from both ends. For an all-blank string the first loop runs up to the
// end, and the result is empty.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b)
{
    // The equal-size test comes first, so the comparison stays inside both strings.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Serialize writes `text` alone, while lookups use `name` and `value`. Changing one without the
// others would make them disagree, so a changed line is built anew with Classify.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string text; // the line as read, without its line end
    std::string name; // section or key name
    std::string value; // raw value after '=' (keys only)
};

// Section names are found without regard to (ASCII) case, as SameName compares them.
std::string FoldedName(const std::string& name)
{
    // Bytes outside A to Z are left alone, so accented letters match only in the same case.
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// `sections` holds indices into `lines`, so adding or removing lines has to go through InsertLine
// or EraseLines. Replacing a key line by another key line needs no index update. Lines above the
// first header belong to no section and are not reached by a lookup.
struct Profile {
    std::vector<Line> lines;
    std::unordered_map<std::string, size_t> sections; // folded name → its first header line

    static Profile Parse(const std::string& bytes)
    {
        Profile p;
        p.lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        size_t pos = 0;
        // A last line without a line end is still taken, and a final line end adds no empty line:
        // "a=1\nb=2" gives two lines with or without a closing "\n".
        while (pos < bytes.size()) {
            size_t nl = bytes.find('\n', pos);
            size_t end = nl == std::string::npos ? bytes.size() : nl;
            std::string text = bytes.substr(pos, end - pos);
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            p.lines.push_back(Classify(std::move(text)));
            pos = nl == std::string::npos ? bytes.size() : nl + 1;
        }
        p.IndexSections();
        return p;
    }

    // emplace ignores a name that is already present, so of several sections with the same name
    // the first is the one found.
    void IndexSections()
    {
        sections.clear();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section)
                sections.emplace(FoldedName(lines[i].name), i);
    }

    // `at` may equal the number of lines, which appends. Headers at or after it move down by one:
    // an insertion at 3 turns a header index of 5 into 6. The new line is registered after that
    // shift, or its own index would be moved too.
    void InsertLine(size_t at, Line line)
    {
        lines.insert(lines.begin() + static_cast<long>(at), std::move(line));
        for (auto& [name, header] : sections)
            if (header >= at)
                ++header;
        if (lines[at].kind == Line::Section)
            sections.emplace(FoldedName(lines[at].name), at);
    }

    // Removes the lines from `from` up to, but not including, `to`. The index is rebuilt rather
    // than shifted, because deleting a header can bring a later section of the same name to the
    // front.
    void EraseLines(size_t from, size_t to)
    {
        lines.erase(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(to));
        IndexSections();
    }

    // Decides on the trimmed text but stores the line untrimmed, so an unchanged line is written
    // back with its own spacing. Blank lines and lines starting with ';' are Other. Everything
    // else that is not a header is a key, even without '=': "flag" is a key with an empty value,
    // and a '#' line is a key too.
    static Line Classify(std::string text)
    {
        Line line;
        std::string t = Trim(text);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            line.kind = Line::Section;
            // Text after the ']' is ignored, and without a ']' the rest of the line is the name,
            // so "[Main" still opens "Main".
            line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (!t.empty() && t[0] != ';') {
            size_t eq = t.find('=');
            line.kind = Line::Key;
            line.name = Trim(t.substr(0, eq));
            // The first '=' splits the line, so "a=b=c" has the value "b=c". Blanks after the '='
            // stay in the value until Unquote removes them.
            if (eq != std::string::npos)
                line.value = t.substr(eq + 1);
        }
        line.text = std::move(text);
        return line;
    }

    // Each line gets CR LF, the last one included, so a file read with LF ends is converted as a
    // whole by its first rewrite.
    std::string Serialize() const
    {
        std::string out;
        for (const Line& l : lines) {
            out += l.text;
            out += "\r\n";
        }
        return out;
    }

    // Index of the section header, or npos.
    size_t FindSection(const std::string& section) const
    {
        auto it = sections.find(FoldedName(section));
        return it == sections.end() ? std::string::npos : it->second;
    }

    // One past the last line that belongs to the section starting at `header`.
    size_t SectionEnd(size_t header) const
    {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    // Searches one section from the top; when a key occurs twice, the first occurrence is read and
    // replaced.
    size_t FindKey(size_t header, const std::string& key) const
    {
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
            if (lines[i].kind == Line::Key && SameName(lines[i].name, key))
                return i;
        return std::string::npos;
    }
};

// What stat tells of a file's version. Any rewrite of ours renames a new file over the old
// one (a new inode); an edit in place moves the change time, which no one can set back.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {}, changed {};

    // Any stat failure, not just a missing file, gives no stamp.
    static std::optional<FileStamp> Of(const std::string& file)
    {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
            return std::nullopt;
        return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }

    bool operator==(const FileStamp& o) const
    {
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return device == o.device && inode == o.inode && size == o.size && same(modified, o.modified) &&
               same(changed, o.changed);
    }

    // Changed so lately that a second change within the file system's clock tick would
    // leave the stamp as it is: such a file is compared byte for byte.
    bool Recent() const
    {
        constexpr time_t kTickMargin = 2; // seconds; coarse and network file-system clocks
        const time_t now = ::time(nullptr);
        // A file changed at second 100 counts as recent up to and including second 102. A time
        // stamp in the future also counts as recent.
        return std::max(modified.tv_sec, changed.tv_sec) + kTickMargin >= now;
    }
};

// The parsed form of a file is kept while it stays the same: a file whose stamp has not
// moved is not read again, so a load of many keys reads the file once. A file changed
// within the last moments is also compared byte for byte; a file changed by anyone is
// never stale.
std::shared_ptr<const Profile> LoadShared(const std::string& file)
{
    // Empty `bytes` mean that the stamp alone vouches for the profile once it is no longer recent.
    struct Entry {
        FileStamp stamp;
        std::string bytes; // kept only while the stamp is recent
        std::shared_ptr<const Profile> profile;
    };
    static std::mutex lock;
    static std::map<std::string, Entry> cache;
    constexpr std::size_t kCachedFiles = 16;

    // The stamp is taken before the read. If the file changes in between, the entry carries the
    // older stamp and the next call sees a mismatch; the reverse order could tie old bytes to a
    // new stamp.
    auto stamp = FileStamp::Of(file);
    if (!stamp)
        return std::make_shared<const Profile>();
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = cache.find(file);
        // The way without a read needs an equal stamp, no kept bytes and a change that lies far
        // enough back.
        if (it != cache.end() && it->second.stamp == *stamp && it->second.bytes.empty() && !stamp->Recent())
            return it->second.profile;
    }
    // The read runs outside the lock, so a slow file does not hold up other threads. The entry may
    // change meanwhile, which is why it is looked up again afterwards.
    auto bytes = ReadWholeFile(file);
    if (!bytes)
        return std::make_shared<const Profile>();
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(file);
    const bool recent = stamp->Recent();
    // With kept bytes the contents decide; without them the stamp is enough, but only if it is no
    // longer recent.
    if (it != cache.end() && it->second.stamp == *stamp && (it->second.bytes.empty() ? !recent : it->second.bytes == *bytes)) {
        // Dropping the bytes lets the next load of an unchanged file skip the read.
        if (!recent)
            it->second.bytes.clear();
        return it->second.profile;
    }
    auto profile = std::make_shared<const Profile>(Profile::Parse(*bytes));
    // A full cache is emptied as a whole. Callers still using a profile keep it alive through
    // their shared pointer.
    if (cache.size() >= kCachedFiles)
        cache.clear();
    cache[file] = Entry{*stamp, recent ? std::move(*bytes) : std::string(), profile};
    return profile;
}

// A copy to change and write back.
Profile Load(const std::string& file) { return *LoadShared(file); }

// Blanks outside the quotes go, blanks inside stay. The size test keeps a lone quote character
// from being taken as both ends of a pair.
std::string Unquote(std::string v)
{
    v = Trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// The new line is classified from "key=value", so the profile in memory holds what a later parse
// of that line would give. The three cases are a missing section, an existing key and a new key in
// an existing section.
void SetInProfile(Profile& p, const std::string& section, const std::string& key,
                  const std::string& value)
{
    Line line = Profile::Classify(key + "=" + value);
    size_t header = p.FindSection(section);
    if (header == std::string::npos) {
        // The header has to go in before the key. The line count is read again for the second
        // call, which puts the key right below the header.
        p.InsertLine(p.lines.size(), Profile::Classify("[" + section + "]"));
        p.InsertLine(p.lines.size(), std::move(line));
    } else if (size_t at = p.FindKey(header, key); at != std::string::npos) {
        // The whole line is replaced, so the old spelling of the key and its spacing are lost, but
        // its position stays.
        p.lines[at] = std::move(line);
    } else {
        // After the section's last key, so that blank lines before the next section stay there.
        size_t insert = header + 1;
        // With a header at 4, keys at 5 and 6, a blank line at 7 and the next header at 8,
        // `insert` ends at 7. A section without keys gets the new one directly below its header.
        for (size_t i = header + 1, end = p.SectionEnd(header); i < end; ++i)
            if (p.lines[i].kind == Line::Key)
                insert = i + 1;
        p.InsertLine(insert, std::move(line));
    }
}

bool SetValue(const std::string& section, const std::string& key, const std::string& value,
              const std::string& file)
{
    Profile p = Load(file);
    SetInProfile(p, section, key, value);
    return ReplaceFileContents(file, p.Serialize());
}

// Accepts both cases; -1 marks any other character, including the terminator.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::string> FindPrivateProfileString(const std::string& section,
                                                    const std::string& key,
                                                    const std::string& file)
{
    auto shared = LoadShared(file);
    const Profile& p = *shared;
    size_t header = p.FindSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    size_t at = p.FindKey(header, key);
    if (at == std::string::npos)
        return std::nullopt;
    return Unquote(p.lines[at].value);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& file,
                                    std::size_t size)
{
    // The default is cut like a stored value, but it is not trimmed or unquoted.
    std::string v = FindPrivateProfileString(section, key, file).value_or(def);
    // This has to precede the cut below, where `size` - 1 would wrap around for 0.
    if (size == 0)
        return {};
    if (v.size() > size - 1)
        v.resize(size - 1);
    return v;
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int def,
                         const std::string& file)
{
    auto v = FindPrivateProfileString(section, key, file);
    if (!v || v->empty())
        return def;
    const char* s = v->c_str();
    bool negative = false;
    // The sign comes before the base prefix, so "-0x10" gives -16.
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    uint32_t n = 0;
    // HexDigit also accepts letters, so `d < base` is what ends a decimal number: "12ab" gives 12.
    // The unsigned arithmetic wraps at 32 bits instead of overflowing, so "4294967295" comes back
    // as -1.
    for (int d; *s && (d = HexDigit(*s)) >= 0 && d < base; ++s)
        n = n * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    return static_cast<int>(negative ? 0u - n : n);
}

// The bytes 12 and FF (hexadecimal) sum to 111, of which the low byte 11 is kept, so the text is
// "12FF11".
std::string EncodeProfileStruct(const void* data, std::size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size * 2 + 2);
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        sum += bytes[i];
    }
    out += digits[(sum >> 4) & 15];
    out += digits[sum & 15];
    return out;
}

bool DecodeProfileStruct(const std::string& text, void* data, std::size_t size)
{
    // Two digits per byte and two for the check byte: a struct of 2 bytes needs exactly 6
    // characters.
    if (text.size() != size * 2 + 2)
        return false;
    // Decoding goes into a buffer with room for the check byte, so `data` stays untouched unless
    // every test passes.
    std::string decoded(size + 1, '\0');
    for (size_t i = 0; i <= size; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        decoded[i] = static_cast<char>(hi * 16 + lo);
    }
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += static_cast<unsigned char>(decoded[i]);
    if ((sum & 0xFF) != static_cast<unsigned char>(decoded[size]))
        return false;
    decoded.copy(static_cast<char*>(data), size);
    return true;
}

bool GetPrivateProfileStruct(const std::string& section, const std::string& key, void* data,
                             std::size_t size, const std::string& file)
{
    auto v = FindPrivateProfileString(section, key, file);
    return v && DecodeProfileStruct(*v, data, size);
}

// Names keep the spelling of the file, and a section that occurs twice is listed twice.
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file)
{
    std::vector<std::string> names;
    auto p = LoadShared(file);
    for (const Line& l : p->lines)
        if (l.kind == Line::Section)
            names.push_back(l.name);
    return names;
}

// A missing section gives an empty list, the same as one without keys. Repeated keys are all
// listed, although a lookup finds just the first.
std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& file)
{
    auto shared = LoadShared(file);
    const Profile& p = *shared;
    std::vector<std::string> keys;
    size_t header = p.FindSection(section);
    if (header == std::string::npos)
        return keys;
    for (size_t i = header + 1, end = p.SectionEnd(header); i < end; ++i)
        if (p.lines[i].kind == Line::Key)
            keys.push_back(p.lines[i].name);
    return keys;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file)
{
    return SetValue(section, key, value, file);
}

bool WritePrivateProfileStruct(const std::string& section, const std::string& key,
                               const void* data, std::size_t size, const std::string& file)
{
    // The text is two characters longer than twice `size`, and a reader has to ask for the same
    // `size` to get it back.
    return SetValue(section, key, EncodeProfileStruct(data, size), file);
}

bool DeletePrivateProfileKey(const std::string& section, const std::string& key,
                             const std::string& file)
{
    Profile p = Load(file);
    size_t header = p.FindSection(section);
    // npos from either search lands in `at`, so one test covers a missing section and a missing
    // key. The file is then not rewritten at all.
    size_t at = header == std::string::npos ? header : p.FindKey(header, key);
    if (at == std::string::npos)
        return true;
    p.EraseLines(at, at + 1);
    return ReplaceFileContents(file, p.Serialize());
}

bool DeletePrivateProfileSection(const std::string& section, const std::string& file)
{
    Profile p = Load(file);
    size_t header = p.FindSection(section);
    if (header == std::string::npos)
        return true;
    // Everything up to the next header goes, comments and blank lines included. A later section of
    // the same name stays and is the one found from then on.
    p.EraseLines(header, p.SectionEnd(header));
    return ReplaceFileContents(file, p.Serialize());
}

struct PrivateProfileBatch::Impl {
    std::string file;
    Profile profile;
    // Cleared when existing content could not be loaded; Commit then refuses, because its rewrite
    // would drop that content.
    bool readable = true;
};

PrivateProfileBatch::PrivateProfileBatch(const std::string& file, bool fresh) : m(std::make_unique<Impl>())
{
    m->file = file;
    // The old content is not read here, so failing to read it cannot block Commit.
    if (fresh)
        return;
    // The file is read directly because LoadShared returns an empty profile for missing and
    // unreadable files alike, and the two must be told apart here.
    auto bytes = ReadWholeFile(file);
    if (bytes)
        m->profile = Profile::Parse(*bytes);
    else
        m->readable = ::access(file.c_str(), F_OK) != 0; // missing is fine, unreadable is not
}

// Defined here, where Impl is complete, as the unique_ptr needs the full type to delete it.
PrivateProfileBatch::~PrivateProfileBatch() = default;

// Changes the copy in memory alone; without a Commit nothing reaches the file.
void PrivateProfileBatch::WriteString(const std::string& section, const std::string& key,
                                      const std::string& value)
{
    SetInProfile(m->profile, section, key, value);
}

void PrivateProfileBatch::WriteStruct(const std::string& section, const std::string& key,
                                      const void* data, std::size_t size)
{
    SetInProfile(m->profile, section, key, EncodeProfileStruct(data, size));
}

// Writes the content loaded by the constructor plus the changes since. What others wrote to the
// file in between is replaced, so a batch should be kept short.
bool PrivateProfileBatch::Commit()
{
    return m->readable && ReplaceFileContents(m->file, m->profile.Serialize());
}
