// Kit memory: every block carries a small header that links it into a
// resource tree; the live blocks are also kept in a set so that frees of
// unknown pointers are refused instead of corrupting the heap.
#include "kit/kit_memory.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "kit/diag.h"
#include "kit/kit_internal.h"
#include "kit/registry.h"

namespace {

// Sits directly in front of the pointer the caller gets. raw is the address the allocator
// returned, which differs from the header's own address after alignment, and allocator is the one
// that made the block, so a later BrAllocatorSet does not change who frees it. size is the
// caller's request, without header or padding.
struct Block {
    Block* parent;
    Block* first_child;
    Block* next;
    Block* prev;
    void* raw;
    const br_allocator* allocator;
    br_size_t size;
    br_uint32 magic;
    br_uint8 mem_class;
};

const br_uint32 kMagic = 0x4B495442u;
const br_size_t kAlign = 16;

void* DefaultAllocate(br_size_t size, br_uint8) { return std::malloc(size); }
void DefaultFree(void* block) { std::free(block); }
br_size_t DefaultInquire(br_uint8) { return 0; }
br_uint32 DefaultAlign(br_uint8) { return kAlign; }

const br_allocator kDefaultAllocator = {
    "Standard C library", DefaultAllocate, DefaultFree, DefaultInquire, DefaultAlign,
};

const br_allocator* gAllocator = &kDefaultAllocator;

// Never destroyed, so that blocks freed late in the process's exit are still known.
std::unordered_set<const void*>& LiveBlocks() {
    static auto* live = new std::unordered_set<const void*>;
    return *live;
}

br_resource_class* gClasses[256];

const char* const kKitClassNames[BR_MEMORY_MAX_KIT + 1] = {
    "",
    "BR_MEMORY_SCRATCH",
    "BR_MEMORY_PIXELMAP",
    "BR_MEMORY_PIXELS",
    "BR_MEMORY_VERTICES",
    "BR_MEMORY_FACES",
    "BR_MEMORY_GROUPS",
    "BR_MEMORY_MODEL",
    "BR_MEMORY_MATERIAL",
    "BR_MEMORY_MATERIAL_INDEX",
    "BR_MEMORY_ACTOR",
    "BR_MEMORY_PREPARED_VERTICES",
    "BR_MEMORY_PREPARED_FACES",
    "BR_MEMORY_LIGHT",
    "BR_MEMORY_CAMERA",
    "BR_MEMORY_BOUNDS",
    "BR_MEMORY_CLIP_PLANE",
    "BR_MEMORY_STRING",
    "BR_MEMORY_REGISTRY",
    "BR_MEMORY_TRANSFORM",
    "BR_MEMORY_RESOURCE_CLASS",
    "BR_MEMORY_FILE",
    "BR_MEMORY_ANCHOR",
    "BR_MEMORY_POOL",
    "BR_MEMORY_RENDER_MATERIAL",
    "BR_MEMORY_DATAFILE",
    "BR_MEMORY_IMAGE",
    "BR_MEMORY_IMAGE_ARENA",
    "BR_MEMORY_IMAGE_SECTIONS",
    "BR_MEMORY_IMAGE_NAMES",
    "BR_MEMORY_EXCEPTION_HANDLER",
    "BR_MEMORY_RENDER_DATA",
    "BR_MEMORY_TOKEN",
    "BR_MEMORY_TOKEN_MAP",
    "BR_MEMORY_OBJECT",
    "BR_MEMORY_OBJECT_DATA",
    "BR_MEMORY_DRIVER",
    "BR_MEMORY_LEXER",
    "BR_MEMORY_OBJECT_LIST",
    "BR_MEMORY_OBJECT_LIST_ENTRY",
    "BR_MEMORY_ENABLED_ACTORS",
    "BR_MEMORY_FMT_RESULTS",
    "BR_MEMORY_PREPARED_MODEL",
    "BR_MEMORY_ORDER_TABLE",
    "BR_MEMORY_TOKEN_VALUE",
    "BR_MEMORY_TOKEN_TEMPLATE",
};

// Rounds the header size up to a multiple of align; a 40-byte header with align 16 would take 48.
br_size_t HeaderSpace(br_size_t align) {
    br_size_t h = sizeof(Block);
    return (h + align - 1) / align * align;
}

// Plain pointer arithmetic with no check: p must be a block's user pointer. Pointers from callers
// go through Lookup first.
Block* HeaderOf(const void* p) {
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Block));
}

void* UserOf(Block* b) { return reinterpret_cast<char*>(b) + sizeof(Block); }

// Asks the live set before touching the header, so memory in front of an unknown pointer is not
// read. Only the exact start of a block is found; a pointer into its middle gives null.
Block* Lookup(const void* p) {
    if (!p || !LiveBlocks().count(p)) return nullptr;
    Block* b = HeaderOf(p);
    return b->magic == kMagic ? b : nullptr;
}

// Takes b out of its parent's child list and leaves its own children attached. A block without a
// parent is in no list, so nothing needs doing. A null prev marks the first child, in which case
// the parent's first_child has to move on.
void Unlink(Block* b) {
    if (!b->parent) return;
    if (b->prev)
        b->prev->next = b->next;
    else
        b->parent->first_child = b->next;
    if (b->next) b->next->prev = b->prev;
    b->parent = b->next = b->prev = nullptr;
}

// Puts b at the head of the list, so the newest child comes first. b must not be in another list:
// its old links are overwritten here, not repaired.
void Link(Block* parent, Block* b) {
    b->parent = parent;
    b->prev = nullptr;
    b->next = parent->first_child;
    if (parent->first_child) parent->first_child->prev = b;
    parent->first_child = b;
}

// Lays out one allocation as padding, header, user bytes. The result is aligned to at least 16,
// belongs to parent when there is one, and is entered in the live set, without which no other call
// would recognise it.
void* AllocateBlock(Block* parent, br_size_t size, br_uint8 mem_class, bool zero) {
    if (size == 0) return nullptr;
    const br_allocator* a = gAllocator;
    br_size_t align = kAlign;
    if (a->align) {
        br_uint32 want = a->align(mem_class);
        // The allocator can only raise the alignment, and only to a power of two up to 4096. A
        // wish of 4 leaves 16, 64 gives 64, and 48 is ignored.
        if (want > align && (want & (want - 1)) == 0 && want <= 4096) align = want;
    }
    // A registered class may raise it further under the same limits.
    if (gClasses[mem_class] && gClasses[mem_class]->alignment > align &&
        (gClasses[mem_class]->alignment & (gClasses[mem_class]->alignment - 1)) == 0 &&
        gClasses[mem_class]->alignment <= 4096)
        align = gClasses[mem_class]->alignment;
    br_size_t head = HeaderSpace(align);
    // Checked by subtraction, since size + head + align could wrap round to a small number and
    // pass.
    if (size > (br_size_t)-1 - head - align) {
        BrFailure("Out of memory: %s/%zu", BrMemClassName(mem_class), size);
        return nullptr;
    }
    // The extra align bytes leave room to move the user pointer up to a boundary.
    void* raw = a->allocate ? a->allocate(size + head + align, mem_class) : nullptr;
    if (!raw) {
        // An installed allocator reports its own failures (it may tolerate them).
        if (a == &kDefaultAllocator) BrFailure("Out of memory: %s/%zu", BrMemClassName(mem_class), size);
        return nullptr;
    }
    uintptr_t u = reinterpret_cast<uintptr_t>(raw) + head;
    // With align 16 and head 64, a raw address of 0x1008 gives 0x1048, rounded up to 0x1050. The
    // header still fits behind it, because head is at least sizeof(Block) and rounding only moves
    // upwards.
    u = (u + align - 1) / align * align;
    void* user = reinterpret_cast<void*>(u);
    Block* b = HeaderOf(user);
    std::memset(b, 0, sizeof(Block));
    b->raw = raw;
    b->allocator = a;
    b->size = size;
    b->magic = kMagic;
    b->mem_class = mem_class;
    if (zero) std::memset(user, 0, size);
    if (parent) Link(parent, b);
    LiveBlocks().insert(user);
    return user;
}

// Frees the deepest blocks first, recursing once per level of the tree. The caller must have
// unlinked b from its own parent; each child is unlinked here before its turn, which is also what
// moves the loop on.
void FreeTree(Block* b) {
    while (b->first_child) {
        Block* c = b->first_child;
        Unlink(c);
        FreeTree(c);
    }
    void* user = UserOf(b);
    br_resource_class* rc = gClasses[b->mem_class];
    // The callback sees the block while its contents are intact and it is still in the live set,
    // but its children are already gone.
    if (rc && rc->free_cb) rc->free_cb(user, b->mem_class, b->size);
    // Forgotten before the memory goes back, so a second free of the same pointer is refused by
    // Lookup.
    LiveBlocks().erase(user);
    b->magic = 0;
    const br_allocator* a = b->allocator;
    if (a && a->free) a->free(b->raw);
}

}  // namespace

const br_allocator* BrAllocatorSet(const br_allocator* allocator) {
    const br_allocator* old = gAllocator;
    gAllocator = allocator ? allocator : &kDefaultAllocator;
    return old;
}

const br_allocator* BrAllocatorGet(void) { return gAllocator; }

void* BrMemAllocate(br_size_t size, br_uint8 mem_class) {
    // Cleared like every kit block: callers rely on fields they do not set being 0.
    return AllocateBlock(nullptr, size, mem_class, true);
}

void* BrMemCalloc(br_size_t count, br_size_t size, br_uint8 mem_class) {
    // Division tests for overflow without multiplying. A count of 0 skips it, avoiding a division
    // by zero, and ends as a size of 0, which gives null.
    if (count && size > (br_size_t)-1 / count) {
        BrFailure("Out of memory: %s/%zu x %zu", BrMemClassName(mem_class), count, size);
        return nullptr;
    }
    return AllocateBlock(nullptr, count * size, mem_class, true);
}

void BrMemFree(void* block) { BrResFree(block); }

char* BrMemStrDup(const char* text) { return BrResStrDup(nullptr, text); }

br_size_t BrMemInquire(br_uint8 mem_class) { return gAllocator->inquire ? gAllocator->inquire(mem_class) : 0; }

// Reports the allocator's own wish, not the alignment blocks really get: an answer of 4 still
// means blocks on 16-byte boundaries.
br_uint32 BrMemAlign(br_uint8 mem_class) {
    return gAllocator->align ? gAllocator->align(mem_class) : (br_uint32)kAlign;
}

br_resource_class* BrResClassAdd(br_resource_class* rclass) {
    // The kit's own ids (1 to 45), 0 and 255 are not the application's to take.
    if (!rclass || rclass->res_class <= BR_MEMORY_MAX_KIT || rclass->res_class == 255) return nullptr;
    // Adding the same record twice is accepted; a different record for a taken id is not. The
    // table keeps the pointer, so the record must stay valid until it is removed.
    if (gClasses[rclass->res_class] && gClasses[rclass->res_class] != rclass) return nullptr;
    gClasses[rclass->res_class] = rclass;
    return rclass;
}

br_resource_class* BrResClassRemove(br_resource_class* rclass) {
    if (!rclass || gClasses[rclass->res_class] != rclass) return nullptr;
    gClasses[rclass->res_class] = nullptr;
    return rclass;
}

br_resource_class* BrResClassFind(const char* pattern) {
    // Goes up by id, so the lowest matching id wins. Classes without an identifier are skipped.
    for (int i = 1; i < 255; i++)
        if (gClasses[i] && gClasses[i]->identifier && BrNamePatternMatch(pattern, gClasses[i]->identifier))
            return gClasses[i];
    return nullptr;
}

br_resource_class* BrResClassFindId(br_uint8 mem_class) { return gClasses[mem_class]; }

const char* BrMemClassName(br_uint8 mem_class) {
    if (gClasses[mem_class] && gClasses[mem_class]->identifier) return gClasses[mem_class]->identifier;
    if (mem_class <= BR_MEMORY_MAX_KIT) return kKitClassNames[mem_class];
    if (mem_class == BR_MEMORY_APPLICATION) return "BR_MEMORY_APPLICATION";
    return "";
}

void* BrResAllocate(void* parent, br_size_t size, br_uint8 mem_class) {
    Block* p = nullptr;
    if (parent) {
        // An unknown parent is refused rather than ignored, as a block without an owner would not
        // be freed with the tree the caller meant.
        p = Lookup(parent);
        if (!p) {
            BrWarning("BrResAllocate: parent is not a kit block");
            return nullptr;
        }
    }
    return AllocateBlock(p, size, mem_class, true);
}

void BrResFree(void* res) {
    if (!res) return;
    KitRenderSettle();  // queued drawing may read what is freed
    KitResFreeUnread(res);
}

void KitResFreeUnread(void* res) {
    if (!res) return;
    Block* b = Lookup(res);
    if (!b) {
        BrWarning("BrResFree: not a kit block");
        return;
    }
    // FreeTree leaves the link to the parent alone, so it is cut here; otherwise the parent would
    // keep a child pointer to freed memory.
    Unlink(b);
    FreeTree(b);
}

char* BrResStrDup(void* parent, const char* text) {
    if (!text) return nullptr;
    // Counts the terminating zero, so an empty text still gets a one-byte block instead of null.
    br_size_t n = std::strlen(text) + 1;
    char* s = static_cast<char*>(BrResAllocate(parent, n, BR_MEMORY_STRING));
    if (s) std::memcpy(s, text, n);
    return s;
}

void* BrResAdd(void* parent, void* res) {
    Block* b = Lookup(res);
    if (!b) return nullptr;
    Block* p = nullptr;
    if (parent) {
        p = Lookup(parent);
        if (!p) return nullptr;
        // Refuse to make a block its own descendant.
        for (Block* q = p; q; q = q->parent)
            if (q == b) return nullptr;
    }
    // Reached only after every check has passed, so a refused move leaves the tree as it was.
    Unlink(b);
    if (p) Link(p, b);
    return res;
}

void* BrResRemove(void* res) {
    Block* b = Lookup(res);
    if (!b) return nullptr;
    Unlink(b);
    return res;
}

void* BrResParent(const void* res) {
    Block* b = Lookup(res);
    return b && b->parent ? UserOf(b->parent) : nullptr;
}

br_uint8 BrResClass(const void* res) {
    Block* b = Lookup(res);
    return b ? b->mem_class : 0;
}

br_size_t BrResSize(const void* res) {
    Block* b = Lookup(res);
    return b ? b->size : 0;
}

br_uint32 BrResChildCount(const void* res) {
    Block* b = Lookup(res);
    br_uint32 n = 0;
    if (b)
        for (Block* c = b->first_child; c; c = c->next) n++;
    return n;
}

br_boolean BrResIsBlock(const void* p) { return Lookup(p) != nullptr; }

br_uint32 BrMemBlockCount(void) { return (br_uint32)LiveBlocks().size(); }
