// INI files read and written the way the Windows profile functions do.
#include "host/host.h"
#include "host/host_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// 16 MiB. When the read fails under this limit, lookups give the default and writes are refused.
const size_t kMax_ini_size = 16u << 20;

enum tIni_kind { eIni_other, eIni_section, eIni_key };

// text is what goes back to the file; kind, name and value are only parsed from it. Change a line
// by building a new one with MakeLine, or the parsed fields and the text drift apart.
struct tIni_line {
    std::string text;
    tIni_kind kind;
    std::string name;   // section or key name
    std::string value;  // key value
};

struct tIni_file {
    std::vector<tIni_line> lines;
    // One flag for the whole file: on writing, every line gets the same ending, even if the file
    // had mixed ones.
    bool crlf;
};

std::string Trim(const std::string& text) { return HostTrimBlanks(text); }

// Lines that are blank, comments or without '=' stay eIni_other: lookups pass over them, but they
// are written back as they were.
void ParseLine(tIni_line* line) {
    line->kind = eIni_other;
    std::string text = Trim(line->text);
    if (text.empty() || text[0] == ';') return;
    if (text[0] == '[') {
        size_t close = text.find(']');
        line->kind = eIni_section;
        // A header without ']' takes the rest of the line as its name. In "[ Other ]" the ']' is
        // at 8, so 7 characters are taken and trimmed to "Other".
        line->name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return;
    }
    // The first '=' divides the line, so "Eq=a=b" has the value "a=b".
    size_t equals = text.find('=');
    if (equals == std::string::npos) return;
    line->kind = eIni_key;
    line->name = Trim(text.substr(0, equals));
    line->value = Trim(text.substr(equals + 1));
}

tIni_line MakeLine(const std::string& text) {
    tIni_line line;
    line.text = text;
    ParseLine(&line);
    return line;
}

void SplitLines(const std::string& contents, tIni_file* file) {
    file->lines.clear();
    bool crlf;
    for (const std::string& text : HostSplitLines(contents, &crlf)) file->lines.push_back(MakeLine(text));
    // A file of one line (or none) is written with CRLF, as a new one is.
    file->crlf = contents.find('\n') == std::string::npos || crlf;
}

// The first line of the key in the first section of that name, or -1.
// section_at gets the section's header line (-1 when there is none).
int FindKey(const tIni_file& file, const char* section, const char* key, int* section_at) {
    *section_at = -1;
    size_t i = 0;
    for (; i < file.lines.size(); i++) {
        // Only the first section of the name counts; a key found only in a later one of the same
        // name is not seen.
        if (file.lines[i].kind == eIni_section && HostNameEqual(file.lines[i].name, Trim(section))) break;
    }
    if (i >= file.lines.size()) return -1;
    *section_at = static_cast<int>(i);
    // A null key asks only for the header, which section_at already holds.
    if (!key) return -1;
    const std::string wanted = Trim(key);
    // The i++ steps off the header, which would otherwise end the loop at once.
    for (i++; i < file.lines.size() && file.lines[i].kind != eIni_section; i++) {
        if (file.lines[i].kind == eIni_key && HostNameEqual(file.lines[i].name, wanted)) return static_cast<int>(i);
    }
    return -1;
}

// The end (one past) of the section starting at header.
size_t SectionEnd(const tIni_file& file, size_t header) {
    // Starts past the header, itself a section line. Blank lines and comments up to the next
    // header belong to this section.
    size_t i = header + 1;
    while (i < file.lines.size() && file.lines[i].kind != eIni_section) i++;
    return i;
}

// 1 with the value when the key is there.
int Lookup(const char* ini_path, const char* section, const char* key, std::string* value) {
    // The file is read and parsed anew on each call, so a lookup sees what the last
    // HostIniSetString wrote. On 0 the value is left untouched.
    if (!ini_path || !section || !key) return 0;
    char path[4096];
    if (!HostResolvePath(ini_path, path, sizeof(path))) return 0;
    std::string contents;
    if (!HostReadWholeFile(path, &contents, kMax_ini_size)) return 0;
    tIni_file file;
    SplitLines(contents, &file);
    int section_at;
    int at = FindKey(file, section, key, &section_at);
    if (at < 0) return 0;
    *value = file.lines[static_cast<size_t>(at)].value;
    return 1;
}

bool Clean(const char* text) { return !HostHasLineBreak(text); }

}  // namespace

size_t HostIniGetString(const char* ini_path, const char* section, const char* key, const char* default_value,
                        char* out, size_t out_size) {
    if (!out || out_size == 0) return 0;
    std::string value;
    // The default stands in only for a failed lookup; a key with nothing after '=' gives an empty
    // string.
    if (!Lookup(ini_path, section, key, &value)) value = default_value ? default_value : "";
    // One byte is kept for the terminator: "Some Value" in a buffer of 4 gives "Som" and returns
    // 3. out_size is at least 1 here, so the subtraction cannot wrap.
    size_t length = value.size() < out_size - 1 ? value.size() : out_size - 1;
    memcpy(out, value.data(), length);
    out[length] = '\0';
    return length;
}

int HostIniGetInt(const char* ini_path, const char* section, const char* key, int default_value) {
    std::string value;
    if (!Lookup(ini_path, section, key, &value)) return default_value;
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    long long number = 0;
    // Stops at the first character that is no digit: "12abc" gives 12. A key that is there without
    // digits gives 0, not the default.
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; i++) {
        number = number * 10 + (value[i] - '0');
        // Held at 2147483648, one above INT_MAX, so long digit strings cannot overflow and
        // "-2147483648" still comes out exactly. A positive number is brought down to INT_MAX
        // below.
        if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) number = -number;
    if (number > INT_MAX) number = INT_MAX;
    return static_cast<int>(number);
}

// A null value removes the key, a null key the whole section, as Windows does.
int HostIniSetString(const char* ini_path, const char* section, const char* key, const char* value) {
    // ParseLine ends a section name at the first ']', so a name holding one could not be found
    // again.
    if (!ini_path || !section || !Clean(section) || strchr(section, ']') || Trim(section).empty()) return 0;
    // A key that would read back as a comment or a section is refused.
    if (key && (!Clean(key) || strchr(key, '=') || strchr(key, ']') || Trim(key).empty() || Trim(key)[0] == ';' ||
                Trim(key)[0] == '['))
        return 0;
    // A line break in a value would turn its rest into lines of their own, such as a new section
    // header.
    if (value && !Clean(value)) return 0;
    char path[4096];
    if (!HostResolvePath(ini_path, path, sizeof(path))) return 0;

    tIni_file file;
    // Stands for a file that does not exist yet; SplitLines sets it anew for one that does.
    file.crlf = true;
    struct stat st;
    if (stat(path, &st) == 0) {
        // The permission bits are tested directly, so a read-only file is refused even for root.
        // Folders and pipes are turned away before anything tries to read them.
        if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return 0;
        std::string contents;
        if (!HostReadWholeFile(path, &contents, kMax_ini_size)) return 0;
        // Lines are parsed and added as single bytes, which would not fit in with two-byte text.
        if (HostLooksUtf16(contents)) {
            fprintf(stderr, "host: %s is UTF-16; it is not written\n", path);
            return 0;
        }
        SplitLines(contents, &file);
    } else if (errno != ENOENT) {
        // Only a missing file may be created. After any other error the file may exist, so it is
        // not replaced.
        return 0;
    }

    int section_at;
    int at = FindKey(file, section, key, &section_at);
    if (!key) {
        // Nothing to remove counts as success, and the file is neither written nor created.
        if (section_at < 0) return 1;
        size_t end = SectionEnd(file, static_cast<size_t>(section_at));
        file.lines.erase(file.lines.begin() + section_at, file.lines.begin() + static_cast<long>(end));
    } else if (!value) {
        if (at < 0) return 1;
        file.lines.erase(file.lines.begin() + at);
    } else if (at >= 0) {
        tIni_line& line = file.lines[static_cast<size_t>(at)];
        // The file's own spelling of the key is kept, while the spacing around the old key and
        // value is lost.
        line = MakeLine(line.name + "=" + value);
    } else if (section_at >= 0) {
        size_t end = SectionEnd(file, static_cast<size_t>(section_at));
        size_t insert = static_cast<size_t>(section_at) + 1;
        // Finds the place after the last line that is not blank, so blank lines before the next
        // section stay there. For "[A]", "x=1", "", "[B]" the new key goes in at index 2.
        for (size_t i = insert; i < end; i++) {
            if (!Trim(file.lines[i].text).empty()) insert = i + 1;
        }
        file.lines.insert(file.lines.begin() + static_cast<long>(insert), MakeLine(std::string(key) + "=" + value));
    } else {
        // Sets the new section apart with a blank line, unless the file is empty or already ends
        // with one.
        if (!file.lines.empty() && !Trim(file.lines.back().text).empty()) file.lines.push_back(MakeLine(""));
        file.lines.push_back(MakeLine("[" + std::string(section) + "]"));
        file.lines.push_back(MakeLine(std::string(key) + "=" + value));
    }

    std::string contents;
    const char* end_of_line = file.crlf ? "\r\n" : "\n";
    // The last line gets an ending too, even if the file had none there.
    for (const tIni_line& line : file.lines) contents += line.text + end_of_line;
    return HostWriteFileAtomic(path, contents);
}
