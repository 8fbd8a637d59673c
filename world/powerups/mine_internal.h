// What the mine files share: laying from plain parameters, blowing up, the
// mine message.
#ifndef WORLD_POWERUPS_MINE_INTERNAL_H
#define WORLD_POWERUPS_MINE_INTERNAL_H

#include <cstdint>

struct br_model;
struct tCar_spec;
struct tCollision_object;

// A laying's parameters: F0..F7 of the power-up (life s, upward kick min
// and max, two spin ranges, threshold, upward and backward launch), I0
// (laid in front) and the power-up number.
struct tMine_laying {
    float f[8];
    int in_front;
    int powerup;
};
// Lays a mine; its slot, or -1 when none could be taken. may_touch: a mine
// laid into the track is touched at once.
int LayMineFor(tCar_spec* car, const tMine_laying* laying, int may_touch);
// Lays a mine into a slot (no touch test); the slot, or -1.
int LayMineAt(int slot, tCar_spec* car, const tMine_laying* laying);
// Blows the mine of a slot up (once).
void BlowUpMine(int slot, uint32_t now);
// The 20 bodies and actors over one model (the mine loader, tests).
void MakeMineBodies(br_model* model, float radius);
tCollision_object* MineBody(int slot);
// Message 49 to everybody (time -1: blown up).
void SendMineMessage(int slot, int32_t time);
// Set while mines must not go off by knocks.
extern int gMine_global_block;

#endif
