// Screenshots of the back screen as numbered bitmap files in the data
// folder (DUMP0000.BMP to DUMP9999.BMP), numbered files for any extension,
// and a dump of an actor tree to the standard output.
#ifndef PLATFORM_SCREENSHOT_H
#define PLATFORM_SCREENSHOT_H

#include "platform/packed_file.h"

struct br_actor;

enum { kNumbered_file_count = 10000 };

// Saves the back screen in the first free DUMPnnnn.BMP; nothing when all
// 10000 exist or the file cannot be made.
void SaveScreenshot();
// Writes the 8-bit back screen with the current palette as a bitmap file.
void WriteScreenBmp8(tFile_handle file);
// The first free data-folder file prefix + "nnnn." + extension opened for
// writing; 0 when all 10000 exist.
tFile_handle OpenNextNumberedFile(const char* prefix, const char* extension);

// Prints message and a block for each descendant of actor to the standard
// output.
void DumpActorTree(br_actor* actor, const char* message);
// "BR_RSTYLE_DEFAULT" ... "BR_RSTYLE_BOUNDING_FACES".
const char* RenderStyleName(int style);

#endif
