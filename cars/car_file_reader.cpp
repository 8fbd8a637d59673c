// Checked reading of the car's text files.
#include "cars/car_file_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"

// The checks below go straight on to use the value after calling this, so it must never return.
void CarFileFault(const tCar_reader* reader) {
    char where[kText_line_capacity];
    std::snprintf(where, sizeof(where), "%s (line %d)", reader->file_name, LineOfLastRead(reader->file));
    FatalError(115, where);
}

void ReadCarLine(const tCar_reader* reader, tCar_line* line, const char* extra_delimiters) {
    GetNextTextLine(reader->file, line->text);
    // Four delimiters and the terminator leave room for 11 extra ones; further ones are cut off.
    char delimiters[16] = "\t ,/";
    std::strncat(delimiters, extra_delimiters, sizeof(delimiters) - std::strlen(delimiters) - 1);
    line->count = 0;
    char* p = line->text;
    // Splits in place: the tokens point into line->text, so a copied tCar_line would still point
    // into the first one. Runs of delimiters count as one, so "1,,2" gives two tokens. Tokens past
    // kCar_line_tokens are dropped.
    while (line->count < kCar_line_tokens) {
        p += std::strspn(p, delimiters);
        if (*p == 0) {
            break;
        }
        line->tokens[line->count++] = p;
        p += std::strcspn(p, delimiters);
        if (*p != 0) {
            *p++ = 0;
        }
    }
}

int TokenAsInt(const char* token) {
    errno = 0;
    long value = std::strtol(token, nullptr, 10);
    // Saturates instead of wrapping. The comparison serves a long wider than int, ERANGE one of
    // the same size. Text without digits gives 0.
    if (value > INT_MAX || (errno == ERANGE && value > 0)) {
        return INT_MAX;
    }
    if (value < INT_MIN || (errno == ERANGE && value < 0)) {
        return INT_MIN;
    }
    return (int)value;
}

float TokenAsFloat(const char* token) {
    float value = std::strtof(token, nullptr);
    // Infinity, NaN and overflowing numbers such as 1e99 become 0.
    return std::isfinite(value) ? value : 0.0f;
}

float FiniteTokenAsFloat(const tCar_reader* reader, const char* token) {
    char* end = nullptr;
    float value = std::strtof(token, &end);
    // An end still at token means that no number was read, which TokenAsFloat would pass as 0.
    if (end == token || !std::isfinite(value)) {
        CarFileFault(reader);
    }
    return value;
}

void CopyCarToken(const tCar_reader* reader, char* dest, size_t capacity, const char* token) {
    size_t length = std::strlen(token);
    // Equal length is refused too, since the terminator needs a byte: 14 bytes hold 13 characters.
    if (length >= capacity) {
        CarFileFault(reader);
    }
    std::memcpy(dest, token, length + 1);
}

void ReadCarString(const tCar_reader* reader, char* dest, size_t capacity) {
    tCar_line line;
    ReadCarLine(reader, &line);
    CopyCarToken(reader, dest, capacity, line.Token(0));
}

int ReadCarCount(const tCar_reader* reader, int at_most) {
    int count = ReadLineInt(reader->file);
    if (count < 0 || count > at_most) {
        CarFileFault(reader);
    }
    return count;
}

void RequireNonZero(const tCar_reader* reader, float value) {
    // Written as a negated comparison, here and in RequirePositive, so that NaN is refused as
    // well.
    if (!(std::fabs(value) > 0.0f)) {
        CarFileFault(reader);
    }
}

void RequirePositive(const tCar_reader* reader, float value) {
    if (!(value > 0.0f)) {
        CarFileFault(reader);
    }
}

int IsPlainFileName(const char* name) {
    // Empty names are refused, and so is ".." anywhere, even in "a..b".
    return name[0] != 0 && std::strpbrk(name, "\\/:") == nullptr && std::strstr(name, "..") == nullptr;
}

void RequirePlainFileName(const tCar_reader* reader, const char* name) {
    if (!IsPlainFileName(name)) {
        CarFileFault(reader);
    }
}
