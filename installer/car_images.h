// Car pictures: six 64 x 64 tiles of a car's picture files put together in
// one 192 x 128 picture, one picture per car file base.
#ifndef INSTALLER_CAR_IMAGES_H
#define INSTALLER_CAR_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

enum {
    kCar_image_width = 192,
    kCar_image_height = 128,
    kCar_tile_size = 64,
    kMax_car_images = 4000,
};

// One picture: rows of 24-bit pixels (red, green, blue), top row first.
struct tCar_image {
    std::vector<uint8_t> rgb = std::vector<uint8_t>((size_t)kCar_image_width * kCar_image_height * 3, 0);
};

class CCarImages {
  public:
    std::vector<std::string> names;  // the car file base of each picture
    std::vector<tCar_image> images;

    // The index of the car's picture, made at its first call: from the
    // archive data\intrface\carimage\<base>CI.TWT when it opens, else from
    // the loose tiles of data\intrface\carimage\<base>CI\PIX16; -1 when the
    // car has neither or the list is full. A missing tile stays black.
    int AddCarImage(const std::string& car_file_base);
};

struct br_pixelmap;

// The pixelmaps of a kit datafile's bytes (none when they do not read).
struct tCar_tiles {
    explicit tCar_tiles(const std::string& datafile);
    ~tCar_tiles();
    tCar_tiles(const tCar_tiles&) = delete;
    tCar_tiles& operator=(const tCar_tiles&) = delete;

    // Puts the tile of that name (any case) into the picture at (x, y),
    // decoded by its pixel type; false when there is no such tile.
    bool Draw(const std::string& tile_name, int x, int y, tCar_image* image) const;

    std::vector<br_pixelmap*> maps;
};

#endif
