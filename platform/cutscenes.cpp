// Cut-scenes through FFmpeg's Smacker demuxer and decoder, read through the
// host's files, and the loading screen.
#include "platform/cutscenes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/game_hooks.h"
#include "platform/keyboard.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

enum { kMovie_io_buffer_size = 32768, kLoading_music_track = 9998 };

// One open movie. It owns its file, the FFmpeg objects and the buffer inside io, and CloseMovie
// releases them; members not yet made are null, so a half-opened movie can be closed too. Its
// address is handed to io for the read and seek callbacks, so the struct must not move while open.
struct tMovie {
    FILE* file;
    AVIOContext* io;
    AVFormatContext* format;
    AVCodecContext* codec;
    AVPacket* packet;
    AVFrame* frame;
    int stream;
    // Set once the file has run out and the decoder was told so; from then on it only gives back
    // what it still holds.
    int draining;
    int frames_decoded;
    uint32_t palette[256];
    int palette_changed;
    uint32_t end_ms;
};

namespace {

// AVIO's read callback: a short read is passed on as it is, and nothing read becomes AVERROR_EOF,
// since 0 is no valid answer here. A read error looks like the end too.
int ReadMovieBytes(void* opaque, uint8_t* buffer, int size) {
    size_t got = std::fread(buffer, 1, (size_t)size, static_cast<tMovie*>(opaque)->file);
    return got > 0 ? (int)got : AVERROR_EOF;
}

int64_t SeekMovie(void* opaque, int64_t offset, int whence) {
    FILE* file = static_cast<tMovie*>(opaque)->file;
    // A query for the file's size, not a move: the position is put back, since AVIO goes on
    // reading from where it was.
    if (whence == AVSEEK_SIZE) {
        off_t here = ftello(file);
        fseeko(file, 0, SEEK_END);
        off_t size = ftello(file);
        fseeko(file, here, SEEK_SET);
        return size;
    }
    if (fseeko(file, (off_t)offset, whence & ~AVSEEK_FORCE) != 0) {
        return -1;
    }
    return ftello(file);
}

// The movie paths tried for a name: the data folder's, then the
// installation source's. 0 when there is none.
int MoviePath(int which, const char* name, char* path) {
    if (which == 0) {
        JoinPath(path, gApplication_path, "CUTSCENE");
        JoinPath(path, path, name);
        return 1;
    }
    char source[kPath_capacity];
    if (!GetSourceLocation(source)) {
        return 0;
    }
    size_t length = std::strlen(source);
    const char* separator = length > 0 && source[length - 1] == gDir_separator[0] ? "" : gDir_separator;
    int written = std::snprintf(path, kPath_capacity, "%s%sDATA%sCUTSCENE%s%s", source, separator, gDir_separator,
                                gDir_separator, name);
    // A path that snprintf had to cut is rejected, as written is the length it would have needed.
    // The data folder's path is not tested for a file; there OpenMovie's failure does that.
    return written > 0 && written < kPath_capacity && FileExists(path);
}

bool UsableScreen(const br_pixelmap* screen) {
    return screen->type == BR_PMT_INDEX_8 || screen->type == BR_PMT_RGB_555 || screen->type == BR_PMT_RGB_565;
}

}  // namespace

tMovie* OpenMovie(const char* path) {
    av_log_set_level(AV_LOG_QUIET);
    FILE* file = HostFopen(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    tMovie* movie = new tMovie();
    movie->file = file;
    movie->stream = -1;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kMovie_io_buffer_size));
    movie->io = buffer != nullptr
                    ? avio_alloc_context(buffer, kMovie_io_buffer_size, 0, movie, ReadMovieBytes, nullptr, SeekMovie)
                    : nullptr;
    movie->format = avformat_alloc_context();
    if (movie->io == nullptr || movie->format == nullptr) {
        av_free(buffer);
        CloseMovie(movie);
        return nullptr;
    }
    movie->format->pb = movie->io;
    // Marks pb as the caller's, so that avformat_close_input leaves it alone and CloseMovie frees
    // it.
    movie->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the Smacker demuxer reads these files: nothing else is probed.
    if (avformat_open_input(&movie->format, "", av_find_input_format("smk"), nullptr) < 0) {
        movie->format = nullptr;  // freed by the failed open
        DebugPrintf("Movie '%s' is not a movie", path);
        CloseMovie(movie);
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    movie->stream = av_find_best_stream(movie->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (movie->stream < 0 || decoder == nullptr) {
        CloseMovie(movie);
        return nullptr;
    }
    movie->codec = avcodec_alloc_context3(decoder);
    movie->packet = av_packet_alloc();
    movie->frame = av_frame_alloc();
    if (movie->codec == nullptr || movie->packet == nullptr || movie->frame == nullptr ||
        avcodec_parameters_to_context(movie->codec, movie->format->streams[movie->stream]->codecpar) < 0 ||
        avcodec_open2(movie->codec, decoder, nullptr) < 0) {
        DebugPrintf("Movie '%s' cannot be decoded", path);
        CloseMovie(movie);
        return nullptr;
    }
    return movie;
}

// The format goes while io still exists, and the file goes last because io reads through it. Null
// is accepted.
void CloseMovie(tMovie* movie) {
    if (movie == nullptr) {
        return;
    }
    av_frame_free(&movie->frame);
    av_packet_free(&movie->packet);
    avcodec_free_context(&movie->codec);
    if (movie->format != nullptr) {
        avformat_close_input(&movie->format);
    }
    if (movie->io != nullptr) {
        // libavformat may have replaced the buffer given in OpenMovie, so the one io holds now is
        // freed; avio_context_free does not free it.
        av_freep(&movie->io->buffer);
        avio_context_free(&movie->io);
    }
    if (movie->file != nullptr) {
        std::fclose(movie->file);
    }
    delete movie;
}

int MovieWidth(const tMovie* movie) { return movie->codec->width; }
int MovieHeight(const tMovie* movie) { return movie->codec->height; }

// Asks the decoder for a frame first and feeds it a packet only when it wants more (EAGAIN), until
// a frame comes out. On success the pixels stay in movie->frame until the next call, which
// overwrites them, and palette, palette_changed and end_ms describe that same frame.
int DecodeMovieFrame(tMovie* movie) {
    for (;;) {
        int result = avcodec_receive_frame(movie->codec, movie->frame);
        if (result == 0) {
            AVFrame* frame = movie->frame;
            if (frame->format != AV_PIX_FMT_PAL8 || frame->data[0] == nullptr || frame->data[1] == nullptr ||
                frame->width <= 0 || frame->height <= 0) {
                return 0;
            }
            uint32_t palette[256];
            std::memcpy(palette, frame->data[1], sizeof(palette));
            // The top byte of FFmpeg's palette entries is alpha; without it the entries are
            // 0x00RRGGBB and compare by colour alone.
            for (uint32_t& entry : palette) {
                entry &= 0xFFFFFF;
            }
            movie->palette_changed =
                movie->frames_decoded == 0 || std::memcmp(palette, movie->palette, sizeof(palette)) != 0;
            std::memcpy(movie->palette, palette, sizeof(palette));
            AVRational time_base = movie->format->streams[movie->stream]->time_base;
            int64_t pts =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : movie->frames_decoded;
            // The end of a frame is the start of the next, pts + 1. With a time base of 100 ms,
            // pts 2 gives 300; working from the start of the movie keeps rounding from adding up.
            movie->end_ms = (uint32_t)av_rescale_q(pts + 1, time_base, AVRational{1, 1000});
            movie->frames_decoded++;
            return 1;
        }
        if (result != AVERROR(EAGAIN) || movie->draining) {
            return 0;
        }
        if (av_read_frame(movie->format, movie->packet) < 0) {
            avcodec_send_packet(movie->codec, nullptr);
            movie->draining = 1;
            continue;
        }
        if (movie->packet->stream_index == movie->stream) {
            // A packet the decoder refuses is dropped; the next one follows.
            avcodec_send_packet(movie->codec, movie->packet);
        }
        av_packet_unref(movie->packet);
    }
}

const uint8_t* MovieFramePixels(const tMovie* movie, int* pitch) {
    *pitch = movie->frame->linesize[0];
    return movie->frame->data[0];
}

const uint32_t* MoviePalette(const tMovie* movie) { return movie->palette; }
int MoviePaletteChanged(const tMovie* movie) { return movie->palette_changed; }
uint32_t MovieFrameEndMs(const tMovie* movie) { return movie->end_ms; }

void FitMovieRectangle(int width, int height, int screen_width, int screen_height, int* x, int* y, int* out_width,
                       int* out_height) {
    int w, h;
    if (width <= 0 || height <= 0) {
        w = h = 0;
    } else if (width <= screen_width && height <= screen_height) {
        // The smaller of the two whole quotients fits both ways: 320 x 200 on 640 x 480 gives
        // min(2, 2) = 2, so 640 x 400.
        int k = screen_width / width < screen_height / height ? screen_width / width : screen_height / height;
        w = width * k;
        h = height * k;
    } else if ((int64_t)width * screen_height > (int64_t)height * screen_width) {
        // Wider than the screen's shape, so the width fills it: 1280 x 480 on 640 x 480 becomes
        // 640 x 240. The products are taken in 64 bits because two large sizes could overflow an
        // int.
        w = screen_width;
        h = (int)((int64_t)height * screen_width / width);
    } else {
        h = screen_height;
        w = (int)((int64_t)width * screen_height / height);
    }
    *out_width = w > 0 || width <= 0 ? w : 1;
    *out_height = h > 0 || height <= 0 ? h : 1;
    *x = (screen_width - *out_width) / 2;
    *y = (screen_height - *out_height) / 2;
}

void DrawMovieFrame(const tMovie* movie, br_pixelmap* dest) {
    if (dest == nullptr || dest->pixels == nullptr || !UsableScreen(dest)) {
        return;
    }
    const AVFrame* frame = movie->frame;
    int x0, y0, w, h;
    FitMovieRectangle(frame->width, frame->height, dest->width, dest->height, &x0, &y0, &w, &h);
    int size = (int)BrPixelmapPixelSize(dest->type);
    // The 256 palette colours are packed once per frame rather than once per pixel; an 8-bit
    // screen takes the indices as they are and relies on the caller having set the palette.
    uint16_t colours[256];
    for (int i = 0; i < 256; i++) {
        uint32_t e = movie->palette[i];
        colours[i] = (uint16_t)PackPixelColour(dest, (e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF, 255);
    }
    for (int row = 0; row < h; row++) {
        // Nearest source row: with 4 rows drawn as 8, rows 2 and 3 both take row 1. Since row < h,
        // the result stays below the frame's height.
        const uint8_t* in = frame->data[0] + (int64_t)(row * (int64_t)frame->height / h) * frame->linesize[0];
        uint8_t* out = static_cast<uint8_t*>(BrPixelmapPixelAddress(dest, x0, y0 + row));
        for (int column = 0; column < w; column++, out += size) {
            uint8_t index = in[(int64_t)column * frame->width / w];
            if (size == 1) {
                *out = index;
            } else {
                std::memcpy(out, &colours[index], 2);
            }
        }
    }
}

// The screen is checked before the music is stopped, so an unusable one leaves music and picture
// as they were; a missing movie is found out only after the music was stopped and the screen
// cleared.
void PlaySmackerMovie(const char* name) {
    if (gNo_cutscenes || gBack_screen == nullptr) {
        return;
    }
    if (!UsableScreen(gBack_screen)) {
        PDEnterDebugger("Unexpected backscreen format for Smacker player");
        return;
    }
    gGame_hooks.stop_music();
    ClearEntireScreen();
    tMovie* movie = nullptr;
    char path[kPath_capacity];
    for (int which = 0; which < 2 && movie == nullptr; which++) {
        if (MoviePath(which, name, path)) {
            movie = OpenMovie(path);
        }
    }
    if (movie == nullptr) {
        PDServiceMessages();
        return;
    }
    br_pixelmap* palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    uint32_t start = PDGetMilliseconds();
    bool stopped = false;
    while (!stopped && DecodeMovieFrame(movie)) {
        if (gBack_screen->type == BR_PMT_INDEX_8 && MoviePaletteChanged(movie)) {
            // The palette pixelmap has 32 bits a pixel, so the entries are copied as they stand;
            // on 16-bit screens DrawMovieFrame applies the palette instead.
            std::memcpy(palette->pixels, MoviePalette(movie), kPalette_bytes);
            SetCurrentPalette(palette);
        }
        DrawMovieFrame(movie, gBack_screen);
        PDPresentBackScreen();
        PDServiceMessages();
        // The frame stays until its time is over; any input ends the movie.
        for (;;) {
            PollKeys();
            stopped = AnyInputPressed();
            // Measured from the start of the movie, not from the frame before, so a late frame is
            // followed by shorter waits and delays do not pile up. Input is looked at first, so
            // even an overdue frame can end the movie.
            if (stopped || PDGetMilliseconds() - start >= MovieFrameEndMs(movie)) break;
            HostSleep(1);
        }
    }
    BrPixelmapFree(palette);
    ClearEntireScreen();
    CloseMovie(movie);
    PDServiceMessages();
}

void PlayIntroMovie() {
    PlaySmackerMovie("MIX_INTR.SMK");
    // The key that ended the movie is let go first, so it is not taken as input by what follows.
    WaitForInputRelease();
}

void PlayTopRankMovie() {
    PlaySmackerMovie("TOPRANK.SMK");
    WaitForInputRelease();
}

void ShowLoadingScreen() {
    gGame_hooks.restart_music_track(kLoading_music_track);
    ServiceGameWhileLoading();
    ShowFullScreenPicture("LOADSCRN.PIX");
}

// ---------------------------------------------------------------- writing a movie

struct tMovie_writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Start of the next frame in ms, the sum of the durations so far.
    int64_t pts = 0;
    int header_written = 0;
    int big_endian = 1;
    int duration = 0;  // of the frames being encoded
};

namespace {

enum { kMovie_time_scale = 1000, kMovie_key_frame_period = 15 };

// The encoder a compressor name asks for, when FFmpeg has it for 5-5-5
// pixels: its codec and pixel format.
const AVCodec* MovieEncoder(const char* compressor, AVPixelFormat* format) {
    AVCodecID wanted = AV_CODEC_ID_QTRLE;
    if (compressor != nullptr && std::strcmp(compressor, "video") == 0) {
        wanted = AV_CODEC_ID_RPZA;
    } else if (compressor != nullptr && std::strcmp(compressor, "raw") == 0) {
        wanted = AV_CODEC_ID_RAWVIDEO;
    }
    // Falls back to the animation codec when the wanted encoder is absent or lists no 5-5-5
    // format.
    for (AVCodecID id : {wanted, AV_CODEC_ID_QTRLE}) {
        const AVCodec* encoder = avcodec_find_encoder(id);
        if (encoder == nullptr) {
            continue;
        }
        if (id == AV_CODEC_ID_RAWVIDEO) {
            *format = AV_PIX_FMT_RGB555BE;
            return encoder;
        }
        for (const AVPixelFormat* f = encoder->pix_fmts; f != nullptr && *f != AV_PIX_FMT_NONE; f++) {
            if (*f == AV_PIX_FMT_RGB555BE || *f == AV_PIX_FMT_RGB555LE) {
                *format = *f;
                return encoder;
            }
        }
    }
    return nullptr;
}

// Hands one frame to the encoder, or with null asks it to finish, then writes out the packets it
// has ready. EAGAIN means it wants another frame, EOF that the finish is complete; both are
// success.
int SendMovieFrame(tMovie_writer* w, AVFrame* frame) {
    if (avcodec_send_frame(w->codec, frame) < 0) {
        return 0;
    }
    for (;;) {
        int result = avcodec_receive_packet(w->codec, w->packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return 1;
        }
        if (result < 0) {
            return 0;
        }
        if (w->packet->duration == 0) {
            w->packet->duration = w->duration;
        }
        // The muxer may choose another time base for the stream when the header is written, so the
        // packet's times are converted to it.
        av_packet_rescale_ts(w->packet, w->codec->time_base, w->stream->time_base);
        w->packet->stream_index = w->stream->index;
        if (av_interleaved_write_frame(w->format, w->packet) < 0) {
            return 0;
        }
    }
}

}  // namespace

tMovie_writer* OpenMovieWriter(const char* path, int width, int height, const char* compressor) {
    av_log_set_level(AV_LOG_QUIET);
    char resolved[kPath_capacity];
    AVPixelFormat pixel_format = AV_PIX_FMT_NONE;
    const AVCodec* encoder = MovieEncoder(compressor, &pixel_format);
    if (width <= 0 || height <= 0 || encoder == nullptr || !HostResolvePath(path, resolved, sizeof(resolved))) {
        return nullptr;
    }
    tMovie_writer* w = new tMovie_writer();
    w->big_endian = pixel_format == AV_PIX_FMT_RGB555BE;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "video_track_timescale", "1000", 0);
    // Each step runs only if those before it succeeded. The order is fixed: the header needs the
    // stream's parameters, and these are taken from the codec once it is open.
    int ok = avformat_alloc_output_context2(&w->format, nullptr, "mov", resolved) >= 0;
    ok = ok && (w->stream = avformat_new_stream(w->format, nullptr)) != nullptr;
    ok = ok && (w->codec = avcodec_alloc_context3(encoder)) != nullptr;
    if (ok) {
        w->codec->width = width;
        w->codec->height = height;
        w->codec->pix_fmt = pixel_format;
        w->codec->time_base = {1, kMovie_time_scale};
        w->codec->gop_size = kMovie_key_frame_period;
        if (w->format->oformat->flags & AVFMT_GLOBALHEADER) {
            w->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        w->stream->time_base = {1, kMovie_time_scale};
    }
    ok = ok && avcodec_open2(w->codec, encoder, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(w->stream->codecpar, w->codec) >= 0;
    ok = ok && avio_open(&w->format->pb, resolved, AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(w->format, &options) >= 0;
    av_dict_free(&options);
    if (ok) {
        w->header_written = 1;
        w->frame = av_frame_alloc();
        w->packet = av_packet_alloc();
        ok = w->frame != nullptr && w->packet != nullptr;
    }
    if (ok) {
        w->frame->format = pixel_format;
        w->frame->width = width;
        w->frame->height = height;
        ok = av_frame_get_buffer(w->frame, 0) >= 0;
    }
    if (!ok) {
        CloseMovieWriter(w, 0);
        HostRemoveFile(path);
        return nullptr;
    }
    return w;
}

int WriteMovieFrame(tMovie_writer* w, const uint16_t* pixels, int duration, int key_frame) {
    // The encoder may still hold the last frame's buffer for comparison; writing into it would
    // alter that picture, so a shared buffer is replaced first.
    if (w == nullptr || av_frame_make_writable(w->frame) < 0) {
        return 0;
    }
    for (int y = 0; y < w->codec->height; y++) {
        uint8_t* row = w->frame->data[0] + static_cast<ptrdiff_t>(y) * w->frame->linesize[0];
        for (int x = 0; x < w->codec->width; x++) {
            uint16_t p = pixels[static_cast<size_t>(y) * w->codec->width + x];
            // The bytes are placed one by one, so the result does not depend on the machine's own
            // order: 0x7C1F is stored as 7C 1F when big-endian, 1F 7C otherwise. The input is
            // packed, while the frame's rows are linesize apart.
            row[2 * x] = static_cast<uint8_t>(w->big_endian ? p >> 8 : p);
            row[2 * x + 1] = static_cast<uint8_t>(w->big_endian ? p : p >> 8);
        }
    }
    w->frame->pts = w->pts;
    w->duration = duration;
    w->frame->pict_type = key_frame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    w->pts += duration;
    return SendMovieFrame(w, w->frame);
}

int CloseMovieWriter(tMovie_writer* w, int finish) {
    if (w == nullptr) {
        return 0;
    }
    // The encoder is drained first, as its last packets must come before the trailer, and the file
    // is closed after both. Without a header no trailer is written. With finish 0 both steps are
    // skipped and the result is 0.
    int ok = finish && w->header_written && w->codec != nullptr && SendMovieFrame(w, nullptr) &&
             av_write_trailer(w->format) >= 0;
    if (w->format != nullptr && w->format->pb != nullptr) {
        // The close stands before ok in the expression so that it runs even after a failure.
        ok = avio_closep(&w->format->pb) >= 0 && ok;
    }
    av_frame_free(&w->frame);
    av_packet_free(&w->packet);
    avcodec_free_context(&w->codec);
    avformat_free_context(w->format);
    delete w;
    return ok;
}
