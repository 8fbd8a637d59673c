// The renderer's queue of face groups: while a scene runs with drawing
// threads, the scene layer queues each group of faces here with the work
// that makes its triangles, and the threads make the triangles and draw
// them in bands of rows, each band taking every triangle in the order
// queued (the pixels of drawing the groups one by one). Full batches are
// made and drawn while the next is queued, scenes after scenes, each
// waiting only for the batches before it that share its memory; a scene's
// end leaves its drawing queued. What is queued is drawn before anything
// else can see or change what it reads or writes: a kit call on a
// pixelmap's pixels (copies and fills of 16-bit pixels are queued after it
// instead), an update of a model queued drawing reads, a kit block freed,
// a hook into the caller, BrRenderFlush.
#ifndef KIT_RENDER_QUEUE_H
#define KIT_RENDER_QUEUE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/raster.h"

namespace render_queue {

struct Tri {
    const br_raster_setup* setup;
    const br_raster_ready_vertex* v[3];
    uint64_t bands;  // bit b: may touch a row of band b
};

class Arena;

// Where the work of a group puts its triangles, on the thread making them.
class Sink {
  public:
    // Room that lasts until the triangles are drawn (16-byte aligned).
    void* Room(size_t bytes);
    // A copy of the set-up for the triangles that follow.
    const br_raster_setup* SetUp(const br_raster_setup& setup);
    // A triangle of a set-up of this sink over ready vertices in its room.
    void Triangle(const br_raster_setup* setup, const br_raster_ready_vertex* a, const br_raster_ready_vertex* b,
                  const br_raster_ready_vertex* c);
    // A triangle of projected vertices, drawn as they come.
    void Triangle(const br_raster_setup* setup, const br_raster_vertex& a, const br_raster_vertex& b,
                  const br_raster_vertex& c);

    Arena* arena = nullptr;
    std::vector<Tri>* tris = nullptr;
    int height = 0, band_rows = 1;  // the target's, and its bands'
};

// Makes a queued group's triangles from its work.
typedef void MakeFn(void* work, Sink& sink);

// Queues the triangles of a scene on target from now on, when drawing
// threads are in use (else draws stay immediate). True when it joins what
// is queued (a scene of another target is drawn after the queued drawing
// that shares its memory: its colours and depths, or textures either
// reads of the other's).
bool Start(const br_raster_target& target);
// Queues a copy of rows rows of row_bytes from src to dst (stride apart)
// after the drawing queued: false (nothing done) when there is none to
// wait for or the two overlap.
bool Copy(uint8_t* dst, int dst_stride, const uint8_t* src, int src_stride, int row_bytes, int rows);
// The same for a fill of rows of 16-bit pixels with value.
bool Fill(uint8_t* dst, int stride, int row_bytes, int rows, uint16_t value);
// The fill made now (after what is queued) in bands on the threads and the
// caller's; false (nothing done) when there are no threads.
bool FillBanded(uint8_t* dst, int stride, int row_bytes, int rows, uint16_t value);
// The next group queued reads these rows (a texture): it is drawn after
// what the queue writes there before it.
void Reads(const void* first, int stride, int row_bytes, int rows);
// Whether a batch still being drawn writes any of these rows.
bool Writes(const void* first, int stride, int row_bytes, int rows);
// The scene's groups are all queued: a batch of enough faces goes to the
// threads; the rest waits for the next scene on the target or whatever
// draws the queue.
void End();
// Whether a scene is queuing.
bool Open();
// Whether nothing is queued or being drawn (a draw made at once now gives
// the pixels of one queued).
bool Idle();
// The batch being queued (its room lasts until it is drawn).
uint64_t BatchSerial();
// Draws what is queued and queues nothing more.
void Stop();
// Draws what is queued (the queue stays open while a scene is).
void Flush();

// A group of faces whose triangles make(work, sink) makes, sharing depth
// tiles reset at its start; when reach is given, a band in which every
// pixel of c0 .. c1, r0 .. r1 is at or nearer than lower draws none of
// them. work lives in Room(). A part of the group before (more of its
// faces) takes its tiles and whether it is drawn.
void Group(bool reach, int c0, int c1, int r0, int r1, uint32_t lower, MakeFn* make, void* work, uint32_t faces,
           bool part = false);
// Room for a group's work, lasting until its triangles are drawn.
void* Room(size_t bytes);
// Depth tiles for the set-ups of the groups of the batch being queued
// (reset for its target, never read).
br_raster_depth_tiles* SetUpTiles();

// Worker threads drawing bands beside the caller's: 0 draws immediately.
// A negative count takes the machine's default.
void SetThreads(int count);
int Threads();
// The default worker threads for the setting RUCKSTORM_DRAW_THREADS (the
// drawing threads, the caller's among them; null, empty or 0: one worker
// fewer than the processors, none under three) on processors processors.
int ThreadsOf(const char* setting, int processors);

}  // namespace render_queue

#endif
