// Pixelmap loading: converted kit pixelmap files (.PIX, .P16, .P08) and
// TIFF sources converted through libtiff when they are newer, link files,
// and the path and folder helpers.
//
// A pixelmap folder D holds D\TIFFX\name.TIF (8-bit indexed sources),
// D\TIFFRGB\name.TIF (true colour), D\PIX16\name.PIX and D\PIX8\name.PIX
// (converted), D\name.P16 / D\name.P08 (whole files, packed-data mode) and
// D\PALETTE\DEFAULT.ACT (768 bytes of red, green, blue).
#ifndef PLATFORM_PIXELMAP_LOADING_H
#define PLATFORM_PIXELMAP_LOADING_H

#include <cstdint>

struct br_pixelmap;

// Conversion request flags.
enum {
    kPixelmap_16_bit = 0x1,  // 16-bit target: TIFFRGB first, PIX16
    kPixelmap_1555 = 0x2,    // four-sample sources as 1555, not 4444
    kPixelmap_save = 0x4,    // save the converted pixelmap as a .PIX
    kPixelmap_attach_palette = 0x8,
    kPixelmap_palette_565 = 0x10,  // palettes of 565 entries, not 32-bit
    kPixelmap_force_convert = 0x20,
    kPixelmap_current_fs = 0x40,  // save through the current kit file system
};

// Error codes of the conversion routines.
enum {
    kPixelmap_ok = 0,
    kPixelmap_no_file = 1,
    kPixelmap_no_memory = 2,
    kPixelmap_bad_pix = 3,
    kPixelmap_bad_tiff = 4,
    kPixelmap_no_palette = 5,
};

enum { kPixelmap_name_capacity = 16, kPixelmap_name_list_capacity = 1000, kPixelmap_palette_size = 256 };

// The folder of gore-dependent pixelmaps ("PIXELMAP", "ZOMPIXELMAP", "ALPIXELMAP").
extern char gPixelmap_folder_name[32];
void SetPixelmapFolderPlain();
void SetPixelmapFolderBlood();
void SetPixelmapFolderZombie();
void SetPixelmapFolderAlien();

// What is being loaded: the data sub-folder ("CARS", "RACES", "COMMON",
// "INTRFACE"...) and the car's or track's name.
extern char gCurrent_load_directory[32];
extern char gCurrent_load_name[32];

// The resolution tag of the current graphics mode ("64X48X8"), from the
// 2D drawing module.
const char* CurrentGraphicsModeTag();

// The screen's pixel type (5 or 4 once the screens exist): bit 0 set
// chooses the 16-bit files.
int ScreenPixelType();

// ---- loading
// A named pixelmap (its last four characters, the extension, cut off) from
// data\<tag>\PIXELMAP, then data\<gPixelmap_folder_name>; "none" gives null.
br_pixelmap* LoadPixelmap(const char* name);
br_pixelmap* LoadPixelmapAnyFormat(const char* folder, const char* name, br_pixelmap* palette, int flags, int* error);
// Up to max pixelmaps of folder\name.P16 (.P08), else folder\PIX16\name.PIX
// (PIX8); returns how many.
int LoadPixelmapFiles(const char* folder, const char* name, br_pixelmap** array, int max);
br_pixelmap* LoadPixelmapTryBothSources(const char* folder, const char* name, br_pixelmap* palette, int flags,
                                        int* error);
// The source decision: converts the TIFF (TIFFX when indexed, else
// TIFFRGB) when it is newer than its .PIX, else reads the .PIX.
br_pixelmap* LoadPixelmapFromSources(const char* folder, const char* name, br_pixelmap* palette, int flags, int* error,
                                     int indexed);
br_pixelmap* LoadPixelmapByPath(const char* path);
// 1 when a pixelmap was loaded without error into *out.
int LoadPixelmapFromPath(const char* path, br_pixelmap** out);
// One pixelmap file through the kit, rows rounded up to 4 bytes, origin 0, 0.
br_pixelmap* LoadPixelmapRowAligned(const char* path);
// Every pixelmap of a named picture folder of the thing being loaded.
int LoadPixelmapsForScreenMode(const char* folder_name, br_pixelmap** array, int max);
int LoadInterfacePixelmaps(const char* folder_name, br_pixelmap** array, int max);
br_pixelmap* LoadPixelmapForcedSize(const char* name, int width, int height);
// Converts and saves every .TIF of folder\TIFFX (unless 16-bit) and folder\TIFFRGB.
int ConvertAllTiffsInDir(const char* folder, br_pixelmap* palette, int flags, int* error);

// ---- base-name lists of pixelmap folders
struct tPixelmap_name_list {
    int count;
    char names[kPixelmap_name_list_capacity][kPixelmap_name_capacity];
};
// Adds the base names (up to the first '.') of the files of folder whose
// upper-cased names hold one of the extensions (null-ended list), each name
// once, up to the list's capacity.
void CollectPixelmapNames(tPixelmap_name_list* list, const char* folder, const char* const* extensions);
// The base names of a pixelmap folder in the order the folder loaders use.
void CollectPixelmapFolderNames(tPixelmap_name_list* list, const char* folder);

// ---- TIFF conversion
br_pixelmap* ConvertTiffTo8Bit(const char* path, int flags, int* error);
br_pixelmap* ConvertTiffTo16Bit(const char* path, int flags, int* error);
// True colour reduced to a palette (nearest entry, never 0).
br_pixelmap* ConvertTiffToPalette(const char* path, br_pixelmap* palette, int* error);
// The palette entry 1..255 nearest to 0xRRGGBB.
int FindNearestPaletteIndex(uint32_t colour, br_pixelmap* palette);
br_pixelmap* LoadTiffDirect(const char* path, int flags);
// A palette pixelmap of 256 entries from 768 bytes of red, green, blue.
br_pixelmap* MakePaletteFromRgb(const uint8_t* rgb, int flags, const char* name);

// ---- paths and link files
// folder: up to the last separator ("" when none); base: from there to the
// first '.'. Both hold 256 bytes.
void SplitPath(const char* path, char* folder, char* base);
// Searches the first length characters of text backwards for suffix
// (ignoring case): its position and 1, or 0.
int FindSuffixBackwards(int* position, const char* text, int length, const char* suffix);
// Modification time in nanoseconds, 0 when the file does not exist.
int64_t GetFileTime(const char* path);
// Whether a source must be converted again: modified after the converted
// file, or put in place after it (a copy or an unzip may keep an older
// modification time).
bool SourceChangedSince(const char* source, const char* converted);
int PathExists(const char* path);
int MakeDirectory(const char* path);
// When path is a link file whose target stays inside the data folder: the
// target's full path into target (256 bytes) and 1; else 0.
int ReadLinkFile(const char* path, char* target);
// Writes a link file at path naming target (a path inside the data folder).
int WriteLinkFile(const char* path, const char* target);

#endif
