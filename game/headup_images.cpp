// The big head-up messages' pictures: a fixed list of 45 entries loaded at
// start-up (the network-only ones when a network game is set up).
#include "game/headup_images.h"

#include "kit/pixelmap.h"
#include "network/network.h"
#include "platform/data_files.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/shade_tables.h"

// Shares its index with gHeadup_image_list. A non-null entry is a picture that
// LoadHeadupMessageImages loaded and will free once it is unwanted.
br_pixelmap* gHeadup_images[kHeadup_image_count] = {};

// clang-format off
const tHeadup_image_entry gHeadup_image_list[kHeadup_image_count] = {
    {nullptr, 3}, {nullptr, 3}, {nullptr, 3}, {nullptr, 3},
    {"GO.PIX", 0},
    {"NUMBER1.PIX", 0}, {"NUMBER2.PIX", 0}, {"NUMBER3.PIX", 0}, {"NUMBER4.PIX", 0}, {"NUMBER5.PIX", 0},
    {"SPLATTER.PIX", 0}, {"PILEDRIV.PIX", 0}, {"EXTRASTY.PIX", 0}, {"ARTISTIC.PIX", 0},
    {"PLAYWITH.PIX", 0}, {"PUNT.PIX", 0}, {"DROP.PIX", 0}, {"POLITE.PIX", 0},
    {"2XCOMBO.PIX", 0}, {"3XCOMBO.PIX", 0}, {"4XCOMBO.PIX", 0}, {"5XCOMBO.PIX", 0}, {"6XCOMBO.PIX", 0},
    {"7XCOMBO.PIX", 0}, {"8XCOMBO.PIX", 0}, {"9XCOMBO.PIX", 0}, {"10XCOMBO.PIX", 0},
    {"BILLIARD.PIX", 0}, {"POLITE.PIX", 0}, {"HEADON.PIX", 0}, {"DESTROY.PIX", 0}, {"CHECKPNT.PIX", 0},
    {"TIMEUP.PIX", 2},
    {"RACEOVER.PIX", 0}, {"UWASTED.PIX", 0},
    {"MAD.PIX", 1}, {"GAMEOVER.PIX", 1}, {"UBROKE.PIX", 1}, {"ULOST.PIX", 1}, {"UWON.PIX", 1},
    {"BBQBON.PIX", 0}, {"TAILBON.PIX", 0}, {"DETTAILBON.PIX", 0}, {"MISSIONFAIL.PIX", 0}, {"MISSIONDONE.PIX", 0},
};
// clang-format on

namespace {

// Reads gNet_mode at the moment of the call, so the answer for modes 1 and 2 flips when a network
// game starts or ends.
bool Wanted(int mode) {
    switch (mode) {
    case eHeadup_image_always: return true;
    case eHeadup_image_network: return gNet_mode != eNet_mode_none;
    case eHeadup_image_single: return gNet_mode == eNet_mode_none;
    default: return false;
    }
}

}  // namespace

void LoadHeadupMessageImages() {
    for (int i = 0; i < kHeadup_image_count; i++) {
        ServiceGameWhileLoading();
        const tHeadup_image_entry& entry = gHeadup_image_list[i];
        // Testing the name first means LoadPixelmap below gets a real one. After a switch from
        // single player to a network game, TIMEUP.PIX ends up here and is freed.
        if (entry.name == nullptr || !Wanted(entry.mode)) {
            if (gHeadup_images[i] != nullptr) {
                BrPixelmapFree(gHeadup_images[i]);
                gHeadup_images[i] = nullptr;
            }
            continue;
        }
        // Loading again would overwrite the pointer and leak the first picture.
        if (gHeadup_images[i] != nullptr) {
            continue;
        }
        br_pixelmap* picture = LoadPixelmap(entry.name);
        // The conversion happens once, straight after loading; a kept picture has already left the
        // loop body, so its pixels are not converted twice.
        if (picture != nullptr && gBack_screen_type == BR_PMT_RGB_555) {
            Convert16BitPixelmapTo15Bit(picture->pixels, gBack_screen_type, picture);
        }
        // A failed load is stored as null, so the next call tries the entry again.
        gHeadup_images[i] = picture;
    }
}
