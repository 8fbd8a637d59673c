// Helpers shared by the kit's tests: captured diagnostics and an in-memory
// file system.
#ifndef KIT_KIT_TEST_SUPPORT_H
#define KIT_KIT_TEST_SUPPORT_H

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kit/diag.h"
#include "kit/filesystem.h"

namespace kit_test {

// Records warnings and failures instead of printing them or ending the run.
class DiagCapture {
  public:
    // Installs the handler and starts with empty lists. The lists are static because the callbacks
    // carry no object, so a second capture made while one is alive shares and clears them.
    DiagCapture() {
        previous_ = BrDiagHandlerSet(&handler_);
        Clear();
    }
    ~DiagCapture() { BrDiagHandlerSet(previous_); }
    // A copy would restore the previous handler a second time when destroyed.
    DiagCapture(const DiagCapture&) = delete;
    DiagCapture& operator=(const DiagCapture&) = delete;

    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> w;
        return w;
    }
    static std::vector<std::string>& Failures() {
        static std::vector<std::string> f;
        return f;
    }
    static void Clear() {
        Warnings().clear();
        Failures().clear();
    }
    // Matches any part of a warning's text, so tests need not repeat the full message.
    static bool Warned(const std::string& part) {
        for (const std::string& w : Warnings())
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

  private:
    static void Warn(const char* m) { Warnings().push_back(m); }
    static void Fail(const char* m) { Failures().push_back(m); }
    br_diaghandler handler_{"test capture", Warn, Fail};
    const br_diaghandler* previous_;
};

// Files held in memory, installed as the kit's file system while alive.
class MemoryFs {
  public:
    // Empties the file map, so a test must add its files after constructing this object, not
    // before.
    MemoryFs() {
        table_ = br_filesystem{"memory", Attributes, OpenRead, OpenWrite, Close,   Eof,    GetChar,
                               PutChar,  Read,       Write,    GetLine,   PutLine, Advance};
        previous_ = BrFilesystemSet(&table_);
        Files().clear();
        Opens() = 0;
    }
    ~MemoryFs() {
        BrFilesystemSet(previous_);
        Files().clear();
    }
    MemoryFs(const MemoryFs&) = delete;
    MemoryFs& operator=(const MemoryFs&) = delete;

    static std::map<std::string, std::vector<unsigned char>>& Files() {
        static std::map<std::string, std::vector<unsigned char>> files;
        return files;
    }
    static int& Opens() {
        static int n;
        return n;
    }

  private:
    // Holds the file's name rather than its data; each call looks the contents up again, so
    // changes to the map show through open handles.
    struct Handle {
        std::string name;
        size_t pos;
        bool writing;
    };
    static br_uint32 Attributes(void) { return BR_FS_ATTR_READABLE | BR_FS_ATTR_WRITEABLE | BR_FS_ATTR_HAS_BINARY; }
    // Unknown names give null and are not counted: Opens holds successful opens for reading only.
    static void* OpenRead(const char* name, int* mode) {
        if (!name || !Files().count(name)) return nullptr;
        if (mode) *mode = BR_FS_MODE_BINARY;
        Opens()++;
        return new Handle{name, 0, false};
    }
    // Creates the file or empties an existing one at once, before anything is written.
    static void* OpenWrite(const char* name, int) {
        if (!name) return nullptr;
        Files()[name].clear();
        return new Handle{name, 0, true};
    }
    static void Close(void* f) { delete static_cast<Handle*>(f); }
    static int Eof(void* f) {
        Handle* h = static_cast<Handle*>(f);
        // True as soon as the last byte has been read, without a failed read first as C's feof
        // needs.
        return h->pos >= Files()[h->name].size();
    }
    static int GetChar(void* f) {
        Handle* h = static_cast<Handle*>(f);
        auto& d = Files()[h->name];
        return h->pos < d.size() ? d[h->pos++] : -1;
    }
    // Always adds at the end of the file; the handle's position plays no part in writing.
    static void PutChar(int c, void* f) { Files()[static_cast<Handle*>(f)->name].push_back((unsigned char)c); }
    static br_size_t Read(void* buf, br_size_t size, br_size_t n, void* f) {
        Handle* h = static_cast<Handle*>(f);
        auto& d = Files()[h->name];
        if (h->pos >= d.size()) return 0;
        // Only whole items are read. With 10 bytes left, size 4 and n 3, it copies 2 items, moves
        // on by 8 and leaves 2 bytes. size must not be 0, as it divides here.
        br_size_t avail = (d.size() - h->pos) / size;
        if (n > avail) n = avail;
        std::memcpy(buf, d.data() + h->pos, n * size);
        h->pos += n * size;
        return n;
    }
    static br_size_t Write(const void* buf, br_size_t size, br_size_t n, void* f) {
        auto& d = Files()[static_cast<Handle*>(f)->name];
        const unsigned char* p = static_cast<const unsigned char*>(buf);
        d.insert(d.end(), p, p + size * n);
        return n;
    }
    // Reads up to size - 1 characters and ends them with a zero, so size must be at least 1. The
    // newline is consumed but not stored. For "abcdef" and size 4 it gives "abc", and the next
    // call starts at "d". A blank line and the end of the file both return 0; Eof tells them
    // apart.
    static br_size_t GetLine(char* buf, br_size_t size, void* f) {
        br_size_t n = 0;
        int c;
        while (n + 1 < size && (c = GetChar(f)) != -1 && c != '\n') buf[n++] = (char)c;
        buf[n] = 0;
        return n;
    }
    static void PutLine(const char* text, void* f) {
        for (const char* p = text; *p; p++) PutChar(*p, f);
        PutChar('\n', f);
    }
    static int Advance(br_size_t count, void* f) {
        // May move past the end without an error; Eof is then true, GetChar gives -1 and Read
        // gives 0.
        static_cast<Handle*>(f)->pos += count;
        return 0;
    }
    br_filesystem table_;
    br_filesystem* previous_;
};

}  // namespace kit_test

#endif
