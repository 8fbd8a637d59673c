// The registry stand-in: one REGEDIT4 text file of keys and values.
#include "host/host.h"
#include "host/host_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>
#include <sys/stat.h>

namespace {

// Looks up and changes named values in a text file that is loaded afresh on each call, so no
// parsed copy can go stale between calls. Load turns the text into tLine records through
// SplitLines and ParseLine, and FindValue searches them for the getters and for SetValue. SetValue
// replaces or adds one value line, then writes the text of all lines back, which keeps comments
// and entries the parser does not understand. The state that lasts between calls is the file name
// set by HostRegSetFile.
const size_t kMax_registry_size = 16u << 20;

std::string gRegistry_file;  // set by HostRegSetFile; empty for the default

// eValue_other is a named value whose data is not understood. It still holds its name, so setting
// that value replaces the line instead of adding a second one.
enum tValue_kind { eValue_none, eValue_string, eValue_dword, eValue_other };

// text is what gets written back; the other fields serve lookups. string_value and dword_value
// mean something only when kind says so.
struct tLine {
    std::string text;
    bool is_key;
    std::string key;   // is_key: the key path
    tValue_kind kind;  // a value line when not eValue_none
    std::string name;  // value name; "" for the default value
    std::string string_value;
    uint32_t dword_value;
};

struct tRegistry {
    std::vector<tLine> lines;
    // Chosen once for the whole file: SetValue ends every line it writes the same way.
    bool crlf;
};

// The first source that is set wins. The two folder variables count only when absolute, while
// RUCKSTORM_REGISTRY is taken as it stands. An empty result makes Load report -1, so nothing is
// read or written.
std::string RegistryPath() {
    if (!gRegistry_file.empty()) return gRegistry_file;
    const char* named = getenv("RUCKSTORM_REGISTRY");
    if (named && named[0]) return named;
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/ruckstorm/registry.reg";
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/ruckstorm/registry.reg";
    return "";
}

std::string Trim(const std::string& text) { return HostTrimBlanks(text); }

// Key paths compare without case and without trailing backslashes.
std::string KeyForm(const std::string& key) {
    // Case is kept, because SetValue also writes this form as a new section header; HostNameEqual
    // ignores case when comparing.
    std::string form = Trim(key);
    while (!form.empty() && form.back() == '\\') form.pop_back();
    return form;
}

// A quoted text with \\ and \" escapes starting at text[*at] == '"'.
bool ParseQuoted(const std::string& text, size_t* at, std::string* out) {
    // *at moves past the closing quote only on success. On failure *out may hold part of the text.
    size_t i = *at + 1;
    out->clear();
    while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
            *at = i;
            return true;
        }
        if (c == '\\') {
            if (i >= text.size()) return false;
            // Whatever follows a backslash stands for itself, so \n gives a plain "n" and not a
            // line break.
            c = text[i++];
        }
        *out += c;
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs line->text set first. A line that fits no known form keeps eValue_none: lookups pass over
// it, but it is still written back.
void ParseLine(tLine* line) {
    line->is_key = false;
    line->kind = eValue_none;
    std::string text = Trim(line->text);
    if (text.empty() || text[0] == ';') return;
    if (text[0] == '[') {
        if (text.back() != ']' || text.size() < 3) return;
        line->is_key = true;
        line->key = KeyForm(text.substr(1, text.size() - 2));
        return;
    }
    size_t at = 0;
    std::string name;
    if (text[0] == '@') {
        // The default value keeps an empty name, which is also how callers ask for it.
        at = 1;
    } else if (text[0] == '"') {
        if (!ParseQuoted(text, &at, &name)) return;
    } else {
        return;
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) at++;
    if (at >= text.size() || text[at] != '=') return;
    at++;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) at++;
    std::string data = text.substr(at);
    line->name = name;
    if (!data.empty() && data[0] == '"') {
        size_t end = 0;
        std::string value;
        // The closing quote must end the data; with anything after it the value is kept as
        // eValue_other and not read as a string.
        if (ParseQuoted(data, &end, &value) && end == data.size()) {
            line->kind = eValue_string;
            line->string_value = value;
        } else {
            line->kind = eValue_other;
        }
        return;
    }
    // Set before the number is tried, so each early return below leaves the value as present but
    // not understood.
    line->kind = eValue_other;
    if (data.size() > 6 && strncasecmp(data.c_str(), "dword:", 6) == 0) {
        std::string digits = data.substr(6);
        // Eight hex digits fill 32 bits; a ninth would push the first out of the value.
        if (digits.empty() || digits.size() > 8) return;
        uint32_t value = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) return;
            // "dword:1f" goes from 1 to (1 << 4) | 15 = 31.
            value = (value << 4) | static_cast<uint32_t>(d);
        }
        line->kind = eValue_dword;
        line->dword_value = value;
    }
}

void SplitLines(const std::string& contents, tRegistry* registry) {
    registry->lines.clear();
    for (std::string& text : HostSplitLines(contents, &registry->crlf)) {
        tLine line;
        line.text = std::move(text);
        ParseLine(&line);
        registry->lines.push_back(line);
    }
}

// 1 read, 0 missing (an empty registry), -1 present but unreadable. refusal
// (may be null) says why the file must not be written, or stays empty.
int Load(const std::string& path, tRegistry* registry, std::string* refusal = nullptr) {
    registry->lines.clear();
    registry->crlf = false;
    if (path.empty()) return -1;
    std::string contents;
    if (!HostReadWholeFile(path.c_str(), &contents, kMax_registry_size)) {
        struct stat st;
        // Only a file that does not exist counts as empty. Other failures give -1, which stops
        // SetValue from replacing contents it could not read.
        return (stat(path.c_str(), &st) != 0 && errno == ENOENT) ? 0 : -1;
    }
    // Only a caller that means to write passes refusal; for the getters the lines are parsed
    // regardless of the format.
    if (refusal && HostLooksUtf16(contents)) {
        *refusal = "is UTF-16";
    }
    SplitLines(contents, registry);
    if (refusal && refusal->empty() && !registry->lines.empty() &&
        Trim(registry->lines[0].text).rfind("Windows Registry Editor", 0) == 0) {
        *refusal = "is in the REGEDIT5 format";
    }
    return 1;
}

// The last line holding the value, or -1.
int FindValue(const tRegistry& registry, const std::string& key, const std::string& name) {
    // The search runs to the end on purpose: a key may have several sections and a value several
    // lines, and the last one counts.
    int found = -1;
    bool in_key = false;
    for (size_t i = 0; i < registry.lines.size(); i++) {
        const tLine& line = registry.lines[i];
        if (line.is_key) {
            in_key = HostNameEqual(line.key, key);
        } else if (in_key && line.kind != eValue_none && HostNameEqual(line.name, name)) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

// An entry is one line and Quote has no escape for a line break, so a text holding one would be
// read back as two lines.
bool Clean(const char* text) { return !HostHasLineBreak(text); }

// The reverse of ParseQuoted: C:\Games is written as "C:\\Games".
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// data must already be in file form, either quoted or as dword:. Returns 0 when nothing could be
// stored.
int SetValue(const char* key, const char* value_name, const std::string& data) {
    if (!key || !Clean(key)) return 0;
    const std::string key_form = KeyForm(key);
    const std::string name = value_name ? value_name : "";
    if (key_form.empty() || !Clean(name.c_str())) return 0;

    const std::string path = RegistryPath();
    tRegistry registry;
    std::string refusal;
    int loaded = Load(path, &registry, &refusal);
    if (loaded < 0) return 0;
    if (!refusal.empty()) {
        // Another format: rewriting it line by line as REGEDIT4 would mix two.
        fprintf(stderr, "host: the registry %s %s; it is not written\n", path.c_str(), refusal.c_str());
        return 0;
    }

    tLine line;
    line.text = (name.empty() ? std::string("@") : Quote(name)) + "=" + data;
    ParseLine(&line);

    int at = FindValue(registry, key_form, name);
    if (at >= 0) {
        // This is the line the getters read. Earlier duplicates stay in the file and remain hidden
        // behind it.
        registry.lines[static_cast<size_t>(at)] = line;
    } else {
        // After the last non-blank line of the last section of this key.
        int insert = -1;
        bool in_key = false;
        for (size_t i = 0; i < registry.lines.size(); i++) {
            const tLine& l = registry.lines[i];
            if (l.is_key) {
                in_key = HostNameEqual(l.key, key_form);
                // The header itself is the first candidate, so a section without values gets the
                // new line right below it.
                if (in_key) insert = static_cast<int>(i);
            } else if (in_key && !Trim(l.text).empty()) {
                // With the header at 3, values at 4 and 5, a blank at 6 and the next header at 7,
                // insert ends as 5 and the new line becomes 6, ahead of the blank.
                insert = static_cast<int>(i);
            }
        }
        if (insert >= 0) {
            registry.lines.insert(registry.lines.begin() + insert + 1, line);
        } else {
            while (!registry.lines.empty() && Trim(registry.lines.back().text).empty()) registry.lines.pop_back();
            tLine blank;
            blank.text = "";
            ParseLine(&blank);
            tLine header;
            header.text = "[" + key_form + "]";
            ParseLine(&header);
            // Trailing blanks were dropped above, so exactly one separates the new section from
            // what came before; an empty file needs none.
            if (!registry.lines.empty()) registry.lines.push_back(blank);
            registry.lines.push_back(header);
            registry.lines.push_back(line);
        }
    }
    // A new file ends up as REGEDIT4, a blank, the section header and the value. An existing file
    // that lacks the first line gains it here.
    if (registry.lines.empty() || Trim(registry.lines[0].text) != "REGEDIT4") {
        tLine first, blank;
        first.text = "REGEDIT4";
        blank.text = "";
        ParseLine(&first);
        ParseLine(&blank);
        registry.lines.insert(registry.lines.begin(), {first, blank});
    }

    std::string contents;
    const char* end_of_line = registry.crlf ? "\r\n" : "\n";
    for (const tLine& l : registry.lines) contents += l.text + end_of_line;

    size_t slash = path.rfind('/');
    // A bare file name lies in the current folder and a slash at 0 means the root; neither needs a
    // folder made.
    if (slash != std::string::npos && slash > 0 && !HostMakeFolders(path.substr(0, slash))) return 0;
    return HostWriteFileAtomic(path.c_str(), contents);
}

// The result points into *registry, so the caller must keep that object alive and unchanged while
// using it. Null covers a missing value as well as a missing or unreadable file.
const tLine* GetValue(const char* key, const char* value_name, tRegistry* registry) {
    if (!key) return nullptr;
    if (Load(RegistryPath(), registry) <= 0) return nullptr;
    int at = FindValue(*registry, KeyForm(key), value_name ? value_name : "");
    return at >= 0 ? &registry->lines[static_cast<size_t>(at)] : nullptr;
}

}  // namespace

int HostRegKeyExists(const char* key) {
    tRegistry registry;
    int loaded = Load(RegistryPath(), &registry);
    // Passes on 0 for a missing file and -1 for an unreadable one, so callers must compare with 1
    // rather than test for non-zero.
    if (loaded <= 0) return loaded;
    if (!key) return 0;
    // A key exists when a section names it or a key below it.
    const std::string form = KeyForm(key);
    if (form.empty()) return 0;
    for (const tLine& line : registry.lines) {
        if (!line.is_key) continue;
        if (HostNameEqual(line.key, form)) return 1;
        // The backslash must come right after the prefix: "Software\Game" is found in
        // "Software\Game\Video", where character 13 is a backslash, but not in "Software\Games".
        if (line.key.size() > form.size() && line.key[form.size()] == '\\' &&
            HostNameEqual(line.key.substr(0, form.size()), form))
            return 1;
    }
    return 0;
}

// Gives the path in use whether or not the file exists yet, and returns its length without the
// terminator.
size_t HostRegFileName(char* out, size_t size) {
    const std::string path = RegistryPath();
    if (!out || path.empty() || path.size() + 1 > size) return 0;
    memcpy(out, path.c_str(), path.size() + 1);
    return path.size();
}

int HostRegGetString(const char* key, const char* value_name, char* out, size_t out_size) {
    tRegistry registry;
    const tLine* line = GetValue(key, value_name, &registry);
    // Kinds are not converted: a dword asked for as a string counts as not found.
    if (!line || line->kind != eValue_string || !out) return 0;
    // A buffer too small for text and terminator gives the same 0 as a missing value, and out is
    // left alone.
    if (line->string_value.size() + 1 > out_size) return 0;
    memcpy(out, line->string_value.c_str(), line->string_value.size() + 1);
    return 1;
}

int HostRegGetDword(const char* key, const char* value_name, uint32_t* out) {
    tRegistry registry;
    const tLine* line = GetValue(key, value_name, &registry);
    // *out is written only on success, so a default placed there beforehand survives a missing
    // value.
    if (!line || line->kind != eValue_dword || !out) return 0;
    *out = line->dword_value;
    return 1;
}

int HostRegSetString(const char* key, const char* value_name, const char* value) {
    // A null value is refused and does not delete the entry; an empty one is stored as "".
    if (!value || !Clean(value)) return 0;
    return SetValue(key, value_name, Quote(value));
}

int HostRegSetDword(const char* key, const char* value_name, uint32_t value) {
    char data[32];
    // Padded to eight digits: 255 is written as dword:000000ff, which ParseLine reads back as 255.
    snprintf(data, sizeof(data), "dword:%08x", static_cast<unsigned>(value));
    return SetValue(key, value_name, data);
}

// Null or an empty name goes back to the environment lookup. The path is worked out on each call,
// so the change takes effect at the next one.
void HostRegSetFile(const char* linux_path) { gRegistry_file = linux_path ? linux_path : ""; }
