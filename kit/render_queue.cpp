// The renderer's queue of face groups and the threads that make and draw
// them.
#include "kit/render_queue.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "kit/kit_internal.h"

bool gKit_render_queued = false;
br_uint32 gKit_render_queue = 1;

namespace render_queue {

namespace {

// Tasks of a copy or fill, at most; bands a drawing is split into, at
// most, and for each drawing thread (fewer, larger bands wait less for
// each other and draw less twice).
const int kMax_bands = 64;
const int kDraw_bands = 32;
const int kBands_a_thread = 4;
const int kMax_threads = 15;
// A batch of groups with this many faces is handed to the threads while
// the next ones are queued; up to kRing batches are queued or being drawn.
const uint32_t kBatch_faces = 4096;
const int kRing = 16;
// A scene of fewer faces than this is drawn by the caller alone; a batch
// of fewer wakes no thread, nor a copy or fill of fewer bytes than
// kWaking_copy_bytes (a copy is bound by memory more than by threads). A
// task of a copy makes kShared_copy_bytes or more.
const uint32_t kThreaded_faces = 64;
// A batch being queued with this many faces wakes the sleeping threads, so
// that they are watching when it is handed over.
const uint32_t kRousing_faces = 512;
const int64_t kShared_copy_bytes = 32 * 1024, kWaking_copy_bytes = 512 * 1024;
// How long an idle thread watches for work before it sleeps: while
// something is queued (more batches of the frame may come) and once
// nothing is; and a thread waiting for another's task before it sleeps.
const auto kSpin_queued = std::chrono::microseconds(60);
const auto kSpin = std::chrono::microseconds(20);
const auto kWait_spin = std::chrono::microseconds(50);

}  // namespace

namespace {

const size_t kArena_block = 64 * 1024;

// The arenas' blocks not in use, shared by every arena and thread: what is
// kept is the most that was in use at once, whichever threads made what.
std::mutex gFree_blocks_lock;
std::vector<std::unique_ptr<unsigned char[]>> gFree_blocks;

}  // namespace

// Room handed out in blocks taken from the shared store and given back
// when the batch is cleared.
class Arena {
  public:
    void* Take(size_t bytes) {
        bytes = (bytes + 15) & ~(size_t)15;
        if (bytes > kArena_block) {
            big_.emplace_back(new unsigned char[bytes]);
            return big_.back().get();
        }
        if (blocks_.empty() || used_ + bytes > kArena_block) {
            blocks_.push_back(NewBlock());
            used_ = 0;
        }
        void* p = blocks_.back().get() + used_;
        used_ += bytes;
        return p;
    }
    void Reset() {
        if (!blocks_.empty()) {
            std::lock_guard<std::mutex> hold(gFree_blocks_lock);
            for (auto& block : blocks_) gFree_blocks.push_back(std::move(block));
        }
        blocks_.clear();
        used_ = 0;
        big_.clear();
    }

  private:
    static std::unique_ptr<unsigned char[]> NewBlock() {
        {
            std::lock_guard<std::mutex> hold(gFree_blocks_lock);
            if (!gFree_blocks.empty()) {
                std::unique_ptr<unsigned char[]> block = std::move(gFree_blocks.back());
                gFree_blocks.pop_back();
                return block;
            }
        }
        return std::unique_ptr<unsigned char[]>(new unsigned char[kArena_block]);
    }
    std::vector<std::unique_ptr<unsigned char[]>> blocks_, big_;
    size_t used_ = 0;
};

namespace {

// A batch launched before: its ring slot and number.
struct Waited {
    int slot;
    uint64_t number;
};

struct Entry {
    bool part;  // more faces of the entry before
    bool reach;
    int c0, c1, r0, r1;
    uint32_t lower;
    MakeFn* make;
    void* work;
    const Tri* tris;  // made
    uint32_t count;
    uint64_t bands;  // the bands any of its triangles may touch
    // The batches before still being drawn that write what its texture
    // reads, waited for where it is drawn.
    const Waited* waits;
    int nwaits;
};

// Bytes lo .. hi - 1 of memory.
struct Range {
    uintptr_t lo = 0, hi = 0;
};

bool Overlap(const Range& a, const Range& b) { return a.lo < b.hi && b.lo < a.hi; }

// The bytes of rows rows of row_bytes each, stride apart.
Range RowsRange(const void* first, int stride, int row_bytes, int rows) {
    if (!first || rows <= 0 || row_bytes <= 0) return Range{};
    const intptr_t span = (intptr_t)stride * (rows - 1);
    const uintptr_t lo = (uintptr_t)first + (span < 0 ? span : 0);
    return Range{lo, lo + (uintptr_t)(span < 0 ? -span : span) + (uintptr_t)row_bytes};
}

// A batch launched before that a batch waits for: all of it, or (banded:
// of the same target) the same band.
struct Dep {
    int slot;
    uint64_t number;
    bool banded;
};

// A copy of rows between pixelmaps (or a fill of 16-bit pixels: no
// source), queued in order with the drawing; made in bands of rows.
struct RowCopy {
    uint8_t* dst;
    const uint8_t* src;
    int dst_stride, src_stride, row_bytes, rows;
    uint16_t value;
    int band_rows;
    void Rows(int b) const {
        const int r1 = (b + 1) * band_rows < rows ? (b + 1) * band_rows : rows;
        for (int r = b * band_rows; r < r1; ++r) {
            uint8_t* d = dst + (std::ptrdiff_t)r * dst_stride;
            if (src) {
                std::memmove(d, src + (std::ptrdiff_t)r * src_stride, (size_t)row_bytes);
            } else {
                KitFillRows16(d, dst_stride, row_bytes, 1, value);
            }
        }
    }
    int Bands() const { return (rows + band_rows - 1) / band_rows; }
};

struct Batch {
    std::vector<Entry> entries;
    uint32_t faces = 0;
    Arena room;                    // the groups' work
    Arena made[kMax_threads + 1];  // the triangles, by the thread that made them
    br_raster_target target{};
    int band_rows = 1, bands = 1;
    br_raster_depth_tiles setup_tiles;  // for the set-ups of its groups (never read)
    // What its drawing (or its copy) writes and reads of memory.
    Range writes[2];
    std::vector<Range> reads;
    bool copying = false;
    bool everyone = false;  // every thread awake for it
    RowCopy copy{};
    Dep deps[kRing];
    int ndeps = 0;
    uint64_t number = 0;  // the pool's, once launched
    void Clear() {
        entries.clear();
        faces = 0;
        room.Reset();
        for (Arena& a : made) a.Reset();
        reads.clear();
        copying = false;
        everyone = false;
        ndeps = 0;
    }
    // Opens the batch for drawing into target.
    void Take(const br_raster_target& t) {
        target = t;
        // Bands of whole depth tiles, at most kDraw_bands of them.
        const int most =
            (Threads() + 1) * kBands_a_thread < kDraw_bands ? (Threads() + 1) * kBands_a_thread : kDraw_bands;
        const int rows = (t.height + most - 1) / most;
        band_rows = (rows + 7) & ~7;
        bands = (t.height + band_rows - 1) / band_rows;
        writes[0] = RowsRange(t.colour, t.colour_stride, 2 * t.width, t.height);
        writes[1] = RowsRange(t.depth, t.depth_stride, 2 * t.width, t.height);
        BrRasterDepthTilesReset(&setup_tiles, &t);
    }
};

struct Queue {
    br_raster_target target{};    // the last scene's
    std::vector<Waited> writers;  // of the next group's texture (Reads)
    Batch ring[kRing];
    uint32_t launched = 0;  // batches handed to the threads since the queue started
    uint64_t serial = 0;    // the batch being queued (counts every batch opened)
    bool open = false;      // a scene is queuing
    br_raster_depth_tiles whole;
    Batch& Current() { return ring[launched % kRing]; }
};

Queue gQueue;
int gThreads_asked = -1;
thread_local int tThread = 0;  // 0: the caller's; 1 .. : the workers'
thread_local std::vector<Tri> tMaking;
thread_local br_raster_depth_tiles tTiles;  // the band being drawn's

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// A count moved by the threads whenever something others may wait for is
// done; a waiter watches for a moment, then sleeps on it until it moves.
class Progress {
  public:
    // After what is waited for is stored.
    void Moved() {
        count_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0)
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    }
    template <typename Ready>
    void WaitFor(Ready ready) {
        if (ready()) return;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 1;; ++n) {
            Pause();
            if (ready()) return;
            if (n % 16 == 0 && std::chrono::steady_clock::now() - start >= kWait_spin) break;
        }
        for (;;) {
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            const uint32_t seen = count_.load(std::memory_order_seq_cst);
            if (!ready())
                syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count_), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
            sleepers_.fetch_sub(1, std::memory_order_seq_cst);
            if (ready()) return;
        }
    }

  private:
    std::atomic<uint32_t> count_{0};
    std::atomic<int> sleepers_{0};
    static_assert(sizeof(std::atomic<uint32_t>) == 4, "a futex word");
};

// Batches done, groups made, bands drawn.
Progress gBatches_done, gGroups_made, gBands_drawn;
// Whether something is queued, for the threads.
std::atomic<bool> gQueued{false};

// Counts a thread in count while it lives.
class Counted {
  public:
    explicit Counted(std::atomic<int>& count) : count_(count) { count_.fetch_add(1, std::memory_order_seq_cst); }
    ~Counted() { count_.fetch_sub(1, std::memory_order_seq_cst); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

  private:
    std::atomic<int>& count_;
};

// Makes the triangles of an entry on this thread.
void Make(Batch& batch, Entry& entry) {
    Arena& arena = batch.made[tThread];
    tMaking.clear();
    Sink sink;
    sink.arena = &arena;
    sink.tris = &tMaking;
    sink.height = batch.target.height;
    sink.band_rows = batch.band_rows;
    entry.make(entry.work, sink);
    Tri* tris = nullptr;
    uint64_t bands = 0;
    if (!tMaking.empty()) {
        tris = static_cast<Tri*>(arena.Take(sizeof(Tri) * tMaking.size()));
        std::copy(tMaking.begin(), tMaking.end(), tris);
        for (const Tri& tri : tMaking) bands |= tri.bands;
    }
    entry.tris = tris;
    entry.count = (uint32_t)tMaking.size();
    entry.bands = bands;
}

bool BatchDone(int slot, uint64_t number);

// Draws the batch's triangles in rows row0 .. row1 - 1 (bit: the band's).
void DrawBand(const Batch& batch, br_raster_depth_tiles& tiles, int row0, int row1, uint64_t bit) {
    const br_raster_target& target = batch.target;
    BrRasterBandSet(row0, row1, &tiles);
    // Whether the group's reach is hidden in the band is asked at its first
    // part with triangles here: until then the group drew nothing here.
    bool hidden = false, asked = false;
    const Entry* group = nullptr;
    for (const Entry& entry : batch.entries) {
        if (!entry.part) {
            BrRasterDepthTilesReset(&tiles, &target);
            hidden = asked = false;
            group = &entry;
        }
        if (!(entry.bands & bit) || hidden) continue;
        for (int w = 0; w < entry.nwaits; ++w) {
            const Waited& waited = entry.waits[w];
            gBatches_done.WaitFor([&] { return BatchDone(waited.slot, waited.number); });
        }
        if (!asked) {
            asked = true;
            if (group->reach) {
                const int r0 = group->r0 > row0 ? group->r0 : row0, r1 = group->r1 < row1 - 1 ? group->r1 : row1 - 1;
                hidden = BrRasterDepthTilesHidden(&tiles, group->c0, group->c1, r0, r1, group->lower);
                if (hidden) continue;
            }
        }
        for (uint32_t t = 0; t < entry.count; ++t) {
            const Tri& tri = entry.tris[t];
            if (tri.bands & bit) BrRasterTriangleReady(tri.setup, tri.v[0], tri.v[1], tri.v[2]);
        }
    }
    BrRasterBandSet(0, 1 << 30, nullptr);
}

// Threads that make and draw the batches launched. A batch's tasks are
// making each of its groups, then drawing each band (a copy: the copy);
// tasks are taken in order, batch by batch. A band waits for its batch's
// groups to be made and for the batches before that its own depends on.
class Pool {
  public:
    ~Pool() { Stop(); }

    // A new queue (nothing being drawn).
    void Begin(int count_threads) { Ensure(count_threads); }
    // The batch in ring slot slot may be made and drawn; its number. It
    // wakes sleeping threads until wanted are awake: none, those awake or
    // the caller take it.
    uint64_t Launch(int slot, uint32_t groups, int bands, int wanted) {
        const uint64_t first = available_.load(std::memory_order_relaxed);
        const uint64_t count = (uint64_t)groups + (uint64_t)bands;
        const uint64_t number = batches_++;
        makes_left_[slot].store((int)groups, std::memory_order_relaxed);
        left_[slot].store((int)count, std::memory_order_relaxed);
        batch_of_[slot].store(number, std::memory_order_relaxed);
        groups_[slot].store(groups, std::memory_order_relaxed);
        used_[slot] = true;
        tasks_[slot].store(first << 20 | count, std::memory_order_release);
        if (wanted > 0) {
            wanted_.store(wanted, std::memory_order_seq_cst);
            wanted_until_.store(first + count, std::memory_order_seq_cst);
        }
        available_.store(first + count, std::memory_order_seq_cst);
        if (wanted > 0 && watching_.load(std::memory_order_seq_cst) == 0) Wake();
        return number;
    }
    // Wakes a sleeping thread to watch for the tasks of a batch still
    // being queued; each thread so woken wakes two more.
    void Rouse() {
        if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        rousing_.fetch_add(1, std::memory_order_seq_cst);
        wake_.notify_one();
    }
    // Whether batch number of ring slot slot is made and drawn.
    bool Done(int slot, uint64_t number) const { return done_[slot].load(std::memory_order_acquire) > number; }
    // Takes tasks until ring slot slot is made and drawn.
    // (Until its batch is noted done: a slot taken again before that note
    // would have it overwrite the next batch's.)
    void WaitSlot(int slot) {
        if (!used_[slot]) return;
        const uint64_t number = batch_of_[slot].load(std::memory_order_relaxed);
        while (!Done(slot, number)) {
            // Every task is taken (only the caller launches): wait for the last.
            if (!Take()) gBatches_done.WaitFor([&] { return Done(slot, number); });
        }
    }
    // Takes tasks until every batch launched is made and drawn.
    void Finish() {
        for (int slot = 0; slot < kRing; ++slot) WaitSlot(slot);
    }

  private:
    bool Pending() const { return next_.load(std::memory_order_seq_cst) < available_.load(std::memory_order_seq_cst); }

    // Wakes a sleeping thread for the tasks pending; each thread woken
    // wakes others while tasks are left (the caller wakes one, not all).
    void Wake() {
        if (sleepers_.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            wake_.notify_one();
        }
    }

    void Ensure(int count) {
        if (owner_ != getpid()) {
            // In a forked child the threads are gone (and may have held the lock).
            for (std::thread& t : threads_) t.detach();
            threads_.clear();
            new (&mutex_) std::mutex;
            new (&wake_) std::condition_variable;
            sleepers_.store(0, std::memory_order_relaxed);
            owner_ = getpid();
        }
        if ((int)threads_.size() == count) return;
        Stop();
        stop_.store(false, std::memory_order_seq_cst);
        count_.store(count, std::memory_order_relaxed);
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, i] {
                tThread = i + 1;
                Loop();
            });
    }

    void Stop() {
        if (threads_.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_.store(true, std::memory_order_seq_cst);
            wake_.notify_all();
        }
        if (owner_ == getpid()) {
            for (std::thread& t : threads_) t.join();
        } else {
            for (std::thread& t : threads_) t.detach();
        }
        threads_.clear();
    }

    // Does one task; false when there was none to take.
    bool Take() {
        uint64_t t;
        do {
            t = next_.load(std::memory_order_acquire);
            if (t >= available_.load(std::memory_order_acquire)) return false;
        } while (!next_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel));
        // The batch the task is of: the slot whose tasks take it in.
        int slot = 0;
        uint64_t first = 0;
        for (;; slot = (slot + 1) % kRing) {
            const uint64_t tasks = tasks_[slot].load(std::memory_order_acquire);
            first = tasks >> 20;
            if (t >= first && t < first + (tasks & 0xFFFFF)) break;
        }
        Queue& q = gQueue;
        Batch& batch = q.ring[slot];
        const uint64_t i = t - first;
        const uint32_t groups = groups_[slot].load(std::memory_order_relaxed);
        const uint64_t number = batch_of_[slot].load(std::memory_order_relaxed);
        if (i < groups) {
            Make(batch, batch.entries[i]);
            if (makes_left_[slot].fetch_sub(1, std::memory_order_acq_rel) == 1) gGroups_made.Moved();
        } else {
            const int b = (int)(i - groups);
            gGroups_made.WaitFor([&] { return makes_left_[slot].load(std::memory_order_acquire) <= 0; });
            for (int d = 0; d < batch.ndeps; ++d) {
                const Dep& dep = batch.deps[d];
                const std::atomic<uint64_t>& done = dep.banded ? band_done_[dep.slot][b] : done_[dep.slot];
                Progress& progress = dep.banded ? gBands_drawn : gBatches_done;
                progress.WaitFor([&] { return done.load(std::memory_order_acquire) > dep.number; });
            }
            if (batch.copying) {
                batch.copy.Rows(b);
            } else {
                const int row0 = b * batch.band_rows;
                const int row1 =
                    row0 + batch.band_rows < batch.target.height ? row0 + batch.band_rows : batch.target.height;
                DrawBand(batch, tTiles, row0, row1, 1ull << b);
            }
            band_done_[slot][b].store(number + 1, std::memory_order_release);
            gBands_drawn.Moved();
        }
        if (left_[slot].fetch_sub(1, std::memory_order_acq_rel) == 1) {
            done_[slot].store(number + 1, std::memory_order_release);
            gBatches_done.Moved();
        }
        return true;
    }

    bool More() const {
        return next_.load(std::memory_order_seq_cst) < wanted_until_.load(std::memory_order_seq_cst) &&
               count_.load(std::memory_order_relaxed) - sleepers_.load(std::memory_order_seq_cst) <
                   wanted_.load(std::memory_order_seq_cst);
    }

    // Watches for tasks, then sleeps until woken for some; false when the
    // threads stop.
    bool Watch() {
        auto start = std::chrono::steady_clock::now();
        int spins = 0;
        Counted watching(watching_);
        while (!Pending()) {
            if (stop_.load(std::memory_order_acquire)) return false;
            Pause();
            if (++spins % 16 != 0) continue;
            const auto watched = std::chrono::steady_clock::now() - start;
            if (watched < kSpin || (watched < kSpin_queued && gQueued.load(std::memory_order_relaxed))) continue;
            watching_.fetch_sub(1, std::memory_order_seq_cst);
            bool roused = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                Counted sleeping(sleepers_);
                const uint32_t rousing = rousing_.load(std::memory_order_seq_cst);
                wake_.wait(lock, [&] {
                    roused = rousing_.load(std::memory_order_seq_cst) != rousing;
                    return Pending() || stop_.load(std::memory_order_seq_cst) || roused;
                });
            }
            watching_.fetch_add(1, std::memory_order_seq_cst);
            if (roused && !Pending())
                for (int more = 0; more < 2; ++more) Wake();
            start = std::chrono::steady_clock::now();
        }
        return true;
    }

    void Loop() {
        while (Watch()) {
            // Sleeping threads join in, two woken by each, while tasks of a
            // batch that wants more threads awake are left.
            for (int more = 0; more < 2 && More(); ++more) Wake();
            while (Take()) {
            }
        }
    }

    std::vector<std::thread> threads_;
    pid_t owner_ = getpid();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sleepers_{0};
    std::atomic<int> watching_{0};      // threads watching for work before they sleep
    std::atomic<uint32_t> rousing_{0};  // moved by Rouse
    // The threads the last batch that wanted any wants awake, and the end of its tasks.
    std::atomic<int> wanted_{0};
    std::atomic<uint64_t> wanted_until_{0};
    std::atomic<int> count_{0};  // threads
    // Tasks are numbered from 0 over every scene; the counts only grow.
    std::atomic<uint64_t> next_{0}, available_{0};
    std::atomic<uint64_t> tasks_[kRing] = {};     // first task << 20 | tasks, by slot
    std::atomic<uint64_t> batch_of_[kRing] = {};  // the batch's number over every scene
    std::atomic<uint32_t> groups_[kRing] = {};
    std::atomic<int> makes_left_[kRing] = {};
    std::atomic<int> left_[kRing] = {};
    // By slot: the number of its last batch drawn, plus one; the same by band.
    std::atomic<uint64_t> done_[kRing] = {};
    bool used_[kRing] = {};  // the slot has held a batch (the caller's)
    std::atomic<uint64_t> band_done_[kRing][kMax_bands] = {};
    uint64_t batches_ = 0;  // batches launched
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

bool BatchDone(int slot, uint64_t number) { return ThePool().Done(slot, number); }

bool SameTarget(const br_raster_target& a, const br_raster_target& b) {
    return a.colour == b.colour && a.colour_stride == b.colour_stride && a.depth == b.depth &&
           a.depth_stride == b.depth_stride && a.width == b.width && a.height == b.height && a.format == b.format;
}

// Whether batch b's drawing (or copy) writes any of r.
bool WritesTo(const Batch& b, const Range& r) { return Overlap(r, b.writes[0]) || Overlap(r, b.writes[1]); }

// Whether batch a must wait for the earlier b: what a writes meets what b
// reads or writes, or a copy reads what b writes. (A drawing's groups wait
// for the writers of their textures themselves.)
bool Conflict(const Batch& a, const Batch& b) {
    for (const Range& w : a.writes) {
        if (w.lo == w.hi) continue;
        for (const Range& v : b.writes)
            if (Overlap(w, v)) return true;
        for (const Range& r : b.reads)
            if (Overlap(w, r)) return true;
    }
    if (!a.copying) return false;
    for (const Range& w : b.writes) {
        if (w.lo == w.hi) continue;
        for (const Range& r : a.reads)
            if (Overlap(w, r)) return true;
    }
    return false;
}

// The batches still being drawn that the current one must wait for.
// Calls visit(slot, batch) for each batch launched and not yet drawn, the
// last first, until it returns false.
template <typename Visit>
void EachBeingDrawn(Visit visit) {
    const Queue& q = gQueue;
    for (uint32_t back = 1; back < kRing && back <= q.launched; ++back) {
        const int slot = (int)((q.launched - back) % kRing);
        const Batch& earlier = q.ring[slot];
        if (!ThePool().Done(slot, earlier.number) && !visit(slot, earlier)) return;
    }
}

void FindDeps(Batch& batch) {
    batch.ndeps = 0;
    EachBeingDrawn([&](int slot, const Batch& earlier) {
        if (Conflict(batch, earlier)) {
            // (A copy's bands are not the drawing's: it waits for all of what it meets.)
            const bool banded = !batch.copying && !earlier.copying && SameTarget(batch.target, earlier.target);
            batch.deps[batch.ndeps++] = Dep{slot, earlier.number, banded};
        }
        return true;
    });
}

// Hands the current batch to the threads and opens the next (once the
// threads are done with the batch its slot last held), for the same target.
void Launch() {
    Queue& q = gQueue;
    Batch& batch = q.Current();
    FindDeps(batch);
    // Threads awake for the batch: one for each kThreaded_faces faces or
    // kWaking_copy_bytes of a copy.
    const int64_t wanted = batch.everyone  ? kMax_threads
                           : batch.copying ? (int64_t)batch.copy.rows * batch.copy.row_bytes / kWaking_copy_bytes
                                           : batch.faces / kThreaded_faces;
    batch.number = ThePool().Launch((int)(q.launched % kRing), (uint32_t)batch.entries.size(),
                                    batch.copying ? batch.copy.Bands() : batch.bands,
                                    wanted > kMax_threads ? kMax_threads : (int)wanted);
    ++q.launched;
    ThePool().WaitSlot((int)(q.launched % kRing));
    q.Current().Clear();
    q.Current().Take(q.target);
    ++q.serial;
}

// Nothing is queued any more.
void Ended() {
    gKit_render_queued = false;
    gQueued.store(false, std::memory_order_relaxed);
    if (++gKit_render_queue == 0) gKit_render_queue = 1;
}

// The bands of band_rows rows of a target of height rows a triangle's rows
// may fall in.
uint64_t BandsOf(float y0, float y1, float y2, int height, int band_rows) {
    const float lo = std::fmin(y0, std::fmin(y1, y2)), hi = std::fmax(y0, std::fmax(y1, y2));
    if (!(lo > -1048576.0f && hi < 1048576.0f)) return ~0ull;
    int r0 = (int)std::floor(lo) - 1, r1 = (int)std::ceil(hi) + 1;
    if (r1 < 0 || r0 >= height) return 0;
    r0 = r0 < 0 ? 0 : r0;
    r1 = r1 >= height ? height - 1 : r1;
    const int b0 = r0 / band_rows, b1 = r1 / band_rows;
    const uint64_t upto = b1 >= 63 ? ~0ull : (2ull << b1) - 1;
    return upto & ~((1ull << b0) - 1);
}

}  // namespace

void* Sink::Room(size_t bytes) { return arena->Take(bytes); }

const br_raster_setup* Sink::SetUp(const br_raster_setup& setup) {
    br_raster_setup* copy = static_cast<br_raster_setup*>(Room(sizeof setup));
    *copy = setup;
    return copy;
}

void Sink::Triangle(const br_raster_setup* setup, const br_raster_ready_vertex* a, const br_raster_ready_vertex* b,
                    const br_raster_ready_vertex* c) {
    const uint64_t bands = BandsOf(a->v.y, b->v.y, c->v.y, height, band_rows);
    if (bands) tris->push_back(Tri{setup, {a, b, c}, bands});
}

void Sink::Triangle(const br_raster_setup* setup, const br_raster_vertex& a, const br_raster_vertex& b,
                    const br_raster_vertex& c) {
    br_raster_ready_vertex* v = static_cast<br_raster_ready_vertex*>(Room(3 * sizeof(br_raster_ready_vertex)));
    const br_raster_vertex* in[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        v[i].v = *in[i];
        v[i].x = v[i].y = 0;
        v[i].kind = -1;  // taken as they come
        v[i].ok = false;
    }
    Triangle(setup, &v[0], &v[1], &v[2]);
}

void SetThreads(int count) {
    Stop();  // the rest of a scene is drawn at once
    gThreads_asked = count < 0 ? -1 : count > kMax_threads ? kMax_threads : count;
}

int ThreadsOf(const char* setting, int processors) {
    // A number of drawing threads, the caller's among them.
    if (setting && *setting) {
        char* end = nullptr;
        const long asked = std::strtol(setting, &end, 10);
        if (*end == '\0' && asked >= 1) return asked - 1 > kMax_threads ? kMax_threads : (int)(asked - 1);
    }
    // The processors this process may run on, less the caller's; one
    // worker beside the caller would only wait for it.
    const int workers = processors - 1;
    return workers < 2 ? 0 : workers > kMax_threads ? kMax_threads : workers;
}

int Threads() {
    if (gThreads_asked >= 0) return gThreads_asked;
    static const int count = [] {
        cpu_set_t set;
        const int processors =
            sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : (int)std::thread::hardware_concurrency();
        return ThreadsOf(std::getenv("RUCKSTORM_DRAW_THREADS"), processors);
    }();
    return count;
}

bool Start(const br_raster_target& target) {
    const int threads = Threads();
    Queue& q = gQueue;
    if (threads == 0 || target.height <= 0) {
        Stop();
        return false;
    }
    if (gKit_render_queued) {
        // Another target: its drawing waits only for what it shares memory with.
        if (!SameTarget(q.target, target)) {
            q.target = target;
            if (!q.Current().entries.empty())
                Launch();
            else
                q.Current().Take(target);
        }
        q.open = true;
        return true;
    }
    q.target = target;
    q.launched = 0;
    q.Current().Clear();
    q.Current().Take(target);
    ++q.serial;
    ThePool().Begin(threads);
    q.open = true;
    gKit_render_queued = true;
    gQueued.store(true, std::memory_order_relaxed);
    return false;
}

namespace {

// Queues a copy or fill after the drawing queued; false when there is
// nothing to wait for.
bool QueueRows(const RowCopy& copy, const Range& to, const Range& from) {
    Queue& q = gQueue;
    if (!gKit_render_queued || q.launched == 0) return false;
    if (!q.Current().entries.empty()) Launch();
    Batch& batch = q.Current();
    batch.copying = true;
    batch.copy = copy;
    batch.writes[0] = to;
    batch.writes[1] = Range{};
    batch.reads.clear();
    if (from.lo != from.hi) batch.reads.push_back(from);
    Launch();
    return true;
}

// Rows of a copy or fill a task makes: up to kMax_bands tasks of 8 or more
// rows and kShared_copy_bytes or more.
int RowsATask(int rows, int row_bytes) {
    const int rows_a_band = (rows + kMax_bands - 1) / kMax_bands;
    const int least = (int)((kShared_copy_bytes + row_bytes - 1) / row_bytes);
    const int most = rows_a_band > least ? rows_a_band : least;
    return most < 8 ? 8 : most;
}

}  // namespace

bool Copy(uint8_t* dst, int dst_stride, const uint8_t* src, int src_stride, int row_bytes, int rows) {
    if (rows <= 0 || row_bytes <= 0) return false;
    const Range to = RowsRange(dst, dst_stride, row_bytes, rows), from = RowsRange(src, src_stride, row_bytes, rows);
    if (Overlap(to, from)) return false;
    return QueueRows(RowCopy{dst, src, dst_stride, src_stride, row_bytes, rows, 0, RowsATask(rows, row_bytes)}, to,
                     from);
}

bool Fill(uint8_t* dst, int stride, int row_bytes, int rows, uint16_t value) {
    if (rows <= 0 || row_bytes <= 0) return false;
    return QueueRows(RowCopy{dst, nullptr, stride, 0, row_bytes, rows, value, RowsATask(rows, row_bytes)},
                     RowsRange(dst, stride, row_bytes, rows), Range{});
}

bool FillBanded(uint8_t* dst, int stride, int row_bytes, int rows, uint16_t value) {
    const int threads = Threads();
    if (rows <= 0 || row_bytes <= 0 || threads == 0 || gQueue.open) return false;
    Flush();
    const RowCopy fill{dst, nullptr, stride, 0, row_bytes, rows, value, RowsATask(rows, row_bytes)};
    const Range to = RowsRange(dst, stride, row_bytes, rows);
    Queue& q = gQueue;
    q.target = br_raster_target{dst, stride, nullptr, 0, row_bytes / 2, rows, kBr_raster_565};
    q.launched = 0;
    q.Current().Clear();
    q.Current().Take(q.target);
    ++q.serial;
    ThePool().Begin(threads);
    gKit_render_queued = true;
    Batch& batch = q.Current();
    batch.everyone = true;
    batch.copying = true;
    batch.copy = fill;
    batch.writes[0] = to;
    batch.writes[1] = Range{};
    Launch();
    ThePool().Finish();
    Ended();
    return true;
}

void Reads(const void* first, int stride, int row_bytes, int rows) {
    Queue& q = gQueue;
    std::vector<Range>& reads = q.Current().reads;
    const Range r = RowsRange(first, stride, row_bytes, rows);
    if (r.lo == r.hi) return;
    // Every batch still being drawn that writes it: writers of parts of it
    // (the fills of its squares, say) need not wait for each other.
    EachBeingDrawn([&](int slot, const Batch& earlier) {
        if (WritesTo(earlier, r)) q.writers.push_back(Waited{slot, earlier.number});
        return true;
    });
    for (const Range& seen : reads)
        if (seen.lo == r.lo && seen.hi == r.hi) return;
    reads.push_back(r);
}

void End() {
    Queue& q = gQueue;
    if (!q.open) return;
    q.open = false;
    // Enough faces to share start being drawn; fewer wait for the next
    // scene or whatever draws the queue.
    if (q.launched > 0 || q.Current().faces >= kThreaded_faces) {
        if (!q.Current().entries.empty()) Launch();
    }
}

bool Writes(const void* first, int stride, int row_bytes, int rows) {
    const Range r = RowsRange(first, stride, row_bytes, rows);
    bool writes = false;
    EachBeingDrawn([&](int, const Batch& earlier) {
        writes = WritesTo(earlier, r);
        return !writes;
    });
    return writes;
}

bool Open() { return gQueue.open; }

bool Idle() {
    if (!gQueue.Current().entries.empty()) return false;
    bool drawing = false;
    EachBeingDrawn([&](int, const Batch&) {
        drawing = true;
        return false;
    });
    return !drawing;
}

uint64_t BatchSerial() { return gQueue.serial; }

void Stop() {
    Flush();
    gQueue.open = false;
    if (gKit_render_queued) Ended();
}

void Flush() {
    if (!gKit_render_queued) return;
    Queue& q = gQueue;
    Batch& batch = q.Current();
    if (batch.entries.empty()) {
        // Nothing more to draw: the batch stays open as it is.
        if (q.launched > 0) ThePool().Finish();
    } else if (batch.faces < kThreaded_faces) {
        // Too few to share: drawn here once what was launched is (a custom
        // hook's settle, model by model, wakes no thread).
        if (q.launched > 0) ThePool().Finish();
        for (Entry& entry : batch.entries) Make(batch, entry);
        DrawBand(batch, q.whole, 0, batch.target.height, ~0ull);
        batch.Clear();
        batch.Take(q.target);
        ++q.serial;
    } else {
        Launch();
        ThePool().Finish();
    }
    // A queue no scene is using ends here.
    if (!q.open) Ended();
}

void Group(bool reach, int c0, int c1, int r0, int r1, uint32_t lower, MakeFn* make, void* work, uint32_t faces,
           bool part) {
    Queue& q = gQueue;
    Batch& batch = q.Current();
    // (A part opening a batch starts the group's tiles again: the same pixels.)
    part = part && !batch.entries.empty();
    Waited* waits = nullptr;
    if (!q.writers.empty()) {
        waits = static_cast<Waited*>(batch.room.Take(sizeof(Waited) * q.writers.size()));
        std::copy(q.writers.begin(), q.writers.end(), waits);
    }
    batch.entries.push_back(
        Entry{part, reach, c0, c1, r0, r1, lower, make, work, nullptr, 0, 0, waits, (int)q.writers.size()});
    q.writers.clear();
    const uint32_t before = batch.faces;
    batch.faces += faces;
    if (batch.faces >= kBatch_faces)
        Launch();
    else if (before < kRousing_faces && batch.faces >= kRousing_faces)
        ThePool().Rouse();
}

void* Room(size_t bytes) { return gQueue.Current().room.Take(bytes); }

br_raster_depth_tiles* SetUpTiles() { return &gQueue.Current().setup_tiles; }

}  // namespace render_queue

void KitRenderFlush() { render_queue::Flush(); }

bool KitRenderQueueCopy(unsigned char* dst, int dst_stride, const unsigned char* src, int src_stride, int row_bytes,
                        int rows) {
    return render_queue::Copy(dst, dst_stride, src, src_stride, row_bytes, rows);
}

bool KitRenderQueueFill(unsigned char* dst, int stride, int row_bytes, int rows, unsigned short value) {
    return render_queue::Fill(dst, stride, row_bytes, rows, value);
}

bool KitRenderFillBanded(unsigned char* dst, int stride, int row_bytes, int rows, unsigned short value) {
    return render_queue::FillBanded(dst, stride, row_bytes, rows, value);
}
