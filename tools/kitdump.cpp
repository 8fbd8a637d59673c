// kitdump [--count] FILE...: lists what kit datafiles hold, one line per
// item. With --count it also tells, on its last line of errors, the map
// look-ups made and the registered maps walked while making them.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/kit.h"

namespace {

std::string gLast_warning;
// Placeholders by name: kept out of the kit's registry, whose find is a walk
// over every map, so that a file naming many maps lists in linear time.
std::unordered_map<std::string, br_pixelmap*> gPlaceholders;
// The work of the look-ups, counted when asked: each look-up, and each
// registered map the kit's find walked before it asked for one.
bool gCounting = false;
unsigned long gLookups = 0;
unsigned long gMaps_walked = 0;

void Warning(const char* message) { gLast_warning = message; }
void Failure(const char* message) { gLast_warning = message; }

const br_diaghandler kHandler = {"kitdump", Warning, Failure};

const char* Name(const char* s) { return s && *s ? s : "\"\""; }

// References to maps that are not loaded still show their names.
br_pixelmap* PlaceholderMap(const char* name) {
    if (!name) return nullptr;
    if (gCounting) {
        gLookups++;
        gMaps_walked += BrMapCount(nullptr);
    }
    auto found = gPlaceholders.find(name);
    if (found != gPlaceholders.end()) return found->second;
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_INDEX_8, 1, 1, nullptr, 0);
    if (!pm) return nullptr;
    pm->identifier = BrResStrDup(pm, name);
    gPlaceholders.emplace(name, pm);
    return pm;
}

void PrintPixelmap(const br_pixelmap* pm, const char* label, int indent) {
    std::printf("%*s%s %s type=%d width=%d height=%d\n", indent, "", label, Name(pm->identifier), pm->type, pm->width,
                pm->height);
}

void PrintActor(const br_actor* a, int depth) {
    // Iterative, children in list order, two spaces per level.
    struct Entry {
        const br_actor* a;
        int depth;
    };
    std::vector<Entry> stack{{a, depth}};
    while (!stack.empty()) {
        Entry e = stack.back();
        stack.pop_back();
        int children = 0;
        for (const br_actor* c = e.a->children; c; c = c->next) children++;
        std::printf("%*sactor %s type=%d children=%d\n", e.depth * 2, "", Name(e.a->identifier), e.a->type, children);
        std::vector<Entry> kids;
        for (const br_actor* c = e.a->children; c; c = c->next) kids.push_back({c, e.depth + 1});
        for (size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i]);
    }
}

// The file type from FILE_INFO; -1 when the file is not a kit datafile.
long FileType(const char* path, std::string* reason) {
    void* f = BrFileOpenRead(path, nullptr);
    if (!f) {
        *reason = "cannot open";
        return -1;
    }
    unsigned char head[16];
    br_size_t n = BrFileRead(head, 1, sizeof head, f);
    BrFileClose(f);
    static const unsigned char kMagic[8] = {0, 0, 0, 0x12, 0, 0, 0, 8};
    if (n < 16 || std::memcmp(head, kMagic, 8) != 0) {
        bool script = (n > 0 && head[0] == '#') || (n >= 8 && std::memcmp(head, "material", 8) == 0);
        *reason = script ? "a text material script, not a binary datafile" : "not a kit datafile";
        return -1;
    }
    return (long)((unsigned long)head[8] << 24 | (unsigned long)head[9] << 16 | (unsigned long)head[10] << 8 |
                  head[11]);
}

bool Dump(const char* path) {
    // A FIFO or a device would block the read or never end: refused before
    // it is opened.
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "kitdump: %s: not a regular file\n", path);
        return false;
    }
    std::string reason;
    long type = FileType(path, &reason);
    if (type < 0) {
        std::fprintf(stderr, "kitdump: %s: %s\n", path, reason.c_str());
        return false;
    }
    gLast_warning.clear();
    const br_uint32 kMax = 65536;
    std::vector<void*> items(kMax);
    br_uint32 n = 0;
    switch (type) {
    case BR_DATAFILE_PIXELMAPS: {
        n = BrPixelmapLoadMany(path, reinterpret_cast<br_pixelmap**>(items.data()), kMax);
        for (br_uint32 i = 0; i < n; i++) {
            br_pixelmap* pm = static_cast<br_pixelmap*>(items[i]);
            PrintPixelmap(pm, "pixelmap", 0);
            if (pm->map) PrintPixelmap(pm->map, "palette", 2);
            BrPixelmapFree(pm);
        }
        break;
    }
    case BR_DATAFILE_MATERIALS:
    case BR_DATAFILE_MATERIALS_OLD: {
        n = BrMaterialLoadMany(path, reinterpret_cast<br_material**>(items.data()), kMax);
        for (br_uint32 i = 0; i < n; i++) {
            br_material* m = static_cast<br_material*>(items[i]);
            std::printf("material %s colour_map=%s\n", Name(m->identifier),
                        m->colour_map ? Name(m->colour_map->identifier) : "none");
            BrMaterialFree(m);
        }
        break;
    }
    case BR_DATAFILE_MODELS: {
        n = BrModelLoadMany(path, reinterpret_cast<br_model**>(items.data()), kMax);
        for (br_uint32 i = 0; i < n; i++) {
            br_model* m = static_cast<br_model*>(items[i]);
            std::printf("model %s vertices=%d faces=%d\n", Name(m->identifier), m->nvertices, m->nfaces);
            BrModelFree(m);
        }
        break;
    }
    case BR_DATAFILE_ACTORS: {
        n = BrActorLoadMany(path, reinterpret_cast<br_actor**>(items.data()), kMax);
        for (br_uint32 i = 0; i < n; i++) {
            br_actor* a = static_cast<br_actor*>(items[i]);
            PrintActor(a, 0);
            BrActorFree(a);
        }
        break;
    }
    default:
        std::fprintf(stderr, "kitdump: %s: unknown datafile type 0x%lx\n", path, (unsigned long)type);
        return false;
    }
    if (!gLast_warning.empty()) {
        std::fprintf(stderr, "kitdump: %s\n", gLast_warning.c_str());
        return false;
    }
    if (n == 0) {
        std::fprintf(stderr, "kitdump: %s: holds nothing\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--count") == 0) {
        gCounting = true;
        first = 2;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: kitdump [--count] FILE...\n");
        return 2;
    }
    BrDiagHandlerSet(&kHandler);
    BrBegin();
    BrMapFindHook(PlaceholderMap);
    bool ok = true;
    for (int i = first; i < argc; i++) ok = Dump(argv[i]) && ok;
    for (auto& placeholder : gPlaceholders) BrPixelmapFree(placeholder.second);
    if (gCounting) std::fprintf(stderr, "kitdump: look-ups=%lu maps-walked=%lu\n", gLookups, gMaps_walked);
    BrEnd();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
