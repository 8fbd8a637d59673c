// The kit's file system table and the default one over the C library.
// The default table opens files through the host, so Windows paths work.
#include "kit/filesystem.h"

#include <cstdio>
#include <cstring>

#include "host/host.h"

namespace {

br_uint32 StdioAttributes(void) {
    return BR_FS_ATTR_READABLE | BR_FS_ATTR_WRITEABLE | BR_FS_ATTR_HAS_TEXT | BR_FS_ATTR_HAS_BINARY |
           BR_FS_ATTR_HAS_ADVANCE;
}

void* StdioOpenRead(const char* name, int* mode) {
    if (!name) return nullptr;
    if (mode) *mode = BR_FS_MODE_BINARY;
    return HostFopen(name, "rb");
}

void* StdioOpenWrite(const char* name, int text) {
    if (!name) return nullptr;
    return HostFopen(name, text ? "wt" : "wb");
}

void StdioClose(void* f) {
    if (f) std::fclose(static_cast<FILE*>(f));
}

// feof reports the end only after a read has run into it, not when the last byte has been read.
int StdioEof(void* f) { return std::feof(static_cast<FILE*>(f)); }

int StdioGetChar(void* f) {
    int c = std::getc(static_cast<FILE*>(f));
    // The C standard only promises that EOF is negative, while the table promises -1.
    return c == EOF ? -1 : c;
}

void StdioPutChar(int c, void* f) { std::putc(c, static_cast<FILE*>(f)); }

br_size_t StdioRead(void* buf, br_size_t size, br_size_t n, void* f) {
    return std::fread(buf, size, n, static_cast<FILE*>(f));
}

br_size_t StdioWrite(const void* buf, br_size_t size, br_size_t n, void* f) {
    return std::fwrite(buf, size, n, static_cast<FILE*>(f));
}

// Strips every trailing line feed and carriage return, so "ab\r\n" gives 2. An empty line and the
// end of the file both return 0. A line too long for the buffer comes in pieces: with size 4,
// "abcdef" gives "abc" and then "def".
br_size_t StdioGetLine(char* buf, br_size_t size, void* f) {
    if (!buf || size == 0) return 0;
    // fgets takes an int, so larger sizes are capped.
    if (!std::fgets(buf, (int)(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), static_cast<FILE*>(f))) {
        buf[0] = 0;
        return 0;
    }
    br_size_t n = std::strlen(buf);
    while (n && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;
    return n;
}

void StdioPutLine(const char* text, void* f) {
    std::fputs(text ? text : "", static_cast<FILE*>(f));
    std::fputc('\n', static_cast<FILE*>(f));
}

// Moves on from the current position and returns 0 on success, as fseek does.
int StdioAdvance(br_size_t count, void* f) { return std::fseek(static_cast<FILE*>(f), (long)count, SEEK_CUR); }

br_filesystem gStdio = {
    "Standard C library", StdioAttributes, StdioOpenRead, StdioOpenWrite, StdioClose,   StdioEof,     StdioGetChar,
    StdioPutChar,         StdioRead,       StdioWrite,    StdioGetLine,   StdioPutLine, StdioAdvance,
};

// Never null, so the calls below test only the single entries.
br_filesystem* gFs = &gStdio;

}  // namespace

// Open files do not remember their table. A file must be closed before another table goes in, or
// its handle would be passed to functions that did not make it.
br_filesystem* BrFilesystemSet(br_filesystem* fs) {
    br_filesystem* old = gFs;
    gFs = fs ? fs : &gStdio;
    return old;
}

br_filesystem* BrFilesystemGet(void) { return gFs; }

br_filesystem* BrStdioFilesystem(void) { return &gStdio; }

br_uint32 BrFileAttributes(void) { return gFs->attributes ? gFs->attributes() : 0; }

void* BrFileOpenRead(const char* name, int* mode) {
    // A local mode means the table always gets a valid pointer, and the caller reads binary if the
    // entry is missing or sets nothing.
    int m = BR_FS_MODE_BINARY;
    void* f = gFs->open_read ? gFs->open_read(name, &m) : nullptr;
    if (mode) *mode = m;
    return f;
}

void* BrFileOpenWrite(const char* name, int text) { return gFs->open_write ? gFs->open_write(name, text) : nullptr; }

void BrFileClose(void* file) {
    if (file && gFs->close) gFs->close(file);
}

// A null file or a missing entry counts as the end, so that loops reading until the end stop.
int BrFileEof(void* file) { return file && gFs->eof ? gFs->eof(file) : 1; }

int BrFileGetChar(void* file) { return file && gFs->get_char ? gFs->get_char(file) : -1; }

void BrFilePutChar(int c, void* file) {
    if (file && gFs->put_char) gFs->put_char(c, file);
}

br_size_t BrFileRead(void* buffer, br_size_t size, br_size_t count, void* file) {
    if (!file || !buffer || !gFs->read || size == 0) return 0;
    br_size_t n = gFs->read(buffer, size, count, file);
    // Holds the result to what was asked for, so a table that reports too much cannot lead the
    // caller past its buffer.
    return n > count ? count : n;
}

br_size_t BrFileWrite(const void* buffer, br_size_t size, br_size_t count, void* file) {
    if (!file || !buffer || !gFs->write || size == 0) return 0;
    return gFs->write(buffer, size, count, file);
}

br_size_t BrFileGetLine(char* buffer, br_size_t size, void* file) {
    if (!buffer || size == 0) return 0;
    // Terminated before anything can fail, so the caller has an empty string on every early return
    // below.
    buffer[0] = 0;
    if (!file || !gFs->get_line) return 0;
    br_size_t n = gFs->get_line(buffer, size, file);
    // Keeps the terminator inside the buffer whatever the table reports: with size 4 and a result
    // of 6, n becomes 3.
    if (n >= size) n = size - 1;
    buffer[n] = 0;
    return n;
}

void BrFilePutLine(const char* text, void* file) {
    if (file && gFs->put_line) gFs->put_line(text, file);
}

int BrFileAdvance(br_size_t count, void* file) { return file && gFs->advance ? gFs->advance(count, file) : -1; }
