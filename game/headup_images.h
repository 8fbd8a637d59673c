// The pictures of the big head-up messages (start lights, bonuses, wasted,
// race over), indexed by message number.
#ifndef GAME_HEADUP_IMAGES_H
#define GAME_HEADUP_IMAGES_H

struct br_pixelmap;

enum { kHeadup_image_count = 45 };

// Load modes of the image list.
enum { eHeadup_image_always = 0, eHeadup_image_network = 1, eHeadup_image_single = 2, eHeadup_image_never = 3 };

struct tHeadup_image_entry {
    const char* name;  // null with mode 3
    int mode;
};

extern const tHeadup_image_entry gHeadup_image_list[kHeadup_image_count];
// The loaded pictures (null when not loaded).
extern br_pixelmap* gHeadup_images[kHeadup_image_count];

// Loads the list, each entry by its mode and the network mode now (a
// picture already loaded is kept; one no longer wanted is freed).
void LoadHeadupMessageImages();

#endif
