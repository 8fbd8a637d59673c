// Car recovery: a stuck, overturned or drowned car is put back on the track
// at one of its recent positions, for credits; in a network game after a
// paid countdown and a fade.
#ifndef COMMANDS_CAR_RECOVERY_H
#define COMMANDS_CAR_RECOVERY_H

#include <cstdint>

struct tCar_spec;

// 1 when the car must be put back: on a '^' surface, upside down off its
// wheels, or with no ground under it (tried again 0.05 along x and z before
// it counts).
int IsCarStuck(tCar_spec* car);
// The same; without neighbour probing one missing ground is enough.
int TestCarStuck(tCar_spec* car, int probe_neighbours);
// Puts the car back at its second-newest recovery position (the newest
// when it is far from it or a wheel hangs), raised when nothing is above,
// pushed clear of other bodies; three placements at most.
void RecoverCar(tCar_spec* car);
// The local player's car in a network game: the fade (hidden car, status
// 8) that places it half-way; any other car: RecoverCar at once.
void RecoverCarNow(tCar_spec* car);
// 1 when the recovery may go ahead: free, paid, or outside a network game
// (the price is taken when it is carried out). 0: it cannot be paid and the
// retire window opened.
int PayForRecovery();
// Once a frame with the race time at the frame's end: the player's network
// recovery countdown and its due time; other players' cars due.
void ShowRecoveryCountdown(uint32_t race_time);

// Free recoveries (power-ups add them; none at race start).
extern int gFree_recoveries;
int GetFreeRecoveries();
void AddFreeRecoveries(int n);
void ResetFreeRecoveries();

// A recovery fade is running (the race loop leaves the palette alone).
extern int gCar_recovery_fading;

// Clears every recovery, repair and horn state of the last race and sets
// every race car's recovery positions to its placement.
void ResetHeldKeyCommandsForRace();

#endif
