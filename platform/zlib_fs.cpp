// A file system over gzip streams.
#include "platform/zlib_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <climits>
#include <cstring>

#include "host/host.h"

namespace {

enum { kLinux_path_size = 4096 };

gzFile Stream(void* stream) { return static_cast<gzFile>(stream); }

// Opens a resolved path for both directions. Writing goes straight to gzopen; reading opens a
// descriptor first, so that the type check applies to the very file that is then read.
void* Open(const char* name, const char* mode) {
    if (name == nullptr) {
        return nullptr;
    }
    char path[kLinux_path_size];
    if (!HostResolvePath(name, path, sizeof(path))) {
        return nullptr;
    }
    if (mode == nullptr || mode[0] != 'r') {
        return gzopen(path, mode);
    }
    // Only a regular file is read: a FIFO or a device would block or never end.
    HostNoteFileRead(nullptr, name, 0);
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st;
    gzFile file = nullptr;
    // The non-blocking flag served only the open, so it is cleared again before zlib reads from
    // the descriptor.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
        file = gzdopen(fd, mode);
    } else {
        HostNoteFileFault(name);
    }
    if (file == nullptr) {
        // On success gzdopen owns the descriptor and gzclose closes it. On a refusal or a failed
        // gzdopen it still belongs to this function.
        close(fd);
    }
    return file;
}

// size x count as one read or write length; 0 when it does not fit.
unsigned Length(size_t size, size_t count) {
    // Dividing tests the product without overflowing: for size 4 the largest count is 1073741823.
    // The zero test comes first and guards the division.
    if (size == 0 || count == 0 || count > UINT_MAX / size) {
        return 0;
    }
    return static_cast<unsigned>(size * count);
}

}  // namespace

// The entries are matched by position, so their order must follow the fields of br_filesystem.
br_filesystem tZlib_filesystem = {
    "Zlib filesystem", ZlibFS_Attributes, ZlibFS_OpenRead, ZlibFS_OpenWrite, ZlibFS_Close,
    ZlibFS_Eof,        ZlibFS_GetChar,    ZlibFS_PutChar,  ZlibFS_Read,      ZlibFS_Write,
    ZlibFS_GetLine,    ZlibFS_PutLine,    ZlibFS_Advance,
};

br_uint32 ZlibFS_Attributes() { return 11; }

void* ZlibFS_OpenRead(const char* name, int* mode) {
    if (mode != nullptr) {
        *mode = BR_FS_MODE_BINARY;
    }
    return Open(name, "rb");
}

void* ZlibFS_OpenWrite(const char* name, int text) {
    if (text) {
        return nullptr;
    }
    return Open(name, "wb");
}

void ZlibFS_Close(void* stream) {
    if (stream != nullptr) {
        gzclose(Stream(stream));
    }
}

// The end is never reported here; callers notice it by -1 from ZlibFS_GetChar or a short count
// from ZlibFS_Read.
int ZlibFS_Eof(void*) { return 0; }

int ZlibFS_GetChar(void* stream) {
    if (stream == nullptr) {
        return -1;
    }
    // Unsigned, so a 0xFF byte comes back as 255 and stays distinct from the -1 for end or error.
    unsigned char byte = 0;
    return gzread(Stream(stream), &byte, 1) == 1 ? byte : -1;
}

void ZlibFS_PutChar(int c, void* stream) {
    if (stream != nullptr) {
        unsigned char byte = static_cast<unsigned char>(c);
        gzwrite(Stream(stream), &byte, 1);
    }
}

size_t ZlibFS_Read(void* buffer, size_t size, size_t count, void* stream) {
    unsigned length = Length(size, count);
    if (buffer == nullptr || stream == nullptr || length == 0) {
        return 0;
    }
    int result = gzread(Stream(stream), buffer, length);
    // Only whole elements count: 7 bytes read with size 2 give 3. A nonzero length implies a
    // nonzero size, so the division holds.
    return result <= 0 ? 0 : static_cast<size_t>(result) / size;
}

size_t ZlibFS_Write(const void* buffer, size_t size, size_t count, void* stream) {
    unsigned length = Length(size, count);
    if (buffer == nullptr || stream == nullptr || length == 0) {
        return 0;
    }
    int result = gzwrite(Stream(stream), buffer, length);
    return result <= 0 ? 0 : static_cast<size_t>(result) / size;
}

size_t ZlibFS_GetLine(char* buffer, size_t size, void* stream) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    size_t stored = 0;
    if (stream != nullptr) {
        // One place stays free for the terminator: size 4 stores at most 3 characters, and size 1
        // reads nothing.
        while (stored + 1 < size) {
            int c = ZlibFS_GetChar(stream);
            if (c < 0 || c == 0xFF || c == '\n') {
                break;
            }
            buffer[stored++] = static_cast<char>(c);
        }
    }
    buffer[stored] = '\0';
    return stored;
}

void ZlibFS_PutLine(const char* text, void* stream) {
    // gzputs adds no line feed of its own; it is written only after the text went out.
    if (text != nullptr && stream != nullptr && gzputs(Stream(stream), text) >= 0) {
        gzputc(Stream(stream), '\n');
    }
}

int ZlibFS_Advance(size_t count, void* stream) {
    if (count == 0 || stream == nullptr) {
        return -1;
    }
    // The result is that of the last one-byte read, not a count: 1 when all bytes were skipped, 0
    // when the stream ended early, negative on an error.
    int result = -1;
    for (size_t i = 0; i < count; i++) {
        unsigned char byte = 0;
        result = gzread(Stream(stream), &byte, 1);
        if (result <= 0) {
            break;
        }
    }
    return result;
}
