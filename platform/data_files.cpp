// Opening data files and reading text data files.
#include "platform/data_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "platform/errors.h"
#include "platform/game_hooks.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

int gText_file_marker = '@';
int gAllow_open_to_fail = 1;
// The value 1 holds until a failed open first reaches the fall-back in WRfopen, where
// DecideInstallSource replaces it with 0 or 2; WRfopen does not go back to 1 after that.
int gInstall_source_state = 1;
int gFull_install = 0;
uint32_t gLast_loading_service = 0;

namespace {

const char* const kSource_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\PELVANE\\RUCKSTORM2";
const char* const kSource_value = "SourceLocation";
// Counts the terminator, so GetSourceLocation accepts at most 254 characters and a caller's buffer
// of 255 bytes is enough.
const int kSource_capacity = 255;

// Files read without the leading marker.
const char* const kMarker_exempt[] = {
    "DKEYMAP0.TXT", "DKEYMAP1.TXT", "DKEYMAP2.TXT", "DKEYMAP3.TXT", "KEYMAP_0.TXT", "KEYMAP_1.TXT", "KEYMAP_2.TXT",
    "KEYMAP_3.TXT", "OPTIONS.TXT",  "KEYNAMES.TXT", "KEYMAP.TXT",   "PATHS.TXT",    "PRATCAM.TXT",
};

// The slash separates values too, so "1/2" is two values and a trailing "// half" ends the number
// in front of it. The word after the slashes still counts as a token when more values are wanted.
const char* const kDelimiters = "\t ,/";

// Case-sensitive. The length test must come first: with a text shorter than the ending, the
// subtraction would point before the text.
bool EndsWith(const char* text, const char* ending) {
    size_t text_length = std::strlen(text);
    size_t ending_length = std::strlen(ending);
    return text_length >= ending_length && std::strcmp(text + text_length - ending_length, ending) == 0;
}

// Only an open that reads the file from its start can check the marker: a
// "w" open has just emptied the file and an "a" open reads nothing.
bool NeedsMarker(const char* path, const char* mode) {
    if (mode[0] != 'r' || !EndsWith(path, ".TXT")) {
        return false;
    }
    // Exempt names are compared with the end of the path, so the folder in front of them does not
    // matter.
    for (const char* exempt : kMarker_exempt) {
        if (EndsWith(path, exempt)) {
            return false;
        }
    }
    return true;
}

// Settles gInstall_source_state on the presence of PATHS.TXT alone; its contents are not looked at
// here. The state is 0 before the test, so a file that exists but cannot be opened also leaves the
// fall-back off.
void DecideInstallSource() {
    char paths[kPath_capacity + 16];
    std::snprintf(paths, sizeof(paths), "%s%sPATHS.TXT", gApplication_path, gDir_separator);
    gInstall_source_state = 0;
    if (FileExists(paths)) {
        FILE* file = HostFopen(paths, "rt");
        if (file != nullptr) {
            std::fclose(file);
            gInstall_source_state = 2;
        }
    }
}

tFile_handle OpenFromInstallSource(const char* path, const char* mode) {
    // Everything before the first "DATA" is replaced by the source folder: with the source
    // "D:\RS", "C:\GAME\DATA\CARS\EAGLE.TXT" becomes "D:\RS\DATA\CARS\EAGLE.TXT". The search is
    // case-sensitive, and a path without "DATA" has no counterpart on the source.
    const char* data = std::strstr(path, "DATA");
    if (data == nullptr) {
        return 0;
    }
    char source[kSource_capacity + 1];
    if (!GetSourceLocation(source)) {
        return 0;
    }
    size_t source_length = std::strlen(source);
    const char* separator = (source_length > 0 && source[source_length - 1] == gDir_separator[0]) ? "" : gDir_separator;
    char full[kPath_capacity];
    // snprintf returns the length the whole path would need, so a result of sizeof(full) or more
    // means the path was cut.
    int length = std::snprintf(full, sizeof(full), "%s%s%s", source, separator, data);
    if (length < 0 || length >= (int)sizeof(full)) {
        return 0;  // no such path can exist for the game
    }
    if (!FileExists(full)) {
        return 0;
    }
    return PackedFile_Open(full, mode);
}

bool IsDataLineStart(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80) {
        return true;
    }
    // strchr also finds the terminator of its string, so without the test for 0 an empty line
    // would count as data.
    return c != 0 && std::strchr("*-+.!&('\"", c) != nullptr;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// A file value of 0 marks a free slot. The name is only pointed to, so the caller's string must
// last as long as the entry.
struct tWhole_file {
    tFile_handle file;
    const char* name;
};
tWhole_file gWhole_files[kWhole_file_count];

tWhole_file* WholeFileOf(tFile_handle file) {
    for (tWhole_file& whole : gWhole_files) {
        // Handle 0 is refused here because it would otherwise match the first free slot.
        if (file != 0 && whole.file == file) {
            return &whole;
        }
    }
    return nullptr;
}

// Splits line in place on the delimiters; fills at most max tokens and
// returns how many were found.
int SplitTokens(char* line, char** tokens, int max) {
    // "-3.5, 2 / 7" with max 3 gives "-3.5", "2" and "7". A run of delimiters counts as one, so no
    // empty token is produced, and text after the last wanted token is left unsplit.
    int count = 0;
    char* p = line;
    while (count < max) {
        p += std::strspn(p, kDelimiters);
        if (*p == 0) {
            break;
        }
        tokens[count++] = p;
        p += std::strcspn(p, kDelimiters);
        if (*p != 0) {
            *p++ = 0;
        }
    }
    return count;
}

// One data line, split: the tokens beyond those present are "".
struct tValue_line {
    char text[kText_line_capacity];
    // The tokens point into text, so a copied tValue_line would still refer to the original's
    // characters. A line of 255 characters holds at most 128 tokens, one character each with one
    // delimiter between, which fits the 129 places.
    char* tokens[kText_line_capacity / 2 + 1];
    int count;

    const char* Token(int i) const { return i < count ? tokens[i] : ""; }
};

// The common step under the ReadLine... value readers. At the end of the file ReadTextLine leaves
// text empty, so after EndOfWholeFile returns for a file without a requirement, the split finds no
// tokens and Token gives "" for each index.
void ReadValueLine(tFile_handle file, tValue_line* line, int wanted) {
    ServiceGameWhileLoading();
    if (ReadTextLine(file, line->text) == nullptr) {
        EndOfWholeFile(file);
    }
    int max = wanted < (int)(sizeof(line->tokens) / sizeof(line->tokens[0]))
                  ? wanted
                  : (int)(sizeof(line->tokens) / sizeof(line->tokens[0]));
    line->count = SplitTokens(line->text, line->tokens, max);
}

// "%d": an optional sign and the digits that follow; 0 when none.
int TokenInt(const char* token) {
    char* end = nullptr;
    // strtol stops at the first character that is no digit, so "12abc" gives 12. Numbers beyond
    // int are held to its limits: 99999999999 gives 2147483647.
    long value = std::strtol(token, &end, 10);
    if (end == token) {
        return 0;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return (int)value;
}

// "%f": 0 when the token does not begin with a number.
float TokenFloat(const char* token) {
    char* end = nullptr;
    float value = std::strtof(token, &end);
    return end == token ? 0.0f : value;
}

void CopyToken(char* dest, size_t capacity, const char* token) {
    if (dest == nullptr || capacity == 0) {
        return;
    }
    std::snprintf(dest, capacity, "%s", token);
}

// Writes through every pointer in out, since Token supplies "" for missing values and that
// converts to 0. The single-value callers rely on this, as they pass the address of an
// uninitialised variable.
void ReadFloats(tFile_handle file, float* const* out, int count, float scale) {
    tValue_line line;
    ReadValueLine(file, &line, count);
    for (int i = 0; i < count; i++) {
        float value = TokenFloat(line.Token(i));
        *out[i] = scale == 1.0f ? value : value * scale;
    }
}

void ReadInts(tFile_handle file, int* const* out, int count) {
    tValue_line line;
    ReadValueLine(file, &line, count);
    for (int i = 0; i < count; i++) {
        *out[i] = TokenInt(line.Token(i));
    }
}

// Reads one line of at most size - 1 characters (the rest of a longer line
// is dropped); 0 at the end of the file.
int ReadWholeLine(FILE* file, char* line, size_t size) {
    size_t used = 0;
    int c = std::fgetc(file);
    if (c == EOF) {
        return 0;
    }
    while (c != EOF && c != '\n') {
        // One byte is kept back for the terminator. Reading goes on to the line end even when the
        // buffer is full, so an overlong line still counts as one line for ReadInstallPaths.
        if (used + 1 < size) {
            line[used++] = static_cast<char>(c);
        }
        c = std::fgetc(file);
    }
    line[used] = '\0';
    return 1;
}

}  // namespace

// Tries PackedFile_Open first, and only a failure there, or a missing marker, leads to the
// installation source. A file refused for its marker is therefore looked for again on the source,
// and what is found there is returned without a marker check.
tFile_handle WRfopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return 0;
    }
    tFile_handle file = PackedFile_Open(path, mode);
    if (file != 0 && NeedsMarker(path, mode)) {
        int c = PackedFile_GetChar(file);
        if (c == gText_file_marker) {
            // The marker goes back so that the caller sees the file from its start. ReadTextLine
            // later skips that line, because '@' does not begin a data line.
            PackedFile_UngetC(c, file);
        } else {
            // The refused file has to be closed, or its handle would stay in use with nobody
            // holding it.
            PackedFile_Close(file);
            file = 0;
        }
    }
    if (file != 0) {
        return file;
    }
    if (gFull_install) {
        return 0;
    }
    // The decision is put off until an open has failed, and it must precede the test for 2 so that
    // this same open can already use the source.
    if (gInstall_source_state == 1) {
        DecideInstallSource();
    }
    if (gInstall_source_state == 2) {
        file = OpenFromInstallSource(path, mode);
    }
    // DisallowOpenToFail leaves the tolerance flag set, so in the game a
    // missing file is always handed back for the caller to report.
    if (file == 0 && !gAllow_open_to_fail) {
        char message[kPath_capacity + 64];
        std::snprintf(message, sizeof(message), "WRfopen( \"%s\", \"%s\" ) failed", path, mode);
        PDShowFatalErrorAndExit(message);
    }
    return file;
}

void AllowOpenToFail() { gAllow_open_to_fail = 1; }

void DisallowOpenToFail() {}

int GetSourceLocation(char* buffer) {
    char value[1024];
    if (buffer == nullptr || !HostRegGetString(kSource_key, kSource_value, value, sizeof(value))) {
        return 0;
    }
    // The length is bounded by the array, and the limit is checked before copying because buffer
    // is only promised to hold kSource_capacity bytes.
    size_t length = strnlen(value, sizeof(value));
    if (length >= (size_t)kSource_capacity) {
        return 0;  // longer than the value can be
    }
    std::memcpy(buffer, value, length + 1);
    return 1;
}

// Loops until a data line turns up. A line longer than 255 characters comes back in pieces: 300
// letters give one result of 255 and a next one of 45, since each PackedFile_GetS call takes what
// fits in the buffer.
char* ReadTextLine(tFile_handle file, char* dest) {
    char buffer[kText_line_capacity];
    for (;;) {
        if (PackedFile_GetS(buffer, sizeof(buffer), file) == nullptr) {
            dest[0] = 0;
            return nullptr;
        }
        char* p = buffer;
        while (*p == ' ' || *p == '\t') {
            p++;
        }
        // Line ends that follow in the file, and so any empty lines, go.
        for (;;) {
            // The first character that is no line end belongs to the next line and must be pushed
            // back, or that line would lose its first letter.
            int c = PackedFile_GetC(file);
            if (c == -1) {
                break;
            }
            if (c != '\r' && c != '\n') {
                PackedFile_UngetC(c, file);
                break;
            }
        }
        if (!IsDataLineStart((unsigned char)*p)) {
            continue;
        }
        size_t length = std::strlen(p);
        // Two passes are enough for a CR LF pair. A CR in the middle of a line is kept.
        for (int pass = 0; pass < 2 && length > 0 && IsLineEnd(p[length - 1]); pass++) {
            p[--length] = 0;
        }
        std::memcpy(dest, p, length + 1);
        return dest;
    }
}

int LineOfLastRead(tFile_handle file) {
    long end = PackedFile_Tell(file);
    if (end < 0) {
        return 0;
    }
    // The data line is the last line holding anything before the position:
    // the reader has consumed the line ends (and blank lines) after it. The
    // position is compared rather than characters counted, as a text-mode
    // stream hands back one character for a CR LF pair.
    PackedFile_Rewind(file);
    // For "@", "1", "// a comment", "2" and an empty line, last moves through 1, 2, 3 and 4 and
    // the empty line leaves it alone, so the result is 4.
    int line = 1, last = 0;
    bool content = false;
    // Stopping at the old position also puts the file back where it was, so reading can continue
    // after the call.
    while (PackedFile_Tell(file) < end) {
        int c = PackedFile_GetC(file);
        if (c == -1) {
            break;
        }
        if (c == '\n') {
            if (content) {
                last = line;
            }
            line++;
            content = false;
        } else if (c != '\r' && c != ' ' && c != '\t') {
            content = true;
        }
    }
    return content ? line : last;
}

// A file already entered keeps its first name, and handle 0 is ignored.
void RequireWholeFile(tFile_handle file, const char* name) {
    if (file == 0 || WholeFileOf(file) != nullptr) {
        return;
    }
    for (tWhole_file& whole : gWhole_files) {
        if (whole.file == 0) {
            whole = {file, name};
            return;
        }
    }
    // With every slot taken, slots are given up in turn from 0 to 7 and round again, whatever the
    // age of the entry in them.
    static int oldest = 0;
    gWhole_files[oldest] = {file, name};
    oldest = (oldest + 1) % kWhole_file_count;
}

void EndOfWholeFile(tFile_handle file) {
    tWhole_file* whole = WholeFileOf(file);
    if (whole == nullptr) {
        return;
    }
    // The name is cut to 200 characters so that the line number and closing bracket, at most 34
    // characters more, still fit in the 256 bytes.
    char where[kText_line_capacity];
    std::snprintf(where, sizeof(where), "%.200s (cut short after line %d)", whole->name, LineOfLastRead(file));
    *whole = tWhole_file{};
    // The entry was read for the message and then cleared before this call, so if FatalError comes
    // back, further reads past the end give empty values instead of a second error.
    FatalError(115, where);
}

void ForgetWholeFile(tFile_handle file) {
    if (tWhole_file* whole = WholeFileOf(file)) {
        *whole = tWhole_file{};
    }
}

char* GetNextTextLine(tFile_handle file, char* dest) {
    ServiceGameWhileLoading();
    return ReadTextLine(file, dest);
}

void ServiceGameWhileLoading() {
    uint32_t now = PDGetMilliseconds();
    // The unsigned difference stays right when the millisecond counter wraps: a last time of
    // 0xFFFFFFF0 and a now of 100 are 116 ms apart. Exactly 200 ms is still too early.
    if (now - gLast_loading_service > 200 && !gRace_in_progress) {
        gGame_hooks.service_sound();
        gGame_hooks.net_service(0);
        gLast_loading_service = now;
    }
}

// The first match wins, ignoring case, and null entries are skipped. A missing line gives the
// token "", which matches an empty keyword if the list has one.
int ReadLineKeyword(tFile_handle file, const char* const* keywords, int count) {
    tValue_line line;
    ReadValueLine(file, &line, 1);
    const char* token = line.Token(0);
    for (int i = 0; i < count; i++) {
        if (keywords[i] != nullptr && CompareNoCase(token, keywords[i]) == 0) {
            return i;
        }
    }
    return -1;
}

int ReadLineInt(tFile_handle file) {
    int value;
    int* out[] = {&value};
    ReadInts(file, out, 1);
    return value;
}

bool ReadLineWholeInt(tFile_handle file, int* value) {
    tValue_line line;
    ReadValueLine(file, &line, 1);
    const char* token = line.Token(0);
    *value = TokenInt(token);
    // One sign at most is stepped over, so "+3" passes, while "-" alone, "3x" and "+-3" fail.
    // *value has been set by then in each case.
    const char* digits = token + (token[0] == '-' || token[0] == '+' ? 1 : 0);
    size_t length = std::strspn(digits, "0123456789");
    if (length == 0 || digits[length] != 0) {
        return false;
    }
    // errno is what reveals overflow where long is as wide as int: strtol then returns a limit
    // that passes the range test. It must be cleared first, since strtol does not reset it.
    errno = 0;
    long parsed = std::strtol(token, nullptr, 10);
    return errno == 0 && parsed >= INT_MIN && parsed <= INT_MAX;
}

bool ReadLineCount(tFile_handle file, int* count) {
    tValue_line line;
    ReadValueLine(file, &line, 1);
    const char* token = line.Token(0);
    *count = TokenInt(token);
    // Nine digits reach 999999999, which fits an int, so no overflow test is needed. The ten
    // digits of 1234567890 are refused although *count receives the value.
    size_t digits = std::strspn(token, "0123456789");
    return digits > 0 && digits <= 9 && token[digits] == 0;
}

float ReadLineFloat(tFile_handle file) {
    float value;
    float* out[] = {&value};
    ReadFloats(file, out, 1, 1.0f);
    return value;
}

br_scalar ReadLineScalar(tFile_handle file) { return ReadLineFloat(file); }

float ReadLinePercent(tFile_handle file) {
    float value;
    float* out[] = {&value};
    ReadFloats(file, out, 1, 0.01f);
    return value;
}

void ReadLineTwoFloats(tFile_handle file, float* a, float* b) {
    float* out[] = {a, b};
    ReadFloats(file, out, 2, 1.0f);
}

void ReadLineFloatPair(tFile_handle file, float* a, float* b) { ReadLineTwoFloats(file, a, b); }

void ReadLineThreeFloats(tFile_handle file, float* a, float* b, float* c) {
    float* out[] = {a, b, c};
    ReadFloats(file, out, 3, 1.0f);
}

void ReadLineFloatTriple(tFile_handle file, float* a, float* b, float* c) { ReadLineThreeFloats(file, a, b, c); }

void ReadLineVector(tFile_handle file, br_vector3* v) { ReadLineThreeFloats(file, &v->v[0], &v->v[1], &v->v[2]); }

void ReadLineFourFloats(tFile_handle file, float* a, float* b, float* c, float* d) {
    float* out[] = {a, b, c, d};
    ReadFloats(file, out, 4, 1.0f);
}

void ReadLineFiveFloats(tFile_handle file, float* a, float* b, float* c, float* d, float* e) {
    float* out[] = {a, b, c, d, e};
    ReadFloats(file, out, 5, 1.0f);
}

// Elements without a value on the line become 0. The array must have room for count floats, as
// each one is written.
void ReadLineFloatArray(tFile_handle file, int count, float* array) {
    tValue_line line;
    ReadValueLine(file, &line, count);
    for (int i = 0; i < count; i++) {
        array[i] = TokenFloat(line.Token(i));
    }
}

void ReadLineTwoPercents(tFile_handle file, float* a, float* b) {
    float* out[] = {a, b};
    ReadFloats(file, out, 2, 0.01f);
}

void ReadLineThreePercents(tFile_handle file, float* a, float* b, float* c) {
    float* out[] = {a, b, c};
    ReadFloats(file, out, 3, 0.01f);
}

void ReadLineTwoInts(tFile_handle file, int* a, int* b) {
    int* out[] = {a, b};
    ReadInts(file, out, 2);
}

void ReadLineThreeInts(tFile_handle file, int* a, int* b, int* c) {
    int* out[] = {a, b, c};
    ReadInts(file, out, 3);
}

void ReadLineFourInts(tFile_handle file, int* a, int* b, int* c, int* d) {
    int* out[] = {a, b, c, d};
    ReadInts(file, out, 4);
}

void ReadLineIntAndString(tFile_handle file, int* a, char* s, size_t capacity) {
    tValue_line line;
    ReadValueLine(file, &line, 2);
    *a = TokenInt(line.Token(0));
    CopyToken(s, capacity, line.Token(1));
}

void ReadLineThreeIntsAndString(tFile_handle file, int* a, int* b, int* c, char* s, size_t capacity) {
    tValue_line line;
    ReadValueLine(file, &line, 4);
    *a = TokenInt(line.Token(0));
    *b = TokenInt(line.Token(1));
    *c = TokenInt(line.Token(2));
    CopyToken(s, capacity, line.Token(3));
}

void ReadLineString(tFile_handle file, char* s, size_t capacity) {
    tValue_line line;
    ReadValueLine(file, &line, 1);
    CopyToken(s, capacity, line.Token(0));
}

// A count of 0 or below drops nothing. The end of the file stops the loop early and raises no
// error, even for a file under RequireWholeFile, because ReadTextLine does not call
// EndOfWholeFile.
void SkipCountedLines(tFile_handle file) {
    int count = ReadLineInt(file);
    char line[kText_line_capacity];
    for (int i = 0; i < count; i++) {
        if (ReadTextLine(file, line) == nullptr) {
            break;
        }
    }
}

int DecimalDigitsToBits(int n) {
    unsigned pattern = 0;
    while (n != 0) {
        // The rightmost digit is taken first and is shifted furthest: 1101 delivers 1, 0, 1, 1 and
        // the pattern goes 1, 2, 5, 11.
        pattern = (pattern << 1) | (unsigned)(n % 10);
        n /= 10;
    }
    return (int)pattern;
}

void ReadInstallPaths() {
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "PATHS.TXT");
    if (!FileExists(path)) {
        gFull_install = 1;
        return;
    }
    gFull_install = 0;
    // A PATHS.TXT that exists but cannot be opened leaves the installation not full, unlike one
    // that is absent.
    FILE* file = HostFopen(path, "rt");
    if (file == nullptr) {
        return;
    }
    char line[kText_capacity] = "";
    int lines_read = 0;
    // The count is tested before reading, so a fourth line is not read and line still holds the
    // third.
    while (lines_read < 3 && ReadWholeLine(file, line, sizeof(line))) {
        lines_read++;
    }
    std::fclose(file);
    CutAtLineEnd(line);
    // The count matters as well as the text, since with fewer lines the buffer holds an earlier
    // one. The comparison is exact: "full" and "Full " do not match.
    gFull_install = lines_read == 3 && std::strcmp(line, "Full") == 0;
}
