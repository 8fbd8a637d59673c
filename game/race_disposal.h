// Taking a race apart after the race loop, disposing of cars and bodies.
#ifndef GAME_RACE_DISPOSAL_H
#define GAME_RACE_DISPOSAL_H

struct tCar_spec;
struct tCollision_object;
struct tRace_info;

// Set when the renderer needs power-of-two texture sizes (a 3D card).
extern int gTextures_power_of_two;

void DisposeRace();
// Keeps the player's upgrade levels, then disposes of the race's cars and
// empties the two car storage spaces.
void DisposeRaceCars(tRace_info* race_info);
// Nothing for a missing car or one not loaded.
void DisposeCar(tCar_spec* car, int owner_index);
void ResetAfterNetworkGame();
void DisposeCurrentTrack();
int RoundTextureSizeForRenderer(int size);
int RoundTextureHeightForRenderer(int height);

#endif
