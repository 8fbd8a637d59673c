// Calls between the kit's own modules (not for users of the kit).
#ifndef KIT_KIT_INTERNAL_H
#define KIT_KIT_INTERNAL_H

#include "kit/kit_types.h"

// actor.cpp: forget every enabled light and clip plane.
void KitClearEnabledLists();
// actor.cpp: forget one actor in the enabled lists.
void KitForgetEnabled(struct br_actor* actor);

// pixelmap.cpp: the store rectangle (columns x0 .. x1 - 1, rows y0 .. y1 -
// 1 of the pixels pm shares) a scene drawing with pm as its depth buffer may
// write.
void KitPixelsWritten(const struct br_pixelmap* pm, int x0, int y0, int x1, int y1);
// pixelmap.cpp: fills the store rectangle with value, only where the pixels
// are not known to hold it already.
void KitPixelsRefill(struct br_pixelmap* pm, int x0, int y0, int x1, int y1, br_uint32 value);

// render_queue.cpp: whether the renderer holds triangles not yet drawn,
// and drawing them. Whatever reads or writes a pixelmap's pixels settles
// the queue first.
extern bool gKit_render_queued;
void KitRenderFlush();
inline void KitRenderSettle() {
    if (gKit_render_queued) KitRenderFlush();
}
// The queue's number while it holds triangles (a new one once drawn): what
// is marked with it may be read by queued drawing.
extern br_uint32 gKit_render_queue;
inline bool KitRenderReads(br_uint32 mark) { return gKit_render_queued && mark == gKit_render_queue; }

// render_queue.cpp: a copy of rows between pixelmaps queued after the
// drawing queued (false: nothing queued, the caller copies).
bool KitRenderQueueCopy(unsigned char* dst, int dst_stride, const unsigned char* src, int src_stride, int row_bytes,
                        int rows);
// The same for a fill of rows of 16-bit pixels.
bool KitRenderQueueFill(unsigned char* dst, int stride, int row_bytes, int rows, unsigned short value);
// The fill made at once in bands on the drawing threads (false: no threads).
bool KitRenderFillBanded(unsigned char* dst, int stride, int row_bytes, int rows, unsigned short value);

// pixel_fill.cpp: fills rows rows of row_bytes (stride apart) with 16-bit
// value, in wide stores (an odd last byte is left as it is).
void KitFillRows16(unsigned char* dst, int stride, int row_bytes, int rows, unsigned short value);

// kit_memory.cpp: BrResFree for a block queued drawing cannot read.
void KitResFreeUnread(void* res);

#endif
