// Presented frames: the last one kept, shown (sdl), captured as PNG.
#include "host/host_audio_internal.h"
#include "host/host_backend.h"
#include "host/host_internal.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

namespace {

// Keeps a tightly packed copy of the newest accepted 16-bit frame and turns it into PNG files on
// request. HostPresentFrame drives the flow: it lets the backend's script run, copies the frame,
// writes the captures that are waiting, then hands the caller's pixels to the backend. Capture
// names queue up until a frame arrives or HostFramesFlushCaptures writes them from the kept frame.
// An empty frame buffer means that nothing has been presented since the start or the last reset.
std::vector<uint16_t> gLast_frame;
int gLast_width;
int gLast_height;
int gLast_is_565 = 1;
int gFrames_presented;
std::vector<std::string> gPending_captures;

// The largest frame side accepted.
const int kLargest_side = 16384;

// Width is bounded before it is doubled, so the product stays at or below 32768. A stride may
// exceed the row size: 320 pixels need at least 640 bytes, and anything beyond is padding.
// Negative strides fail.
int FrameFits(const uint16_t* pixels, int width, int height, int stride_bytes) {
    return pixels && width > 0 && height > 0 && width <= kLargest_side && height <= kLargest_side &&
           stride_bytes >= width * 2;
}

// An unset or empty variable falls back to the current directory; a folder "shots" and the name
// "a" give "shots/a.png".
std::string CapturePath(const std::string& name) {
    const char* folder = getenv("RUCKSTORM_CAPTURE_DIR");
    std::string path = (folder && *folder) ? folder : ".";
    if (path.back() != '/') path += '/';
    return path + name + ".png";
}

void WriteCaptures() {
    for (const std::string& name : gPending_captures) {
        std::string path = CapturePath(name);
        if (!HostWritePng(path.c_str(), gLast_frame.data(), gLast_width, gLast_height, gLast_width * 2, gLast_is_565))
            fprintf(stderr, "host: cannot write the capture %s\n", path.c_str());
    }
    // Names whose write failed are dropped too, so they are not retried on the next frame.
    gPending_captures.clear();
}

}  // namespace

void HostFramesRequestCapture(const char* name) { gPending_captures.push_back(name); }

void HostFramesFlushCaptures() {
    if (gPending_captures.empty()) return;
    // Without a kept frame the requests are reported and discarded rather than left for a later
    // frame.
    if (gLast_frame.empty()) {
        for (const std::string& name : gPending_captures)
            fprintf(stderr, "host: no frame was presented for the capture %s\n", name.c_str());
        gPending_captures.clear();
        return;
    }
    WriteCaptures();
}

void HostFramesReset() {
    gLast_frame.clear();
    gLast_width = 0;
    gLast_height = 0;
    gFrames_presented = 0;
    gPending_captures.clear();
}

void HostPresentFrame(const uint16_t* pixels, int width, int height, int stride_bytes, int is_565) {
    HostEnsureInit();
    // A rejected frame changes nothing: the previous one stays, the count stands still and the
    // script is not pumped.
    if (!FrameFits(pixels, width, height, stride_bytes)) return;
    // A capture due now takes this frame.
    HostBackend().pump_script();
    gLast_frame.resize(static_cast<size_t>(width) * height);
    const unsigned char* row = reinterpret_cast<const unsigned char*>(pixels);
    for (int y = 0; y < height; y++) {
        // Copying only width * 2 bytes drops row padding, which is why WriteCaptures passes
        // gLast_width * 2 as the stride.
        memcpy(&gLast_frame[static_cast<size_t>(y) * width], row, static_cast<size_t>(width) * 2);
        row += stride_bytes;
    }
    gLast_width = width;
    gLast_height = height;
    gLast_is_565 = is_565 ? 1 : 0;
    gFrames_presented++;
    if (!gPending_captures.empty()) WriteCaptures();
    HostBackend().present(pixels, width, height, stride_bytes, is_565);
    HostAudioFrameShown();
}

// The returned pointer refers to the kept buffer itself, so it holds only until the next accepted
// frame or reset. Each output pointer may be null.
int HostLastFrame(const uint16_t** pixels, int* width, int* height) {
    if (gLast_frame.empty()) return 0;
    if (pixels) *pixels = gLast_frame.data();
    if (width) *width = gLast_width;
    if (height) *height = gLast_height;
    return 1;
}

int HostFramesPresented() { return gFrames_presented; }

namespace {

void PngError(png_structp png, png_const_charp message) {
    fprintf(stderr, "host: PNG: %s\n", message);
    // libpng requires an error handler not to return; this jump lands at the setjmp in
    // HostWritePng, which cleans up.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

}  // namespace

// Returns 1 only when the whole file was written and closed; failures after the open delete the
// partial file.
int HostWritePng(const char* linux_path, const uint16_t* pixels, int width, int height, int stride_bytes, int is_565) {
    if (!linux_path || !FrameFits(pixels, width, height, stride_bytes)) return 0;
    FILE* file = fopen(linux_path, "wb");
    if (!file) return 0;
    unsigned char* row = static_cast<unsigned char*>(malloc(static_cast<size_t>(width) * 3));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!row || !png || !info) {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        free(row);
        fclose(file);
        remove(linux_path);
        return 0;
    }
    // Errors from the png calls below come back here with a nonzero value. The pointers released
    // here are all set before setjmp and unchanged after it, so their values are still reliable
    // after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        free(row);
        fclose(file);
        remove(linux_path);
        return 0;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const unsigned char* source = reinterpret_cast<const unsigned char*>(pixels);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint16_t p;
            // memcpy reads the pixel without needing 2-byte alignment, which an odd stride would
            // break.
            memcpy(&p, source + static_cast<size_t>(x) * 2, 2);
            unsigned r, g, b;
            if (is_565) {
                r = (p >> 11) & 31;
                g = (p >> 5) & 63;
                b = p & 31;
                // Repeating the top bits in the low ones stretches the range fully: 63 becomes 252
                // | 3 = 255, and 32 becomes 128 | 2 = 130.
                g = (g << 2) | (g >> 4);
            } else {
                r = (p >> 10) & 31;
                g = (p >> 5) & 31;
                b = p & 31;
                g = (g << 3) | (g >> 2);
            }
            row[x * 3] = static_cast<unsigned char>((r << 3) | (r >> 2));
            row[x * 3 + 1] = static_cast<unsigned char>(g);
            row[x * 3 + 2] = static_cast<unsigned char>((b << 3) | (b >> 2));
        }
        png_write_row(png, row);
        source += stride_bytes;
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    free(row);
    // Buffered data may reach the disk only at fclose, so a full disk can first show up here.
    int closed = fclose(file) == 0;
    if (!closed) remove(linux_path);
    return closed;
}
