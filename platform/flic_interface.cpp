// The interface flics: the flic table and its screen groups, flics played
// to their end, transient flics, the looping flic buffers and the captions
// of TRNSLATE.TXT.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kit/pixelmap.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/flic_internal.h"
#include "platform/flic_player.h"
#include "platform/game_hooks.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_pointer.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

namespace {

// Rows 340 to 371 have no name.
// clang-format off
const char* const kFlic_names[340] = {
    "MAINSTIL.FLI", "DEMSTRT2.FLI", "DEMSTRT1.FLI", "NEWFLIC.FLI", "GOTOFLIC.FLI", "ENDFLIC.FLI", "OVERFLIC.FLI",
    "DEMO8.FLI", "COMPLETE.FLI", "DEMOEND.FLI", "MAINSTIL.FLI", "MAINCOME.FLI", "MAINAWAY.FLI", "MAINCNFL.FLI",
    "MAINCNGL.FLI", "MAINCNIN.FLI", "MAINABFL.FLI", "MAINABGL.FLI", "MAINQTFL.FLI", "MAINQTGL.FLI",
    "MAINSVFL.FLI", "MAINSVGL.FLI", "MAINLDFL.FLI", "MAINLDGL.FLI", "MAINRCFL.FLI", "MAINRCGL.FLI",
    "MAINARFL.FLI", "MAINARGL.FLI", "MAINOPFL.FLI", "MAINOPGL.FLI", "MAI2STIL.FLI", "MAI2COME.FLI",
    "MAI2AWAY.FLI", "", "", "MAINRCGY.FLI", "MAINARGY.FLI", "", "", "", "SVVYSTIL.FLI", "SVVYAWAY.FLI",
    "BGBUTTFL.FLI", "BGBUTTGL.FLI", "SVVYOKIN.FLI", "CANBUTIN.FLI", "", "", "", "", "SAVECOME.FLI",
    "SAVEAWAY.FLI", "SMLBUTFL.FLI", "SMLBUTGL.FLI", "", "", "SMLBUTFL.FLI", "SMLBUTGL.FLI", "", "SAVECAIN.FLI",
    "NRACCOME.FLI", "NRACAWAY.FLI", "NCARCOME.FLI", "NSUMSTIL.FLI", "NSUMAWAY.FLI", "NOPTCOME.FLI",
    "NOPTAWAY.FLI", "NOPTDEIN.FLI", "NOPT00GL.FLI", "NOPT00FL.FLI", "LOADSTIL.FLI", "LOADCOME.FLI",
    "LOADAWAY.FLI", "LOADHIFL.FLI", "LOADHIGL.FLI", "NOPT01GL.FLI", "NOPT01FL.FLI", "NOPT02GL.FLI",
    "NOPT02FL.FLI", "NOPT03GL.FLI", "NEWGCOME.FLI", "NEWGAWAY.FLI", "NEWGHLFL.FLI", "NEWGHLGL.FLI",
    "NEWGDNAV.FLI", "NEWGDNGY.FLI", "NEWGDNFL.FLI", "NEWGDNGL.FLI", "NEWGDNIN.FLI", "NEWGCAIN.FLI",
    "NEWNSTIN.FLI", "NEWNSTFL.FLI", "NEWNSTGL.FLI", "CHCKBXFL.FLI", "CHCKBXGL.FLI", "CHCKBXON.FLI",
    "CHCKBXOF.FLI", "RADBUTFL.FLI", "RADBUTGL.FLI", "RADBUTON.FLI", "NEWNCOME.FLI", "NEWNAWAY.FLI",
    "NETTCOME.FLI", "NETTAWAY.FLI", "NETOCOME.FLI", "NETOAWAY.FLI", "NETNCOME.FLI", "NETNAWAY.FLI",
    "RADBUTOF.FLI", "NOPT03FL.FLI", "SKILCOME.FLI", "SKILAWAY.FLI", "NOPT04GL.FLI", "NOPT04FL.FLI",
    "NOPT05GL.FLI", "SKILL1FL.FLI", "SKILL1GL.FLI", "SKILLIN.FLI", "SKILL2FL.FLI", "SKILL2GL.FLI", "SKILL3FL.FLI",
    "SKILL3GL.FLI", "NCHOCOME.FLI", "NCHOAWAY.FLI", "NCHOOPIN.FLI", "ERRRSTIL.FLI", "NOPT05FL.FLI",
    "NOPT06GL.FLI", "NOPT06FL.FLI", "NOPT07GL.FLI", "QUT1STIL.FLI", "QUT2STIL.FLI", "QUT3STIL.FLI",
    "NOPT07FL.FLI", "NOPT08GL.FLI", "QUITOKIN.FLI", "NOPT08FL.FLI", "NOPT09GL.FLI", "NOPT09FL.FLI",
    "NOPT10GL.FLI", "OPTNCOME.FLI", "OPTNAWAY.FLI", "NOPT10FL.FLI", "NOPT11GL.FLI", "OPTNSNIN.FLI",
    "OPTNCNIN.FLI", "OPTNGRIN.FLI", "OPTNMSIN.FLI", "NOPT11FL.FLI", "", "SNDOCOME.FLI", "SNDOAWAY.FLI", "", "",
    "DNEBUTIN.FLI", "SNDOOLFL.FLI", "SNDOOLGL.FLI", "", "", "", "GRPHCOME.FLI", "GRPHAWAY.FLI", "NCHO00GL.FLI",
    "NCHO01GL.FLI", "NCHO02GL.FLI", "NCHO03GL.FLI", "NCHO04GL.FLI", "NCHO05GL.FLI", "NCHO06GL.FLI", "",
    "CNTLCOME.FLI", "CNTLAWAY.FLI", "CNTLDNIN.FLI", "CNTLCAIN.FLI", "CNTLDFIN.FLI", "CNTLMRIN.FLI",
    "CNTLDNFL.FLI", "CNTLDNGL.FLI", "", "CNTLSTIL.FLI", "OTHRCOME.FLI", "OTHRAWAY.FLI", "NCHO00FL.FLI",
    "NCHO01FL.FLI", "NCHO02FL.FLI", "NCHO03FL.FLI", "NCHO04FL.FLI", "NCHO05FL.FLI", "NCHO06FL.FLI", "",
    "STRTSTIL.FLI", "STRTCOME.FLI", "STRTAWAY.FLI", "CNTL00FL.FLI", "CNTL00GL.FLI", "STRTCRIN.FLI", "", "", "",
    "", "STRTPSIN.FLI", "STRTSRIN.FLI", "STRTCCIN.FLI", "NTSHSTIL.FLI", "NTSCSTIL.FLI", "NTSHSTIN.FLI",
    "NTSHENIN.FLI", "NTSCLVIN.FLI", "NTSHSTEN.FLI", "NTSXSTIL.FLI", "VWSC2IN.FLI", "", "VWIN2OPP.FLI",
    "VWOPP2SC.FLI", "", "", "", "", "", "", "2BUTONFL.FLI", "2BUTONGL.FLI", "VWOPUPIN.FLI", "VWOPDWFL.FLI",
    "VWOPDWGL.FLI", "VWOPDWIN.FLI", "", "", "", "", "CHRCCOME.FLI", "CHRCAWAY.FLI", "", "", "", "",
    "CHCRCOME.FLI", "CHCRAWAY.FLI", "GRPH00GL.FLI", "GRPH01GL.FLI", "GRPH02GL.FLI", "GRPH03GL.FLI",
    "GRPH04GL.FLI", "GRPH05GL.FLI", "GRPH06GL.FLI", "GRPH07GL.FLI", "GRPH08GL.FLI", "GRPH09GL.FLI",
    "GRPH10GL.FLI", "GRPH11GL.FLI", "PARTCOME.FLI", "PARTAWAY.FLI", "", "PARTARGL.FLI", "PARTARIN.FLI",
    "PARTPFIN.FLI", "PARTOFIN.FLI", "", "", "", "PARTEXIN.FLI", "PARTSPIN.FLI", "PARTARGL.FLI", "PARTPFGL.FLI",
    "PARTOFGL.FLI", "GRPH00FL.FLI", "GRPH01FL.FLI", "GRPH02FL.FLI", "GRPH03FL.FLI", "GRPH04FL.FLI",
    "GRPH05FL.FLI", "GRPH06FL.FLI", "GRPH07FL.FLI", "GRPH08FL.FLI", "GRPH09FL.FLI", "GRPH10FL.FLI",
    "GRPH11FL.FLI", "", "", "", "PSRMCOME.FLI", "PSRMAWAY.FLI", "", "", "PSRMDIIN.FLI", "RADBUTFL.FLI",
    "RADBUTGL.FLI", "RADBUTOF.FLI", "RADBUTON.FLI", "", "GRIDSTIL.FLI", "GRIDAWAY.FLI", "GRIDLFFL.FLI",
    "GRIDLFGL.FLI", "GRIDLFIN.FLI", "GRIDRTFL.FLI", "GRIDRTGL.FLI", "GRIDRTIN.FLI", "", "", "", "DARECOME.FLI",
    "", "", "DAREACIN.FLI", "DARECHIN.FLI", "", "", "", "", "SUM1STIL.FLI", "SUM1AWAY.FLI", "", "", "", "", "",
    "", "", "", "SUM2STIL.FLI", "BGBUT8GL.FLI", "BGBUT8FL.FLI", "DNBUT8IN.FLI", "BKBUT8IN.FLI", "BKBUTOFF.FLI",
    "BKBUTON.FLI", "", "", "", "MAI2QTFL.FLI", "MAI2QTGL.FLI", "MAI2LDFL.FLI", "MAI2LDGL.FLI", "MAI2N1FL.FLI",
    "MAI2N1GL.FLI", "MAI2NNFL.FLI", "MAI2NNGL.FLI", "MAI2OPFL.FLI", "MAI2OPGL.FLI"};
// clang-format on

const int16_t kGroup_0[] = {10, 11, 12, 13, 14, 15, 16, 17,  18,  19,  20, 21, 22,  23, 24,
                            25, 35, 26, 27, 36, 28, 29, 130, 131, 132, 42, 43, 135, 45};
// The numbers are rows of gFlic_table. A row may stand several times in one group, as 42 does
// here, and in several groups, so releasing one group also drops data that another lists.
const int16_t kGroup_1[] = {140, 141, 42, 43, 144, 145, 146, 147, 45,  150, 151, 42,  43, 154, 155, 156,
                            160, 161, 42, 43, 154, 170, 171, 176, 177, 172, 180, 181, 42, 43,  154};
const int16_t kGroup_2[] = {70, 71, 72, 73, 74, 56, 57, 59};
const int16_t kGroup_3[] = {40, 41, 42, 43, 44, 45, 50, 51, 73, 74, 56, 57, 59};
const int16_t kGroup_4[] = {80,  81, 82, 83, 84,  85,  42,  43,  88,  45,  110,
                            111, 42, 43, 45, 115, 116, 117, 118, 119, 120, 121};
const int16_t kGroup_5[] = {100, 101, 42, 43, 45};
const int16_t kGroup_6[] = {190, 191, 192, 42, 43,  195, 200, 201, 210, 212, 213, 220, 221, 222, 220, 221, 225,
                            230, 231, 42,  43, 154, 45,  220, 221, 222, 220, 221, 225, 250, 251, 42,  43,  254,
                            255, 256, 154, 42, 43,  260, 220, 221, 222, 220, 221, 225, 280, 281, 42,  43,  284};
const int16_t kGroup_7[] = {130, 131, 132, 42, 43, 135, 45};
const int16_t kGroup_8[] = {290, 291, 292, 293, 294, 295, 296, 297, 42, 43, 154, 301, 42, 43, 304, 305};

// An id list with its length, since the lists differ in size and have no end mark.
struct tGroup {
    const int16_t* ids;
    int count;
};
// Takes the length from the array itself, so it follows any edit of the list. It needs a real
// array; a pointer would give a wrong count.
#define GROUP(g) \
    { g, (int)(sizeof(g) / sizeof(g[0])) }
// The position in this table is the group number that ScreenFlicGroup takes, so the order must not
// change.
const tGroup kGroups[kFlic_screen_groups] = {GROUP(kGroup_0), GROUP(kGroup_1), GROUP(kGroup_2),
                                             GROUP(kGroup_3), GROUP(kGroup_4), GROUP(kGroup_5),
                                             GROUP(kGroup_6), GROUP(kGroup_7), GROUP(kGroup_8)};
#undef GROUP

// Milliseconds between the frames of a transient flic; StartTransientFlic turns it into a rate of
// 1000 / 50 = 20.
enum { kTransient_period = 50 };

// There is room for one pending cue: a new one replaces the old, and a time of 0 means none is
// waiting.
int gSound_cue;
uint32_t gSound_cue_time;
// Head of a list linked through next, in starting order. The list owns its flics, which come from
// NewTransientFlic.
tFlic* gTransient_flics;

// A slot holding a flic that starts again whenever it ends. A slot without a pixelmap is unused,
// and one with a pixelmap may still be idle until RestartFlicInBuffer sets it running.
struct tFlic_buffer {
    br_pixelmap* pixelmap;
    // The memory behind the pixelmap's rows, allocated separately and therefore freed separately.
    uint8_t* block;
    tFlic flic;
    int running;
    int id;
    // Borrowed, never freed here. It is handed to StartFlic again at each loop, so the caller must
    // keep it alive as long as the slot runs.
    const uint8_t* data;
    uint32_t data_size;
    // The place on the back screen; inside the buffer the flic is drawn at 0, 0.
    int x, y;
    // Zero means that no frame has been shown since the last restart, which makes one due at once.
    uint32_t last_update;
};
tFlic_buffer gFlic_buffers[kFlic_buffer_slots];
int gFlic_buffers_paused;

tFlic_text_overlay* gOverlays;
int gOverlay_count;
// Indexed by the caption's font number; an entry is null when no font of the wanted name was
// found.
const tPixelmap_font* gOverlay_fonts[2];

bool ValidId(int id) { return id >= 0 && id < kFlic_table_rows; }

// An id out of range gives the same empty name as a row without one, so callers never get null.
const char* RowName(int id) { return ValidId(id) ? gFlic_table[id].name : ""; }

// MemAllocate returns raw memory, so the flic is constructed in place. It must be released by
// FreeTransientFlic, not by delete.
tFlic* NewTransientFlic() {
    void* block = MemAllocate(sizeof(tFlic), kMem_misc);
    return new (block) tFlic();
}

// The caller must have unlinked the flic already. The order matters: EndFlic needs a live object,
// and the destructor must run before the memory goes.
void FreeTransientFlic(tFlic* flic) {
    EndFlic(flic);
    flic->~tFlic();
    MemFree(flic);
}

// One frame of every due transient flic; those that end are freed.
void AdvanceTransientFlics() {
    tFlic_switches saved = PushBackgroundFlicSwitches();
    uint32_t now = PDGetMilliseconds();
    // link is the address of the pointer that leads to the current flic, so one can be taken out
    // without knowing its predecessor. After a removal link stays put, as it already leads to the
    // next flic.
    for (tFlic** link = &gTransient_flics; *link != nullptr;) {
        tFlic* flic = *link;
        // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
        // 0x10 it is 32.
        if (now - flic->last_frame_time >= (uint32_t)flic->frame_period) {
            // Set to the present time and not moved on by one period, so frames missed during a
            // delay are dropped instead of being played in a burst.
            flic->last_frame_time = now;
            if (DoFlicFrame(flic)) {
                *link = flic->next;
                FreeTransientFlic(flic);
                continue;
            }
        }
        link = &flic->next;
    }
    PopFlicSwitches(saved);
}

bool AnyTransientPlaysToEnd() {
    for (tFlic* flic = gTransient_flics; flic != nullptr; flic = flic->next) {
        if (flic->play_to_end) {
            return true;
        }
    }
    return false;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kFlic_buffer_slots; }

// The slot's 8-bit picture at its place on the back screen.
void CopyBufferToScreen(tFlic_buffer* buffer) {
    if (gBack_screen == nullptr) {
        return;
    }
    // Equal pixel formats allow a plain copy; on any other screen the picture has to be converted
    // through the flic palette.
    if (gBack_screen->type == BR_PMT_INDEX_8) {
        BrPixelmapRectangleCopy(gBack_screen, buffer->x, buffer->y, buffer->pixelmap, 0, 0, buffer->pixelmap->width,
                                buffer->pixelmap->height);
        return;
    }
    // The sub-pixelmap is a view onto the back screen, so the conversion writes straight into it
    // and only the view is freed afterwards.
    br_pixelmap* place =
        BrPixelmapAllocateSub(gBack_screen, buffer->x, buffer->y, buffer->pixelmap->width, buffer->pixelmap->height);
    if (place != nullptr) {
        Copy8BitTo16Bit(place, buffer->pixelmap, FlicPalette());
        BrPixelmapFree(place);
    }
}

// Frees the texts before the array that holds their pointers. With no captions loaded it does
// nothing, so it can be called repeatedly.
void FreeOverlays() {
    for (int i = 0; i < gOverlay_count; i++) {
        MemFree(gOverlays[i].text);
    }
    if (gOverlays != nullptr) {
        MemFree(gOverlays);
        gOverlays = nullptr;
    }
    gOverlay_count = 0;
}

// Splits the next token off *cursor (delimiters tab, space, comma, slash);
// *cursor then stands after the token's terminating delimiter.
bool NextToken(char** cursor, char* token, size_t capacity) {
    const char* delimiters = "\t ,/";
    // A run of delimiters counts as one, so an empty field cannot be expressed: "5,,7" gives 5 and
    // then 7.
    char* p = *cursor + std::strspn(*cursor, delimiters);
    size_t length = std::strcspn(p, delimiters);
    if (length == 0) {
        *cursor = p;
        return false;
    }
    // A token longer than the capacity is cut, but the cursor still moves past all of it.
    std::snprintf(token, capacity, "%.*s", (int)length, p);
    *cursor = p[length] != 0 ? p + length + 1 : p + length;
    return true;
}

// Several rows can share a name, and the lowest id wins: MAINSTIL.FLI stands in rows 0 and 10 and
// gives 0. Rows without a name are passed over.
int FindFlicId(const char* name) {
    for (int id = 0; id < kFlic_table_rows; id++) {
        if (gFlic_table[id].name[0] != 0 && std::strcmp(gFlic_table[id].name, name) == 0) {
            return id;
        }
    }
    return -1;
}

// Takes one line apart: flic name, x, y, font, alignment, then the caption. "MAINCNFL
// 10,20,1,C,One, two" gives row 13, place 10, 20, font 1, alignment 2 and the text "One, two".
void ReadOverlay(char* line, tFlic_text_overlay* overlay) {
    char token[kText_line_capacity];
    char* cursor = line;
    NextToken(&cursor, token, sizeof(token));
    // The name may be given with or without an extension: anything from the first dot on is
    // dropped and .FLI is added.
    char* dot = std::strchr(token, '.');
    if (dot != nullptr) {
        *dot = 0;
    }
    char name[kText_line_capacity + 8];
    std::snprintf(name, sizeof(name), "%s.FLI", token);
    overlay->flic_id = FindFlicId(name);
    if (overlay->flic_id < 0) {
        FatalError(101, name);
    }
    // The order of the pointers is the order of the fields in the line; a missing number counts as
    // 0.
    int32_t* numbers[3] = {&overlay->x, &overlay->y, &overlay->font};
    for (int32_t* number : numbers) {
        *number = NextToken(&cursor, token, sizeof(token)) ? (int32_t)std::strtol(token, nullptr, 10) : 0;
    }
    // 0 starts the text at x, 1 ends it there and 2 centres it; DrawFlicTextOverlays relies on
    // these values.
    overlay->alignment = 0;
    // Only the first letter counts, and any other word is consumed too and leaves 0. The field
    // therefore has to be present, or the first word of the caption is taken for it.
    if (NextToken(&cursor, token, sizeof(token))) {
        switch (token[0]) {
        case 'C':
        case 'c': overlay->alignment = 2; break;
        case 'R':
        case 'r': overlay->alignment = 1; break;
        default: break;
        }
    }
    // The rest of the line is kept as it stands. NextToken stepped over just one delimiter, so
    // commas and spaces within the caption survive.
    size_t length = std::strlen(cursor);
    overlay->text = static_cast<char*>(MemAllocate((uint32_t)length + 1, kMem_misc));
    std::memcpy(overlay->text, cursor, length + 1);
}

// Looks the font up by name and loads only the one that matches; the result is null when none
// does.
const tPixelmap_font* LoadOverlayFont(const char* name) {
    for (int kind = 0; kind < kPixelmap_font_count; kind++) {
        const char* kind_name = PixelmapFontName(kind);
        if (kind_name != nullptr && std::strcmp(kind_name, name) == 0) {
            LoadFont(kind);
            return &gPixelmap_fonts[kind];
        }
    }
    return nullptr;
}

}  // namespace

tFlic_table_row gFlic_table[kFlic_table_rows];

namespace {
// The names and default places, set once before anything reads the table.
struct tFlic_table_init {
    // Runs during static initialisation. The table is defined above in the same source, so it is
    // initialised before this constructor fills it.
    tFlic_table_init() {
        for (int id = 0; id < kFlic_table_rows; id++) {
            gFlic_table[id].name = id < 340 ? kFlic_names[id] : "";
        }
        // This is the place a transient flic of row 0 takes when it is started with a negative y.
        gFlic_table[0].y = 25;
    }
} gFlic_table_init;
}  // namespace

// Forgets the data without freeing it and leaves names and places alone. Data that is still owned
// has to go through FreeFlicData first.
void ClearFlicTable() {
    for (tFlic_table_row& row : gFlic_table) {
        row.data = nullptr;
        row.size = 0;
    }
}

// Clearing the pointer makes a second call for the same row do nothing, which ReleaseScreenFlics
// needs because groups repeat ids.
void FreeFlicData(int id) {
    if (ValidId(id) && gFlic_table[id].data != nullptr) {
        MemFree(gFlic_table[id].data);
        gFlic_table[id].data = nullptr;
        gFlic_table[id].size = 0;
    }
}

const int16_t* ScreenFlicGroup(int group, int* count) {
    // An unknown group yields a count of 0 along with null, so a loop over the result simply does
    // not run.
    if (group < 0 || group >= kFlic_screen_groups) {
        *count = 0;
        return nullptr;
    }
    *count = kGroups[group].count;
    return kGroups[group].ids;
}

void ReleaseScreenFlics(int group) {
    int count;
    const int16_t* ids = ScreenFlicGroup(group, &count);
    for (int i = 0; i < count; i++) {
        FreeFlicData(ids[i]);
    }
}

void SetFlicSoundCue(int sound, uint32_t time) {
    gSound_cue = sound;
    gSound_cue_time = time;
}

// Blocks until the flic ends or, if end_on_input is set, until input arrives. Returns 0 in both
// cases and -1 when the flic cannot be started.
int PlayFlicToEnd(int id, const uint8_t* data, uint32_t data_size, br_pixelmap* destination, int x, int y,
                  void (*callback)(), int end_on_input, int rate) {
    tFlic flic;
    if (!ValidId(id) || StartFlic(RowName(id), id, &flic, data, data_size, destination, x, y, rate) != 0) {
        return -1;
    }
    for (int ended = 0; !ended && !(end_on_input && AnyInputPressed());) {
        uint32_t now = PDGetMilliseconds();
        // The cue follows the clock and not the frames. Clearing the time makes it sound once; a
        // cue not yet due when the flic ends stays pending for the next one.
        if (gSound_cue_time != 0 && now >= gSound_cue_time) {
            gGame_hooks.start_sound(gInterface_outlet, gSound_cue);
            gSound_cue_time = 0;
        }
        if (now - flic.last_frame_time >= (uint32_t)flic.frame_period) {
            ended = DoFlicFrame(&flic);
            // Runs after every frame, the last one included; PlayInterfaceFlic uses it to present
            // the back screen.
            if (callback != nullptr) {
                callback();
            }
            if (!FlicPresentSuppressed()) {
                FadeInFromBlackCopy();
            }
            gGame_hooks.service_game_in_menus();
            // now was read before the frame was decoded, so the time spent on decoding and
            // presenting counts towards the period.
            flic.last_frame_time = now;
        }
    }
    gGame_hooks.service_game_in_menus();
    EndFlic(&flic);
    return 0;
}

// Plays from the data in the table row and then frees it, even if the flic could not start. The
// data has to be loaded again before the next use.
int PlayInterfaceFlic(int id, int x, int y) {
    if (!ValidId(id)) {
        return -1;
    }
    int result =
        PlayFlicToEnd(id, gFlic_table[id].data, gFlic_table[id].size, gBack_screen, x, y, PDPresentBackScreen, 0, 0);
    FreeFlicData(id);
    return result;
}

void StartTransientFlic(int id, int x, int y, int play_to_end) {
    if (!ValidId(id)) {
        return;
    }
    // A negative coordinate asks for the row's own place, separately for x and y.
    if (x < 0) {
        x = gFlic_table[id].x;
    }
    if (y < 0) {
        y = gFlic_table[id].y;
    }
    // Only one transient flic may stand at a given place: an older one there is ended first, even
    // if the new one then fails to start.
    for (tFlic** link = &gTransient_flics; *link != nullptr; link = &(*link)->next) {
        if ((*link)->x == x && (*link)->y == y) {
            tFlic* old = *link;
            *link = old->next;
            FreeTransientFlic(old);
            break;
        }
    }
    tFlic* flic = NewTransientFlic();
    if (StartFlic(RowName(id), id, flic, gFlic_table[id].data, gFlic_table[id].size, gBack_screen, x, y,
                  1000 / kTransient_period) != 0) {
        FreeTransientFlic(flic);
        return;
    }
    flic->play_to_end = play_to_end;
    // Appended at the end, so that flics are advanced in the order in which they were started.
    tFlic** link = &gTransient_flics;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    *link = flic;
}

void ServiceTransientFlics() { AdvanceTransientFlics(); }

// Blocks until no flic marked play_to_end is left. The others move along meanwhile and are dropped
// at the end wherever they have got to.
void FinishTransientFlics() {
    while (AnyTransientPlaysToEnd()) {
        // The pointer is taken off the back screen before the flics draw and put back afterwards;
        // otherwise a frame could be drawn over it and then be spoilt by the old background.
        RestoreMouseBackgrounds(1);
        AdvanceTransientFlics();
        DrawMousePointer();
        PDPresentBackScreen();
    }
    ResetTransientFlics();
}

void ResetTransientFlics() {
    while (gTransient_flics != nullptr) {
        tFlic* flic = gTransient_flics;
        // The head moves on before the flic is freed, since its next pointer is gone afterwards.
        gTransient_flics = flic->next;
        FreeTransientFlic(flic);
    }
}

int TransientFlicCount() {
    int count = 0;
    for (tFlic* flic = gTransient_flics; flic != nullptr; flic = flic->next) {
        count++;
    }
    return count;
}

// Prepares an idle slot with a blank picture. Unusable arguments return before anything is
// disposed, so an existing buffer survives them.
void CreateFlicBuffer(int slot, int x, int y, int width, int height) {
    if (!ValidSlot(slot) || width <= 0 || height <= 0) {
        return;
    }
    DisposeFlicBuffer(slot);
    tFlic_buffer* buffer = &gFlic_buffers[slot];
    // Rows are padded to a multiple of four bytes: a width of 137 takes 140.
    int row_bytes = (width + 3) & ~3;
    buffer->block = static_cast<uint8_t*>(MemAllocate((uint32_t)(row_bytes * height), kMem_misc));
    std::memset(buffer->block, 0, (size_t)(row_bytes * height));
    buffer->pixelmap = BrPixelmapAllocateRows(BR_PMT_INDEX_8, width, height, buffer->block, row_bytes);
    buffer->x = x;
    buffer->y = y;
}

void DisposeFlicBuffer(int slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    tFlic_buffer* buffer = &gFlic_buffers[slot];
    // Also reached for slots that never ran, since CreateFlicBuffer disposes before it allocates.
    EndFlic(&buffer->flic);
    buffer->running = 0;
    // The pixelmap goes first because its rows lie in the block freed below.
    if (buffer->pixelmap != nullptr) {
        BrPixelmapFree(buffer->pixelmap);
        buffer->pixelmap = nullptr;
    }
    if (buffer->block != nullptr) {
        MemFree(buffer->block);
        buffer->block = nullptr;
    }
}

// Needs a slot set up by CreateFlicBuffer. Id, data and size are remembered because
// ServiceFlicBuffers starts the flic anew from them at each loop.
void RestartFlicInBuffer(int slot, int id, const uint8_t* data, uint32_t data_size) {
    if (!ValidSlot(slot) || gFlic_buffers[slot].pixelmap == nullptr) {
        return;
    }
    tFlic_buffer* buffer = &gFlic_buffers[slot];
    EndFlic(&buffer->flic);
    buffer->id = id;
    buffer->data = data;
    buffer->data_size = data_size;
    BrPixelmapFill(buffer->pixelmap, 0);
    buffer->running = StartFlic(RowName(id), id, &buffer->flic, data, data_size, buffer->pixelmap, 0, 0, 0) == 0;
    buffer->last_update = 0;
    // Draws the first frame into the buffer at once, without copying to the screen. Other running
    // slots are serviced as well, and nothing is drawn while the buffers are paused.
    ServiceFlicBuffers(0);
}

void ServiceFlicBuffers(int copy) {
    if (gFlic_buffers_paused) {
        return;
    }
    tFlic_switches saved = PushBackgroundFlicSwitches();
    for (tFlic_buffer& buffer : gFlic_buffers) {
        if (buffer.pixelmap == nullptr || !buffer.running) {
            continue;
        }
        uint32_t now = PDGetMilliseconds();
        // At least 1, as the next line divides by it.
        uint32_t period = buffer.flic.frame_period > 0 ? (uint32_t)buffer.flic.frame_period : 1;
        // Unlike transient flics, these catch up: with a period of 50 and 170 milliseconds gone,
        // three frames are due.
        uint32_t due = buffer.last_update == 0 ? 1 : (now - buffer.last_update) / period;
        for (uint32_t i = 0; i < due && buffer.running; i++) {
            if (DoFlicFrame(&buffer.flic)) {
                // A flic that cannot be read stops instead of restarting.
                bool broken = buffer.flic.broken;
                // broken is read before this call and the restart can change the flic. If the
                // restart fails, running becomes 0 and the loop over the due frames ends.
                EndFlic(&buffer.flic);
                buffer.running = !broken && StartFlic(RowName(buffer.id), buffer.id, &buffer.flic, buffer.data,
                                                      buffer.data_size, buffer.pixelmap, 0, 0, 0) == 0;
            }
            // Reached only when a frame was due, so shorter intervals add up over several calls
            // until they make a full period.
            buffer.last_update = now;
        }
        // Copies even when no new frame was due, so a caller that redraws the screen gets the
        // picture back each time.
        if (copy) {
            CopyBufferToScreen(&buffer);
        }
    }
    PopFlicSwitches(saved);
}

br_pixelmap* GetFlicBuffer(int slot) { return ValidSlot(slot) ? gFlic_buffers[slot].pixelmap : nullptr; }

// While paused, ServiceFlicBuffers neither draws nor copies.
void PauseFlicBuffers() { gFlic_buffers_paused = 1; }
void ResumeFlicBuffers() { gFlic_buffers_paused = 0; }

// Replaces the captions loaded before. Without the file there are simply none, and the fonts are
// left as they were.
void LoadFlicTranslations() {
    FreeOverlays();
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "TRNSLATE.TXT");
    tFile_handle file = PackedFile_Open(path, "rt");
    if (file == 0) {
        return;
    }
    char line[kText_line_capacity];
    // The file is read twice: once to count the lines for a single allocation, then, after the
    // rewind, to fill it.
    int count = 0;
    while (GetNextTextLine(file, line) != nullptr) {
        count++;
    }
    PackedFile_Rewind(file);
    if (count > 0) {
        gOverlays = static_cast<tFlic_text_overlay*>(MemAllocate(sizeof(tFlic_text_overlay) * count, kMem_misc));
    }
    while (gOverlay_count < count && GetNextTextLine(file, line) != nullptr) {
        tFlic_text_overlay* overlay = &gOverlays[gOverlay_count];
        overlay->text = nullptr;
        ReadOverlay(line, overlay);
        // Counted only once its text is set, so FreeOverlays does not meet a half-filled entry.
        gOverlay_count++;
    }
    PackedFile_Close(file);
    gOverlay_fonts[0] = LoadOverlayFont("ORANGHED");
    gOverlay_fonts[1] = LoadOverlayFont("BLUEHEAD");
}

int GetFlicTextOverlayCount() { return gOverlay_count; }

const tFlic_text_overlay* GetFlicTextOverlay(int index) {
    return index >= 0 && index < gOverlay_count ? &gOverlays[index] : nullptr;
}

// Draws every caption belonging to this flic's row, placed relative to where the flic itself
// stands.
void DrawFlicTextOverlays(const tFlic* flic) {
    for (int i = 0; i < gOverlay_count; i++) {
        const tFlic_text_overlay* overlay = &gOverlays[i];
        if (overlay->flic_id != flic->id) {
            continue;
        }
        // Font 1 selects the second font; any other number falls back to the first.
        const tPixelmap_font* font = gOverlay_fonts[overlay->font == 1 ? 1 : 0];
        int x = flic->x + overlay->x;
        int y = flic->y + overlay->y;
        int width = GetTextWidthInFont(font, overlay->text);
        // With x at 100 and a text 40 wide, right alignment starts at 60 and centring at 80.
        if (overlay->alignment == 1) {
            x -= width;
        } else if (overlay->alignment == 2) {
            x -= width / 2;
        }
        DrawTextInFont(x, y, font, overlay->text);
    }
}

// Flics and buffers are ended first because they may still be playing from the table data that is
// freed after them.
void ResetFlicsForTests() {
    ResetTransientFlics();
    for (int slot = 0; slot < kFlic_buffer_slots; slot++) {
        DisposeFlicBuffer(slot);
    }
    gFlic_buffers_paused = 0;
    for (int id = 0; id < kFlic_table_rows; id++) {
        FreeFlicData(id);
    }
    FreeOverlays();
    gOverlay_fonts[0] = gOverlay_fonts[1] = nullptr;
    gSound_cue = 0;
    gSound_cue_time = 0;
    ResetFlicDecoderForTests();
}
