// Pixelmap loading: the search for a named pixelmap, the source decision
// between TIFF sources and converted files, link files and path helpers.
#include "platform/pixelmap_loading.h"

#include <sys/stat.h>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "host/host.h"
#include "kit/kit.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/game_filesystem.h"
#include "platform/packed_file.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

// Second place LoadPixelmap looks, after the folder of the current graphics mode. It is read on
// each call, so a change through the SetPixelmapFolder functions affects later loads only.
char gPixelmap_folder_name[32] = "PIXELMAP";
// Together with gCurrent_load_name this forms the path in LoadPixelmapsForScreenMode.
// LoadInterfacePixelmaps overwrites it and does not put the old value back.
char gCurrent_load_directory[32];
char gCurrent_load_name[32];

namespace {

// The kit's own file system, straight to the disk.
br_filesystem* StandardFilesystem() {
    return gPrevious_filesystem != nullptr ? gPrevious_filesystem : BrStdioFilesystem();
}

// Swaps the kit's file system for the length of one load, so the file comes from the disk whatever
// is installed, then puts the former one back even when the load fails.
br_pixelmap* ReadPixFromDisk(const char* path) {
    br_filesystem* previous = BrFilesystemSet(StandardFilesystem());
    br_pixelmap* pm = BrPixelmapLoad(path);
    BrFilesystemSet(previous);
    return pm;
}

// Returns nonzero only when the file was written and could be read back. The read-back must come
// before the file system is restored, so that it looks where the write went.
int SavePix(const char* path, br_pixelmap* pm, int flags) {
    br_filesystem* previous = nullptr;
    if (!(flags & kPixelmap_current_fs)) {
        previous = BrFilesystemSet(StandardFilesystem());
    }
    int saved = (int)BrPixelmapSave(path, pm);
    // A converted file stands in for its source: one whose write was cut
    // short (a full disk, a file-size limit) is removed, so that the next
    // load converts again instead of reading it.
    br_pixelmap* check = saved ? BrPixelmapLoad(path) : nullptr;
    // Type, width and height are what is compared; the pixels themselves are not.
    bool whole =
        check != nullptr && check->type == pm->type && check->width == pm->width && check->height == pm->height;
    BrPixelmapFree(check);
    if (!whole) {
        HostRemoveFile(path);
        saved = 0;
    }
    if (!(flags & kPixelmap_current_fs)) {
        BrFilesystemSet(previous);
    }
    return saved;
}

// Gives the pixelmap the name (its own copy); false when it cannot.
bool NamePixelmap(br_pixelmap* pm, const char* name) {
    char* old = pm->identifier;
    // The copy is made before the old name is released, so a failure leaves the pixelmap with its
    // old name, and name may even be the old identifier itself.
    pm->identifier = BrResStrDup(pm, name);
    if (pm->identifier == nullptr) {
        pm->identifier = old;
        return false;
    }
    // An identifier that is not a block of the kit's resource allocator is just dropped, since
    // BrResFree may only be given such blocks.
    if (old != nullptr && BrResIsBlock(old)) {
        BrResFree(old);
    }
    return true;
}

// The second join has dest as both input and output, so JoinPath has to work in place.
void JoinThree(char* dest, const char* a, const char* b, const char* c) {
    JoinPath(dest, a, b);
    JoinPath(dest, dest, c);
}

// name.ext into dest (kPath_capacity), the name cut so it always fits.
void WithExtension(char* dest, const char* name, const char* extension) {
    // The precision reserves room for the extension and the ending zero: with a capacity of 256
    // and ".TIF", at most 251 characters of the name are kept.
    std::snprintf(dest, kPath_capacity, "%.*s%s", (int)(kPath_capacity - 1 - std::strlen(extension)), name, extension);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The data folder's path as the start of path: the length of what follows
// the folder and its separator, or -1.
int RelativeToDataFolder(const char* path) {
    // The path has to go on past the folder with a separator. With the folder C:\GAME\DATA (12
    // characters), C:\GAME\DATA\RACES\X.PIX gives 13, the start of RACES\X.PIX. Either separator
    // matches the other, and letter case is ignored.
    size_t length = std::strlen(gApplication_path);
    if (length > 0 && std::strlen(path) > length && IsSeparator(path[length])) {
        bool same = true;
        for (size_t i = 0; i < length && same; i++) {
            char a = path[i], b = gApplication_path[i];
            same =
                (IsSeparator(a) && IsSeparator(b)) || std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
        }
        if (same) {
            return (int)(length + 1);
        }
    }
    // Otherwise from just after the last "DATA" and its separator.
    for (int i = (int)std::strlen(path) - 5; i >= 0; i--) {
        // The scan starts five characters before the end so that the separator after the four
        // letters is still inside the string. In X\DATA\A.PIX the match is at 2 and the result is
        // 7, the start of A.PIX.
        if (CompareNoCase(std::string(path + i, 4).c_str(), "DATA") == 0 && IsSeparator(path[i + 4])) {
            return i + 5;
        }
    }
    return -1;
}

// A link target stays inside the data folder: no absolute path, no drive
// letter, no "..".
bool SafeRelativePath(const char* path) {
    if (path[0] == 0 || IsSeparator(path[0]) || std::strchr(path, ':') != nullptr) {
        return false;
    }
    const char* part = path;
    while (*part) {
        // Takes the path one part at a time, so only a part that is exactly two dots is refused:
        // PIX\..\A.TIF fails, while A..B.TIF passes.
        size_t n = std::strcspn(part, "\\/");
        if (n == 2 && part[0] == '.' && part[1] == '.') {
            return false;
        }
        part += n;
        while (IsSeparator(*part)) {
            part++;
        }
    }
    return true;
}

bool ContainsNoCase(const char* text, const char* what) {
    size_t n = std::strlen(what);
    for (const char* p = text; *p; p++) {
        if (strncasecmp(p, what, n) == 0) {
            return true;
        }
    }
    return false;
}

// The source folder of a link target replaced by the converted folder and
// ".TIF" by ".PIX".
bool ConvertedPathBeside(char* dest, const char* source, const char* pix_folder) {
    char work[kPath_capacity];
    // Works on a copy, so source stays as it was. ".PIX" is as long as ".TIF", so swapping them
    // leaves every later index valid.
    std::snprintf(work, sizeof(work), "%s", source);
    int length = (int)std::strlen(work);
    int tif = 0;
    if (!FindSuffixBackwards(&tif, work, length, ".TIF")) {
        return false;
    }
    std::memcpy(work + tif, ".PIX", 4);
    // The last TIFFX or TIFFRGB folder of the path.
    for (int i = length - 1; i > 0; i--) {
        // i must be the start of a path part, with a separator just before it; a folder name at
        // the very start of the path is therefore not matched.
        if (!IsSeparator(work[i - 1])) {
            continue;
        }
        for (const char* folder : {"TIFFRGB", "TIFFX"}) {
            size_t n = std::strlen(folder);
            if (strncasecmp(work + i, folder, n) == 0 && IsSeparator(work[i + n])) {
                // For D\TIFFX\A.TIF and PIX8, i is 2 and n is 5, so the pieces are "D\", "PIX8"
                // and "\A.PIX", giving D\PIX8\A.PIX.
                std::snprintf(dest, kPath_capacity, "%.*s%s%s", i, work, pix_folder, work + i + n);
                return true;
            }
        }
    }
    return false;
}

const char* SourceFolder(int indexed) { return indexed ? "TIFFX" : "TIFFRGB"; }
// Both source folders share PIX8 when the target is 8-bit, so a file there may have come from
// either. LoadPixelmapFromSources and ConvertOne have to allow for that.
const char* ConvertedFolder(int flags) { return (flags & kPixelmap_16_bit) ? "PIX16" : "PIX8"; }

// A source or converted file's path, with its link followed.
struct tResolved_path {
    char path[kPath_capacity];  // as named
    char real[kPath_capacity];  // the link target, or path
    int link;
};

// Afterwards real is always the path to open or to take times from. A missing file counts as not
// being a link, so real is then the same as path.
void Resolve(tResolved_path* r, const char* folder, const char* sub, const char* name, const char* extension) {
    char file[kPath_capacity];
    WithExtension(file, name, extension);
    JoinThree(r->path, folder, sub, file);
    r->link = ReadLinkFile(r->path, r->real);
    if (!r->link) {
        std::memcpy(r->real, r->path, sizeof(r->real));
    }
}

br_pixelmap* ReadDefaultPalette(const char* folder, int flags, int* error) {
    char path[kPath_capacity];
    JoinThree(path, folder, "PALETTE", "DEFAULT.ACT");
    uint8_t rgb[768];
    size_t got = 0;
    if (FILE* file = HostFopen(path, "rb")) {
        got = std::fread(rgb, 1, sizeof(rgb), file);
        std::fclose(file);
    }
    // A missing file and one shorter than 768 bytes end the same way, with got too small.
    if (got < sizeof(rgb)) {
        *error = kPixelmap_no_palette;
        return nullptr;
    }
    br_pixelmap* palette = MakePaletteFromRgb(rgb, flags, "DEFAULT.ACT");
    if (palette == nullptr) {
        *error = kPixelmap_no_memory;
    }
    return palette;
}

br_pixelmap* ConvertSource(const char* folder, const char* source, br_pixelmap* palette, int flags, int* error,
                           int indexed) {
    // Only the last case, true colour to 8-bit, needs a palette. The first two ignore both palette
    // and folder.
    if (indexed) {
        return ConvertTiffTo8Bit(source, flags, error);
    }
    if (flags & kPixelmap_16_bit) {
        return ConvertTiffTo16Bit(source, flags, error);
    }
    br_pixelmap* made = nullptr;
    // made is set only when the palette is created here, and so marks who has to release it. A
    // palette passed in stays the caller's.
    if (palette == nullptr) {
        made = palette = ReadDefaultPalette(folder, flags, error);
        if (palette == nullptr) {
            return nullptr;
        }
    }
    br_pixelmap* pm = ConvertTiffToPalette(source, palette, error);
    if (pm != nullptr && (flags & kPixelmap_attach_palette)) {
        pm->map = palette;
        if (made != nullptr) {
            // Makes the palette a child resource of the pixelmap, so that it is freed along with
            // it.
            BrResAdd(pm, made);
        }
    } else if (made != nullptr) {
        // Reached when the conversion failed as well as when no palette is to be attached; in both
        // cases nothing refers to the palette any longer.
        BrPixelmapFree(made);
    }
    return pm;
}

void SaveConverted(br_pixelmap* pm, const char* folder, const tResolved_path& source, const tResolved_path& pix,
                   int flags) {
    // When pix is a link, its own folder must already exist, because the link was read from there.
    // Otherwise the folder is made first, so that the pixelmap or a new link file can be written
    // into it.
    if (!pix.link) {
        char converted_folder[kPath_capacity];
        JoinPath(converted_folder, folder, ConvertedFolder(flags));
        MakeDirectory(converted_folder);
    }
    char beside[kPath_capacity];
    // A linked source with no converted file yet gets its .PIX beside the real TIFF, and a link
    // file is left in the usual place. Other folders that link to the same TIFF can then share one
    // converted file. In all other cases the file goes to pix.real, which follows an existing
    // link.
    if (source.link && !PathExists(pix.path) && ConvertedPathBeside(beside, source.real, ConvertedFolder(flags))) {
        char beside_folder[kPath_capacity], base[kPath_capacity];
        SplitPath(beside, beside_folder, base);
        WriteLinkFile(pix.path, beside);
        MakeDirectory(beside_folder);
        SavePix(beside, pm, flags);
    } else {
        SavePix(pix.real, pm, flags);
    }
}

// The comparison is case-sensitive and ignores what follows the last dot: "none" and "none.pix"
// match, "NONE" does not.
bool IsNone(const char* name) {
    const char* dot = std::strrchr(name, '.');
    size_t length = dot != nullptr ? (size_t)(dot - name) : std::strlen(name);
    return length == 4 && std::strncmp(name, "none", 4) == 0;
}

// name without its last four characters (the extension); a name of four or
// fewer characters becomes empty.
void CutExtension(char* dest, const char* name) {
    // Cuts by count and does not look for a dot: "FLAG.PIX" becomes "FLAG", but "PICTURE" would
    // become "PIC". Callers must pass a name with a three-letter extension.
    size_t length = std::strlen(name);
    size_t keep = length > 4 ? length - 4 : 0;
    if (keep >= kPath_capacity) {
        keep = kPath_capacity - 1;
    }
    std::memcpy(dest, name, keep);
    dest[keep] = 0;
}

// Callback of CollectPixelmapNames. It returns 0 in every case, also for files it passes over, so
// that the walk goes on; ConvertOne returns 1 to stop it.
int AddName(const char* path, void* arg) {
    auto* state = static_cast<std::pair<tPixelmap_name_list*, const char* const*>*>(arg);
    tPixelmap_name_list* list = state->first;
    char upper[kPath_capacity];
    std::snprintf(upper, sizeof(upper), "%s", path);
    UpperCaseInPlace(upper);
    bool wanted = false;
    for (const char* const* e = state->second; *e != nullptr && !wanted; e++) {
        // The extensions in the list must be upper case, since only the path is converted.
        wanted = std::strstr(upper, *e) != nullptr;
    }
    if (!wanted || list->count >= kPixelmap_name_list_capacity) {
        return 0;
    }
    char folder[kPath_capacity], base[kPath_capacity];
    SplitPath(path, folder, base);
    if (base[0] == 0 || std::strlen(base) >= kPixelmap_name_capacity) {
        return 0;  // a name the list cannot hold
    }
    // The same picture usually sits in several folders, as a source and converted; it must be
    // listed once or it would be loaded twice.
    for (int i = 0; i < list->count; i++) {
        if (std::strcmp(list->names[i], base) == 0) {
            return 0;
        }
    }
    std::memcpy(list->names[list->count++], base, std::strlen(base) + 1);
    return 0;
}

}  // namespace

void SetPixelmapFolderPlain() { std::snprintf(gPixelmap_folder_name, sizeof(gPixelmap_folder_name), "PIXELMAP"); }
void SetPixelmapFolderBlood() { std::snprintf(gPixelmap_folder_name, sizeof(gPixelmap_folder_name), "PIXELMAP"); }
void SetPixelmapFolderZombie() { std::snprintf(gPixelmap_folder_name, sizeof(gPixelmap_folder_name), "ZOMPIXELMAP"); }
void SetPixelmapFolderAlien() { std::snprintf(gPixelmap_folder_name, sizeof(gPixelmap_folder_name), "ALPIXELMAP"); }

// Callers pass this value on as conversion flags. Type 5 is 0x4 + 0x1, which asks for a 16-bit
// pixelmap and for saving it; type 4 asks for 8-bit and saving. Changing the flag values would
// change what an ordinary load does.
int ScreenPixelType() { return gBack_screen_type; }

br_pixelmap* LoadPixelmap(const char* name) {
    if (name == nullptr || IsNone(name)) {
        return nullptr;
    }
    ServiceGameWhileLoading();
    char base[kPath_capacity];
    CutExtension(base, name);
    // A picture may be missing from the first folder, so a failed open must not be treated as an
    // error here. The setting is not turned back by this function.
    AllowOpenToFail();
    char folders[2][kPath_capacity];
    JoinThree(folders[0], gApplication_path, CurrentGraphicsModeTag(), "PIXELMAP");
    JoinPath(folders[1], gApplication_path, gPixelmap_folder_name);
    for (const char* folder : folders) {
        int error = 0;
        // The error code is dropped: any failure in the first folder, not just a missing file,
        // leads to the second.
        br_pixelmap* pm = LoadPixelmapAnyFormat(folder, base, gRender_palette, ScreenPixelType(), &error);
        if (pm != nullptr) {
            return pm;
        }
    }
    return nullptr;
}

br_pixelmap* LoadPixelmapAnyFormat(const char* folder, const char* name, br_pixelmap* palette, int flags, int* error) {
    // Without packed data the TIFF sources and link files are considered. With packed data only
    // converted files are read, and neither palette nor flags plays a part.
    if (!gPacked_data_mode) {
        return LoadPixelmapTryBothSources(folder, name, palette, flags | kPixelmap_current_fs, error);
    }
    br_pixelmap* found[kPixelmap_name_list_capacity];
    int n = LoadPixelmapFiles(folder, name, found, kPixelmap_name_list_capacity);
    // A file may hold several pixelmaps. The caller gets the first and owns it; the others are
    // freed here.
    for (int i = 1; i < n; i++) {
        BrPixelmapFree(found[i]);
    }
    *error = n > 0 ? kPixelmap_ok : kPixelmap_no_file;
    return n > 0 ? found[0] : nullptr;
}

int LoadPixelmapFiles(const char* folder, const char* name, br_pixelmap** array, int max) {
    if (max <= 0) {
        return 0;
    }
    // The depth comes from the screen, not from a caller's flags.
    bool sixteen = ScreenPixelType() & 1;
    char file[kPath_capacity], path[kPath_capacity];
    // The caller's setting is kept and restored, because the first probe often finds nothing and
    // this function is also used where failed opens are not allowed.
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;  // both places are probed
    WithExtension(file, name, sixteen ? ".P16" : ".P08");
    JoinPath(path, folder, file);
    int n = (int)BrPixelmapLoadMany(path, array, (br_uint32)max);
    if (n == 0) {
        WithExtension(file, name, ".PIX");
        JoinThree(path, folder, sixteen ? "PIX16" : "PIX8", file);
        n = (int)BrPixelmapLoadMany(path, array, (br_uint32)max);
    }
    gAllow_open_to_fail = allowed;
    // A lone pixelmap takes the name it was asked for by. When a file holds several, each keeps
    // the identifier stored in it, as one name could not tell them apart.
    if (n == 1 && !gPacked_data_mode) {
        NamePixelmap(array[0], name);
    }
    return n;
}

br_pixelmap* LoadPixelmapTryBothSources(const char* folder, const char* name, br_pixelmap* palette, int flags,
                                        int* error) {
    br_pixelmap* pm = nullptr;
    // TIFFX sources are indexed and serve only 8-bit targets, where they are tried first. When
    // both attempts fail, *error is that of the second.
    if (!(flags & kPixelmap_16_bit)) {
        pm = LoadPixelmapFromSources(folder, name, palette, flags, error, 1);
    }
    if (pm == nullptr) {
        pm = LoadPixelmapFromSources(folder, name, palette, flags, error, 0);
    }
    if (pm != nullptr && !NamePixelmap(pm, name)) {
        BrPixelmapFree(pm);
        *error = kPixelmap_no_memory;
        return nullptr;
    }
    return pm;
}

br_pixelmap* LoadPixelmapFromSources(const char* folder, const char* name, br_pixelmap* palette, int flags, int* error,
                                     int indexed) {
    tResolved_path source, pix;
    Resolve(&source, folder, SourceFolder(indexed), name, ".TIF");
    Resolve(&pix, folder, ConvertedFolder(flags), name, ".PIX");
    // An 8-bit pixelmap from true colour is converted on every call that gets here, and PIX8 is
    // not read. An up-to-date PIX8 file has by then been returned by the indexed attempt, which
    // LoadPixelmapTryBothSources makes first.
    bool eight_from_true_colour = !(flags & kPixelmap_16_bit) && !indexed;
    // A time of 0 stands for a missing file. A link whose target is gone also gives 0, so it leads
    // to a new conversion.
    int64_t pix_time = GetFileTime(pix.real);
    int64_t source_time = GetFileTime(source.real);
    // With a PIX8 file from time 100, no TIFFX file and a TIFFRGB file from time 200, reading the
    // .PIX would give an outdated picture. Failing here sends LoadPixelmapTryBothSources on to the
    // true-colour attempt.
    if (indexed && pix_time != 0 && source_time == 0) {
        // A newer true-colour source is left to the next attempt, which converts it.
        tResolved_path true_colour;
        Resolve(&true_colour, folder, SourceFolder(0), name, ".TIF");
        if (GetFileTime(true_colour.real) != 0 && SourceChangedSince(true_colour.real, pix.real)) {
            *error = kPixelmap_no_file;
            return nullptr;
        }
    }
    // Converts when the source exists and there is a reason to: no converted file, a forced
    // request, a changed source, or true colour to 8-bit. Without a source the .PIX is used
    // however old it is.
    if (source_time != 0 && (eight_from_true_colour || (flags & kPixelmap_force_convert) || pix_time == 0 ||
                             SourceChangedSince(source.real, pix.real))) {
        br_pixelmap* pm = ConvertSource(folder, source.real, palette, flags, error, indexed);
        // The converter's error code is passed on, and an older .PIX is not read in its place.
        if (pm == nullptr) {
            return nullptr;
        }
        // The result of the save is not looked at: the pixelmap in memory is good even on a full
        // disk, and the next load converts again.
        if (flags & kPixelmap_save) {
            SaveConverted(pm, folder, source, pix, flags);
        }
        *error = kPixelmap_ok;
        return pm;
    }
    // For true colour to 8-bit this point is reached only when the source is missing, so there is
    // nothing left to try in this attempt.
    if (pix_time == 0 || eight_from_true_colour) {
        *error = kPixelmap_no_file;
        return nullptr;
    }
    br_pixelmap* pm = ReadPixFromDisk(pix.real);
    *error = pm != nullptr ? kPixelmap_ok : kPixelmap_bad_pix;
    return pm;
}

br_pixelmap* LoadPixelmapByPath(const char* path) {
    char folder[kPath_capacity], base[kPath_capacity];
    SplitPath(path, folder, base);
    int error = 0;
    return LoadPixelmapAnyFormat(folder, base, gRender_palette, ScreenPixelType(), &error);
}

int LoadPixelmapFromPath(const char* path, br_pixelmap** out) {
    char with_tif[kPath_capacity];
    WithExtension(with_tif, path, ".TIF");
    char folder[kPath_capacity], base[kPath_capacity];
    SplitPath(with_tif, folder, base);
    int error = 0;
    *out = LoadPixelmapAnyFormat(folder, base, gRender_palette, ScreenPixelType(), &error);
    return *out != nullptr && error == kPixelmap_ok;
}

br_pixelmap* LoadPixelmapRowAligned(const char* path) {
    // Reads the named file as it stands through the installed file system, with no look at TIFF
    // sources or link files.
    br_pixelmap* pm = BrPixelmapLoad(path);
    if (pm != nullptr) {
        // Loaded rows sit in a block with room for rows of 4-byte multiples.
        pm->row_bytes = (pm->row_bytes + 3) & ~3;
        pm->origin_x = 0;
        pm->origin_y = 0;
    }
    return pm;
}

void CollectPixelmapNames(tPixelmap_name_list* list, const char* folder, const char* const* extensions) {
    // AddName casts its argument back to exactly this pair type, so the two must be changed
    // together. The pair lives on the stack and is valid only during the walk.
    std::pair<tPixelmap_name_list*, const char* const*> state(list, extensions);
    PackedFile_ForEveryFileWithArg(folder, AddName, &state);
}

// Names keep the order in which they are first met, and that becomes the order of the array
// LoadPixelmapsForScreenMode fills. Rearranging these calls would move pictures to other indices.
void CollectPixelmapFolderNames(tPixelmap_name_list* list, const char* folder) {
    static const char* const kPacked[] = {".PIX", ".P16", ".P08", ".TIF", nullptr};
    static const char* const kSources[] = {".PIX", ".TIF", nullptr};
    char sub[kPath_capacity];
    if (gPacked_data_mode) {
        CollectPixelmapNames(list, folder, kPacked);
    } else {
        JoinPath(sub, folder, "TIFFX");
        CollectPixelmapNames(list, sub, kSources);
    }
    JoinPath(sub, folder, "PIX8");
    CollectPixelmapNames(list, sub, kSources);
    if (!gPacked_data_mode) {
        JoinPath(sub, folder, "TIFFRGB");
        CollectPixelmapNames(list, sub, kSources);
    }
    JoinPath(sub, folder, "PIX16");
    CollectPixelmapNames(list, sub, kSources);
}

int LoadPixelmapsForScreenMode(const char* folder_name, br_pixelmap** array, int max) {
    char name[kPath_capacity];
    CutExtension(name, folder_name);
    char base[2][kPath_capacity];
    JoinPath(base[1], gApplication_path, gCurrent_load_directory);
    // COMMON and INTRFACE hold their picture folders directly, while other directories have one
    // more level named by gCurrent_load_name.
    if (CompareNoCase(gCurrent_load_directory, "COMMON") != 0 &&
        CompareNoCase(gCurrent_load_directory, "INTRFACE") != 0) {
        JoinPath(base[1], base[1], gCurrent_load_name);
    }
    // Must come before the next line, which appends name to base[1]. For CARS and a car ABC in
    // mode 64X48X8 the two folders end in CARS\ABC\64X48X8\name and CARS\ABC\name.
    JoinThree(base[0], base[1], CurrentGraphicsModeTag(), name);
    JoinPath(base[1], base[1], name);
    // The list takes about 16 KB, so it is kept off the stack. The empty parentheses zero it,
    // which AddName needs because it starts from count.
    auto* list = new tPixelmap_name_list();
    const char* chosen = base[0];
    CollectPixelmapFolderNames(list, base[0]);
    // The general folder is used only when the mode's own folder lists nothing; the two are never
    // mixed.
    if (list->count == 0) {
        chosen = base[1];
        CollectPixelmapFolderNames(list, base[1]);
    }
    int n = 0;
    for (int i = 0; i < list->count && n < max; i++) {
        int error = 0;
        // A name that fails to load is skipped without leaving a gap, so the result may be smaller
        // than the list and indices may shift.
        if (br_pixelmap* pm =
                LoadPixelmapAnyFormat(chosen, list->names[i], gRender_palette, ScreenPixelType(), &error)) {
            array[n++] = pm;
        }
    }
    delete list;
    return n;
}

int LoadInterfacePixelmaps(const char* folder_name, br_pixelmap** array, int max) {
    std::snprintf(gCurrent_load_directory, sizeof(gCurrent_load_directory), "INTRFACE");
    int n = LoadPixelmapsForScreenMode(folder_name, array, max);
    DisallowOpenToFail();
    return n;
}

br_pixelmap* LoadPixelmapForcedSize(const char* name, int width, int height) {
    br_pixelmap* original = LoadPixelmap(name);
    if (original == nullptr) {
        return nullptr;
    }
    // An equal size is accepted; a smaller width or height alone is fatal. The code below relies
    // on PDShowFatalErrorAndExit not returning.
    if (width < original->width || height < original->height) {
        PDShowFatalErrorAndExit("Bugger - LoadPixelmapForcedSize() needs size to be bigger than original");
    }
    br_pixelmap* pm = BrPixelmapAllocate(original->type, width, height, nullptr, 0);
    if (pm == nullptr) {
        PDShowFatalErrorAndExit("Bugger - LoadPixelmapForcedSize() could not clone pixelmap");
    }
    pm->origin_x = 0;
    pm->origin_y = 0;
    BrPixelmapRectangleCopy(pm, 0, 0, original, 0, 0, original->width, original->height);
    // NamePixelmap copies the string, so this has to happen before original, which owns it, is
    // freed.
    if (original->identifier != nullptr) {
        NamePixelmap(pm, original->identifier);
    }
    BrPixelmapFree(original);
    return pm;
}

namespace {
// What ConvertOne needs for each file. error belongs to the caller of ConvertAllTiffsInDir and is
// written only on failure; done is shared by both folder walks.
struct tConvert_all {
    const char* folder;
    br_pixelmap* palette;
    int flags;
    int indexed;
    int* error;
    tPixelmap_name_list* done;
};

int ConvertOne(const char* path, void* arg) {
    auto* state = static_cast<tConvert_all*>(arg);
    char upper[kPath_capacity];
    std::snprintf(upper, sizeof(upper), "%s", path);
    UpperCaseInPlace(upper);
    if (std::strstr(upper, ".TIF") == nullptr) {
        return 0;
    }
    char folder[kPath_capacity], base[kPath_capacity];
    SplitPath(path, folder, base);
    // A name converted from TIFFX is skipped in TIFFRGB, since both would write the same PIX8 file
    // and the second would replace the first.
    for (int i = 0; i < state->done->count; i++) {
        if (CompareNoCase(state->done->names[i], base) == 0) {
            return 0;
        }
    }
    int error = 0;
    br_pixelmap* pm =
        LoadPixelmapFromSources(state->folder, base, state->palette,
                                state->flags | kPixelmap_save | kPixelmap_force_convert, &error, state->indexed);
    // Returning 1 ends the walk at the first failure. The error written is never kPixelmap_ok,
    // because ConvertAllTiffsInDir judges success by that value.
    if (pm == nullptr) {
        *state->error = error != kPixelmap_ok ? error : kPixelmap_no_file;
        return 1;
    }
    BrPixelmapFree(pm);
    if (state->done->count < kPixelmap_name_list_capacity && std::strlen(base) < kPixelmap_name_capacity) {
        std::memcpy(state->done->names[state->done->count++], base, std::strlen(base) + 1);
    }
    return 0;
}
}  // namespace

int ConvertAllTiffsInDir(const char* folder, br_pixelmap* palette, int flags, int* error) {
    *error = kPixelmap_ok;
    auto* done = new tPixelmap_name_list();
    char sub[kPath_capacity];
    int stopped = 0;
    if (!(flags & kPixelmap_16_bit)) {
        tConvert_all state{folder, palette, flags, 1, error, done};
        JoinPath(sub, folder, "TIFFX");
        stopped = PackedFile_ForEveryFileWithArg(sub, ConvertOne, &state);
    }
    // A failure in the first folder leaves the second untouched.
    if (!stopped) {
        tConvert_all state{folder, palette, flags | kPixelmap_save, 0, error, done};
        JoinPath(sub, folder, "TIFFRGB");
        stopped = PackedFile_ForEveryFileWithArg(sub, ConvertOne, &state);
    }
    delete done;
    // Only a failed file changes *error, so folders without any .TIF count as success.
    return *error == kPixelmap_ok;
}

// A\B\C.TIF gives "A\B" and "C"; C.PIX.TIF gives "" and "C", as base ends at the first dot. Parts
// that are too long are cut to fit.
void SplitPath(const char* path, char* folder, char* base) {
    const char* last = nullptr;
    for (const char* p = path; *p; p++) {
        if (IsSeparator(*p)) {
            last = p;
        }
    }
    size_t folder_length = last != nullptr ? (size_t)(last - path) : 0;
    if (folder_length >= kPath_capacity) {
        folder_length = kPath_capacity - 1;
    }
    std::memcpy(folder, path, folder_length);
    folder[folder_length] = 0;
    const char* start = last != nullptr ? last + 1 : path;
    size_t base_length = std::strcspn(start, ".");
    if (base_length >= kPath_capacity) {
        base_length = kPath_capacity - 1;
    }
    // memmove lets base overlap path; folder is filled earlier with memcpy and must not.
    std::memmove(base, start, base_length);
    base[base_length] = 0;
}

// The match need not be at the end: ".TIF" in A.TIF.BAK is found at 1. *position is left alone
// when nothing is found.
int FindSuffixBackwards(int* position, const char* text, int length, const char* suffix) {
    int n = (int)std::strlen(suffix);
    int text_length = (int)std::strlen(text);
    if (length > text_length) {
        length = text_length;
    }
    // A text shorter than the suffix has nothing to find.
    for (int i = length - n; i >= 0; i--) {
        if (strncasecmp(text + i, suffix, (size_t)n) == 0) {
            *position = i;
            return 1;
        }
    }
    return 0;
}

namespace {

// The two times of a file, in nanoseconds: its modification time, and the
// time its entry last changed (written, or put there by a copy or an unzip
// that keeps its old modification time). 0 and 0 when there is no file.
struct tFile_times {
    int64_t modified = 0;
    int64_t changed = 0;
};

tFile_times GetFileTimes(const char* path) {
    char linux_path[1024];
    struct stat info;
    tFile_times times;
    if (HostResolvePath(path, linux_path, sizeof(linux_path)) && stat(linux_path, &info) == 0) {
        // The cast comes before the multiplication so that it is done in 64 bits: 2 seconds and 5
        // nanoseconds give 2000000005.
        times.modified = (int64_t)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
        times.changed = (int64_t)info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
    }
    return times;
}

}  // namespace

bool SourceChangedSince(const char* source, const char* converted) {
    tFile_times from = GetFileTimes(source), to = GetFileTimes(converted);
    // A TIFF modified at 10 but unzipped at 50 is newer than a .PIX written at 30 through its
    // second time. Equal times count as unchanged. A missing source has zeros and is never newer.
    return from.modified > to.modified || from.changed > to.changed;
}

int64_t GetFileTime(const char* path) { return GetFileTimes(path).modified; }

int PathExists(const char* path) { return HostGetFileAttributes(path) != kHost_attr_invalid; }

int MakeDirectory(const char* path) { return HostCreateDirectory(path); }

int ReadLinkFile(const char* path, char* target) {
    FILE* file = HostFopen(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    char text[kText_line_capacity + 64];
    size_t n = std::fread(text, 1, sizeof(text), file);
    std::fclose(file);
    // A link is a short text file: a TIFF or a converted pixelmap never is.
    if (n == 0 || n == sizeof(text)) {
        return 0;
    }
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)text[i];
        // Control characters mark binary data. A TIFF has a zero byte within its first four bytes,
        // so even a tiny one is refused here.
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') {
            return 0;
        }
    }
    text[n] = 0;
    // The first data line.
    char* line = text;
    for (;;) {
        char* end = line + std::strcspn(line, "\r\n");
        char saved = *end;
        *end = 0;
        char* first = line + std::strspn(line, " \t");
        // The test for an empty line must come first, because strchr would find the ending zero in
        // any string. Lines that start with other characters are passed over.
        if (*first != 0 && (std::isalnum((unsigned char)*first) || std::strchr("*-+.!&('\"", *first) != nullptr)) {
            line = first;
            break;
        }
        // The character replaced by the zero tells whether the text ended here. After "\r\n" the
        // search meets an empty line between the two characters and skips it.
        if (saved == 0) {
            return 0;
        }
        line = end + 1;
    }
    // The target ends at the first blank, so paths with spaces cannot be linked.
    line[std::strcspn(line, " \t")] = 0;
    if (!ContainsNoCase(line, ".TIF") && !ContainsNoCase(line, ".PIX")) {
        return 0;
    }
    if (!SafeRelativePath(line)) {
        DebugPrintf("Link file %s names a path outside the data folder", path);
        return 0;
    }
    for (char* p = line; *p; p++) {
        if (IsSeparator(*p)) {
            *p = gDir_separator[0];
        }
    }
    // Counts the separator JoinPath puts between the parts; >= keeps a place for the ending zero.
    if (std::strlen(gApplication_path) + 1 + std::strlen(line) >= kPath_capacity) {
        return 0;
    }
    // target is written only on success.
    JoinPath(target, gApplication_path, line);
    return 1;
}

int WriteLinkFile(const char* path, const char* target) {
    int start = RelativeToDataFolder(target);
    if (start < 0) {
        return 0;
    }
    char line[kPath_capacity];
    // Only the part below the data folder is stored, as ReadLinkFile puts gApplication_path in
    // front again.
    std::snprintf(line, sizeof(line), "%s", target + start);
    for (char* p = line; *p; p++) {
        if (*p == ':' || IsSeparator(*p)) {
            *p = '\\';
        }
    }
    FILE* file = HostFopen(path, "wt");
    if (file == nullptr) {
        return 0;
    }
    std::fprintf(file, "%s\n", line);
    // Buffered text may reach the disk only at fclose, so its result decides success.
    return std::fclose(file) == 0;
}
