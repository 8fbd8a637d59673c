// Strings, paths and text formatting.
#include "platform/utility.h"

#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/pd_services.h"

// Static storage starts as null pointers, which GetGameText answers with an empty string.
char* gGame_texts[kGame_text_count];

char gDir_separator[2] = "\\";

namespace {

const int kError_cant_open = 107;   // "Can't open '%'"
const int kError_mysterious = 178;  // "Mysterious "%" in %"

// Only the 26 ASCII letters change. Accented bytes pass through, whatever the locale.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// Splice goes on to write once its length check is passed, so this must not return. Only the first
// 63 characters are quoted.
[[noreturn]] void TextTooLong(const char* text) {
    char start[64];
    std::snprintf(start, sizeof(start), "%s", text);
    FatalError(kError_mysterious, "overlong text", start);
}

// Replaces `remove` characters at position by the insert text, keeping the
// whole within capacity (or within the original length when that is larger).
// Returns the position just after the inserted text.
char* Splice(char* text, size_t capacity, char* position, size_t remove, const char* insert, size_t insert_length) {
    size_t length = std::strlen(text);
    // A text already longer than capacity may keep its size but not grow.
    size_t limit = length + 1 > capacity ? length + 1 : capacity;
    // remove is part of length, so subtracting it first cannot wrap the unsigned value. A text of
    // 252 with 2 removed and 5 inserted becomes 255, which just fits in 256 bytes.
    size_t new_length = length - remove + insert_length;
    if (new_length + 1 > limit) {
        TextTooLong(text);
    }
    char* tail = position + remove;
    // The tail must move before the insert is written, or a longer insert would overwrite it. The
    // ranges may overlap, hence memmove, and the extra byte carries the terminator.
    std::memmove(position + insert_length, tail, std::strlen(tail) + 1);
    std::memcpy(position, insert, insert_length);
    return position + insert_length;
}

void SubstituteKey(char* text, char key, const char* insert) {
    // A key of 0 would match an '@' at the end of the text, and removing two characters there
    // would swallow the terminator.
    if (text == nullptr || key == 0) {
        return;
    }
    size_t insert_length = std::strlen(insert);
    char* p = text;
    while ((p = std::strchr(p, '@')) != nullptr) {
        if (p[1] == key) {
            // Going on after the insertion keeps an insert that contains its own key from being
            // replaced again without end.
            p = Splice(text, kText_capacity, p, 2, insert, insert_length);
        } else {
            p++;
        }
    }
}

}  // namespace

int JoinPath(char* dest, const char* folder, const char* name) {
    if (folder == nullptr) {
        folder = "";
    }
    size_t folder_length = std::strlen(folder);
    size_t name_length = (name != nullptr) ? std::strlen(name) : 0;
    size_t separator_length = std::strlen(gDir_separator);
    size_t total = folder_length + (name_length != 0 ? separator_length + name_length : 0);
    // Checked before anything is written. A folder of 200 and a name of 54 total 255 with the
    // separator and fit; a name of 55 does not.
    if (total + 1 > kPath_capacity) {
        char shown[kPath_capacity];
        std::snprintf(shown, sizeof(shown), "%s", folder);
        FatalError(kError_cant_open, shown);
    }
    // name may lie in dest's old contents; take a copy before writing.
    char name_copy[kPath_capacity];
    // total includes the name, so the check above also bounds this copy. An empty or null name
    // copies just a terminator.
    std::memcpy(name_copy, name_length != 0 ? name : "", name_length + 1);
    if (dest != folder) {
        // The folder's terminator goes along, so dest is complete when there is no name.
        std::memmove(dest, folder, folder_length + 1);
    }
    if (name_length != 0) {
        std::memcpy(dest + folder_length, gDir_separator, separator_length);
        std::memcpy(dest + folder_length + separator_length, name_copy, name_length + 1);
    }
    return 0;
}

int CompareNoCase(const char* a, const char* b) {
    for (;; a++, b++) {
        // Bytes are compared as unsigned, so those above 127 sort after ASCII. Lower-casing puts
        // '_' before the letters.
        int ca = (unsigned char)LowerChar(*a);
        int cb = (unsigned char)LowerChar(*b);
        // Equal characters that are both 0 end the loop with 0. A shorter string meets its 0 first
        // and sorts lower.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

void CopyUpperCase(char* dest, const char* src) {
    while ((*dest++ = UpperChar(*src++)) != 0) {
    }
}

void UpperCaseInPlace(char* s) {
    for (; *s != 0; s++) {
        *s = UpperChar(*s);
    }
}

void LowerCaseInPlace(char* s) {
    for (; *s != 0; s++) {
        *s = LowerChar(*s);
    }
}

int FileExists(const char* path) { return PDFileSizeAtLeast(path, nullptr, 0); }

long FileLength(tFile_handle file) {
    PackedFile_Seek(file, 0, 2);
    long length = PackedFile_Tell(file);
    // The caller's earlier position is not restored; reading resumes from the start.
    PackedFile_Rewind(file);
    return length;
}

void CutAtLineEnd(char* s) {
    char* p = std::strchr(s, '\n');
    if (p != nullptr) {
        *p = 0;
    }
    // Searches the text already cut at LF, so "one\r\ntwo" becomes "one\r" and then "one".
    p = std::strchr(s, '\r');
    if (p != nullptr) {
        *p = 0;
    }
}

tNamed_record* FindNamedRecord(const char* name, tNamed_record* list) {
    for (tNamed_record* record = list; record != nullptr; record = record->next) {
        // Records without a name are passed over, since the comparison reads both strings.
        if (record->name != nullptr && CompareNoCase(record->name, name) == 0) {
            return record;
        }
    }
    return nullptr;
}

void SubstituteStringArgList(char* text, size_t capacity, char* const* strings, int count) {
    char* p = text;
    for (int i = 0; i < count; i++) {
        p = std::strchr(p, '%');
        if (p == nullptr) {
            return;
        }
        const char* insert = "";
        if (strings[i] != nullptr) {
            // Cutting comes before the length is taken, so only the first line is inserted. A null
            // string removes its placeholder.
            CutAtLineEnd(strings[i]);
            insert = strings[i];
        }
        p = Splice(text, capacity, p, 1, insert, std::strlen(insert));
    }
}

void SubstituteNumber(char* text, char key, int n) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", n);
    SubstituteKey(text, key, digits);
}

void SubstituteChar(char* text, char key, char c) {
    char single[2] = {c, 0};
    SubstituteKey(text, key, single);
}

void SubstituteString(char* text, char key, const char* s) { SubstituteKey(text, key, s != nullptr ? s : ""); }

void FormatRaceTime(char* dest, int milliseconds, int, int force_minutes, int tenths) {
    // Rounds half up, in 64 bits so that adding 500 cannot overflow. 59499 gives 59 and 59500
    // gives 60.
    long long seconds = ((long long)milliseconds + 500) / 1000;
    // The rounded value picks the form, so 59500 prints "1:00" even when tenths are asked for.
    if (force_minutes || seconds >= 60) {
        std::snprintf(dest, 16, "%d:%02d", (int)(seconds / 60), (int)(seconds % 60));
    } else if (tenths) {
        std::snprintf(dest, 16, "%.1f", (double)milliseconds * 0.001);
    } else {
        std::snprintf(dest, 16, "%d", (int)seconds);
    }
}

char* FormatWithThousands(int n) {
    static char buffer[32];
    char plain[16];
    int length = std::snprintf(plain, sizeof(plain), "%i", n);
    char separator = GetGameText(294)[0];
    int digits_start = (plain[0] == '-') ? 1 : 0;
    int out = 0;
    for (int i = 0; i < length; i++) {
        int left = length - i;  // characters from here to the end
        // A separator goes where a multiple of three digits remains. 1234567 gets one with 6 left
        // and one with 3 left. The digits_start test keeps "-123" from becoming "-,123".
        if (separator != 0 && i > digits_start && left % 3 == 0) {
            buffer[out++] = separator;
        }
        buffer[out++] = plain[i];
    }
    buffer[out] = 0;
    return buffer;
}

char* GetGameText(int index) {
    // An empty string instead of null lets callers read the first character unchecked, as
    // FormatWithThousands does.
    static char empty[1] = "";
    if (index < 0 || index >= kGame_text_count || gGame_texts[index] == nullptr) {
        return empty;
    }
    return gGame_texts[index];
}

int CopyGameText(int index, char* dest) {
    const char* text = GetGameText(index);
    std::snprintf(dest, kText_capacity, "%s", text);
    // Measured on dest, so a text cut to 255 characters reports what was stored.
    return (int)std::strlen(dest) + 1;
}
