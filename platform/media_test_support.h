// Shared helpers of the media tests: a data folder under /tmp, TIFFs
// written with libtiff, pixelmaps and palettes made with the kit, file
// times set explicitly.
#ifndef PLATFORM_MEDIA_TEST_SUPPORT_H
#define PLATFORM_MEDIA_TEST_SUPPORT_H

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/test_folder.h"
#include "kit/kit.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/packed_file.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"

// Writes a TIFF of 8-bit samples (or bits per sample as given, with rows
// of the bytes given); a colour map (3 x 256 values) for palette pictures.
inline bool WriteTestTiff(const std::string& path, int width, int height, int samples,
                          const std::vector<uint8_t>& pixels, const std::vector<uint16_t>* colour_map = nullptr,
                          int bits = 8) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) {
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t)width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t)height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, (uint16_t)samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, (uint16_t)bits);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, (uint32_t)height);
    if (samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    } else if (samples == 2) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (colour_map != nullptr) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, colour_map->data(), colour_map->data() + 256, colour_map->data() + 512);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    }
    size_t row = (size_t)width * samples * bits / 8;
    for (int y = 0; y < height; y++) {
        if (TIFFWriteScanline(tiff, const_cast<uint8_t*>(pixels.data() + y * row), (uint32_t)y, 0) < 0) {
            TIFFClose(tiff);
            return false;
        }
    }
    TIFFClose(tiff);
    return true;
}

// Sets a file's modification time to seconds after a fixed moment.
inline void SetFileTime(const std::string& path, int seconds) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 1700000000 + seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A palette (1 x 256, type 7) of the entries given, the rest a grey ramp.
inline br_pixelmap* MakeTestPalette(const char* name, const std::vector<uint32_t>& first = {}) {
    br_pixelmap* palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    uint32_t* entries = static_cast<uint32_t*>(palette->pixels);
    for (int i = 0; i < 256; i++) {
        entries[i] = i < (int)first.size() ? first[i] : (uint32_t)(i * 0x010101);
    }
    if (name != nullptr) {
        palette->identifier = BrResStrDup(palette, name);
    }
    return palette;
}

inline br_pixelmap* MakeTestPixelmap(br_uint8 type, int width, int height, const char* name, uint32_t fill) {
    br_pixelmap* pm = BrPixelmapAllocate(type, width, height, nullptr, 0);
    BrPixelmapFill(pm, fill);
    if (name != nullptr) {
        pm->identifier = BrResStrDup(pm, name);
    }
    return pm;
}

// A data folder DATA under a fresh temporary folder, the platform in its
// start state with a 565 back screen type and nothing registered.
class MediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        BrRegistriesClear();
        PackedFile_Init();
        data_path_.Use(folder_.Path("DATA"));
        std::filesystem::create_directories(Data(""));
        gBack_screen_type = BR_PMT_RGB_565;
        gPacked_data_mode = 0;
        gAllow_open_to_fail = 1;
    }
    void TearDown() override {
        for (tStorage_space* space : spaces_) {
            EmptyStorageSpace(space);
            FreeStorageSpaceArrays(space);
        }
        ResetRegistriesForTests();
        ResetPalettesForTests();
        ResetShadeTablesForTests();
        BrRegistriesClear();
        PackedFile_Init();
        data_path_.Restore();
        gBack_screen_type = 0;
        gPacked_data_mode = 0;
        EndPlatformTest();
    }

    // The Linux path of a file under the data folder.
    std::string Data(const std::string& relative) const { return folder_.Path("DATA/" + relative); }
    // The game's form of the same path (backslashes after the data folder).
    std::string Game(const std::string& relative) const {
        std::string path = std::string(gApplication_path) + "\\" + relative;
        for (size_t i = std::strlen(gApplication_path); i < path.size(); i++) {
            if (path[i] == '/') {
                path[i] = '\\';
            }
        }
        return path;
    }
    void SavePix(const std::string& relative, br_pixelmap* pm) {
        std::filesystem::create_directories(std::filesystem::path(Data(relative)).parent_path());
        ASSERT_EQ(BrPixelmapSave(Data(relative).c_str(), pm), 1u);
    }
    tStorage_space* Space(tStorage_space* space, uint32_t flags, int pixelmaps, int tables, int materials, int models,
                          int sounds) {
        CreateStorageSpace(flags, space, pixelmaps, tables, materials, models, sounds);
        spaces_.push_back(space);
        return space;
    }

    TempFolder folder_{"rs_media"};
    DataPathForTest data_path_;
    std::vector<tStorage_space*> spaces_;
};

#endif
