// Kit memory: classed allocations through a replaceable allocator, and
// resources (blocks that own child blocks, freed together).
#ifndef KIT_KIT_MEMORY_H
#define KIT_KIT_MEMORY_H

#include "kit/kit_types.h"

// Memory classes: 1 to 45 are the kit's own, 128 is the application's
// general class, 129 to 254 are left to the application.
enum {
    BR_MEMORY_SCRATCH = 1,
    BR_MEMORY_PIXELMAP,
    BR_MEMORY_PIXELS,
    BR_MEMORY_VERTICES,
    BR_MEMORY_FACES,
    BR_MEMORY_GROUPS,
    BR_MEMORY_MODEL,
    BR_MEMORY_MATERIAL,
    BR_MEMORY_MATERIAL_INDEX,
    BR_MEMORY_ACTOR,
    BR_MEMORY_PREPARED_VERTICES,
    BR_MEMORY_PREPARED_FACES,
    BR_MEMORY_LIGHT,
    BR_MEMORY_CAMERA,
    BR_MEMORY_BOUNDS,
    BR_MEMORY_CLIP_PLANE,
    BR_MEMORY_STRING,
    BR_MEMORY_REGISTRY,
    BR_MEMORY_TRANSFORM,
    BR_MEMORY_RESOURCE_CLASS,
    BR_MEMORY_FILE,
    BR_MEMORY_ANCHOR,
    BR_MEMORY_POOL,
    BR_MEMORY_RENDER_MATERIAL,
    BR_MEMORY_DATAFILE,
    BR_MEMORY_IMAGE,
    BR_MEMORY_IMAGE_ARENA,
    BR_MEMORY_IMAGE_SECTIONS,
    BR_MEMORY_IMAGE_NAMES,
    BR_MEMORY_EXCEPTION_HANDLER,
    BR_MEMORY_RENDER_DATA,
    BR_MEMORY_TOKEN,
    BR_MEMORY_TOKEN_MAP,
    BR_MEMORY_OBJECT,
    BR_MEMORY_OBJECT_DATA,
    BR_MEMORY_DRIVER,
    BR_MEMORY_LEXER,
    BR_MEMORY_OBJECT_LIST,
    BR_MEMORY_OBJECT_LIST_ENTRY,
    BR_MEMORY_ENABLED_ACTORS,
    BR_MEMORY_FMT_RESULTS,
    BR_MEMORY_PREPARED_MODEL,
    BR_MEMORY_ORDER_TABLE,
    BR_MEMORY_TOKEN_VALUE,
    BR_MEMORY_TOKEN_TEMPLATE,  // 45
    BR_MEMORY_MAX_KIT = 45,
    BR_MEMORY_APPLICATION = 128,
    BR_MEMORY_MAX = 255,
};

// The allocator the kit takes its memory from. The default one uses the
// C library's malloc and free.
struct br_allocator {
    const char* identifier;
    void* (*allocate)(br_size_t size, br_uint8 mem_class);
    void (*free)(void* block);
    br_size_t (*inquire)(br_uint8 mem_class);
    br_uint32 (*align)(br_uint8 mem_class);
};

// Installs an allocator (null: the default) and returns the previous one.
// Blocks already handed out must be freed with the allocator they came from,
// so an allocator is installed before the kit allocates anything lasting.
const br_allocator* BrAllocatorSet(const br_allocator* allocator);
const br_allocator* BrAllocatorGet(void);

// Plain blocks, zeroed. A size of 0 returns null. Failure to allocate returns null;
// with the default allocator it is also reported through BrFailure (an
// installed allocator reports its own failures).
void* BrMemAllocate(br_size_t size, br_uint8 mem_class);
void* BrMemCalloc(br_size_t count, br_size_t size, br_uint8 mem_class);
void BrMemFree(void* block);  // null is ignored
char* BrMemStrDup(const char* text);
br_size_t BrMemInquire(br_uint8 mem_class);
br_uint32 BrMemAlign(br_uint8 mem_class);

// Memory class records the application registers. Only the id is needed;
// the identifier (may be null) is used in messages, free_cb (may be null)
// is called on a resource of the class just before it is freed.
typedef void br_resource_free_cbfn(void* res, br_uint8 mem_class, br_size_t size);
struct br_resource_class {
    br_uint32 reserved;
    const char* identifier;
    br_uint8 res_class;
    br_resource_free_cbfn* free_cb;
    br_uint32 alignment;
};
// Returns the record, or null when the id is taken or not allowed (0, the
// kit's own 1 to 45, 255).
br_resource_class* BrResClassAdd(br_resource_class* rclass);
br_resource_class* BrResClassRemove(br_resource_class* rclass);
br_resource_class* BrResClassFind(const char* pattern);
br_resource_class* BrResClassFindId(br_uint8 mem_class);
const char* BrMemClassName(br_uint8 mem_class);  // never null ("" when unknown)

// Resources: every kit block can own child blocks; freeing a block frees
// its children first. Every block from BrMemAllocate is also a resource
// without a parent, so BrMemFree and BrResFree are the same operation.
void* BrResAllocate(void* parent, br_size_t size, br_uint8 mem_class);  // zeroed
void BrResFree(void* res);
char* BrResStrDup(void* parent, const char* text);
// Moves a block under a new parent (null: no parent); returns the block.
void* BrResAdd(void* parent, void* res);
void* BrResRemove(void* res);  // detaches from its parent
void* BrResParent(const void* res);
br_uint8 BrResClass(const void* res);
br_size_t BrResSize(const void* res);
br_uint32 BrResChildCount(const void* res);
// Whether a pointer is the start of a live kit block.
br_boolean BrResIsBlock(const void* p);

// Number of live blocks (for leak checks in tests).
br_uint32 BrMemBlockCount(void);

#endif
