// The power-ups' world objects: mines laid behind (or in front of) a car,
// the tail a car drags, the repulse beams, and the spinning pick-ups.
#ifndef WORLD_POWERUPS_POWERUP_OBJECTS_H
#define WORLD_POWERUPS_POWERUP_OBJECTS_H

#include <cstdint>

#include "kit/maths.h"

struct br_actor;
struct br_model;
struct tCar_spec;
struct tCollision_object;
struct tPowerup;

// ---- start-up and race end
// Loads "REPULSE.PIX" (fatal 117 when missing), makes the beam actors,
// builds the tail from the "TAIL" folder and the mines from "MINE".
void LoadPowerupModels();
// Race end: the tail leaves the world and the physics, every mine is
// gone, the beams are cleared.
void DisposePowerupObjects();

// ---- mines
enum { kMine_count = 20 };
enum {
    kMine_in_use = 0x01,
    kMine_blown_up = 0x02,
    kMine_armed = 0x04,
    kMine_blow_up_now = 0x20,
    kMine_in_front = 0x40,
    kMine_hit_car = 0x80,
};
struct tMine {
    uint8_t flags;
    uint32_t time;  // end of life, or end of the blown-up state
    tCollision_object* body;
    float kick_up[2];  // upward velocity min and max
    float spin[2];     // the two spin ranges
    float threshold;   // the impact that sets it off
    float launch_up, launch_back;
    tCar_spec* hit_car;
    float crush_strength;
    tCar_spec* layer;
    int powerup;
    uint8_t laying_count;
    // a received physics state waiting for the next physics step
    uint8_t net_state[72];
    int net_state_waiting;
};
extern tMine gMines[kMine_count];
// The mines' bodies and actors, from "SHITMINE.ACT" (tests may build their own).
void LoadMines();
// Action row 34: lays a mine behind the car (in front with I0); its number, or -1.
int LayMine(tPowerup* powerup, tCar_spec* car);
// A contact touched a body of kind 64 (not on a network client).
void TouchPowerupObject(tCollision_object* a, tCollision_object* b, float impact);
// Every mine in use, each frame.
void ProcessMines(uint32_t now);
// The host tells every player near a live mine about it (message 49).
void NetSendNearbyMines();
// Message 49: a mine laid or blown up on another machine. Dropped when
// short, from no car, or naming a slot outside 0..19 or a power-up outside
// the table.
void LayMineFromNet(const uint8_t* contents, int sender_id);
enum { kNet_mine_contents_type = 49 };
// Applies received mine states (at the physics step).
void ApplyMineNetPhysics();
// Blows up every mine laid by the car.
void ForgetCarInMines(tCar_spec* car);
// The blast on a body that is not a car (reason 14: a special pick-up).
void KickNonCarBody(tCollision_object* body, int reason);
// Every mine free, its body out of the physics and its actor hidden.
void ResetMines();

// ---- the tail
enum { kTail_never_placed = 0, kTail_lying_free = 1, kTail_attached = 2 };
extern int gTail_state;
extern uint32_t gTail_drop_time;
// Action row 52: the car drags the tail; -1 when it already does.
int AttachTail(tCar_spec* car);
// Action rows 53 and 51: the tail is let go.
void DropTail();
void ShowTail();
void HideTail();

// ---- beams
enum { kBeam_count = 6, kBeam_life_ms = 700 };
struct tBeam {
    uint32_t start_time;  // 0: free
    br_vector3 from, to;
    br_actor* actor;
    int blend;
    float widths[2];
    tCar_spec* cars[2];
};
extern tBeam gBeams[kBeam_count];
// A beam between two cars (or points); the slot taken.
int AddBeamEffect(uint32_t start_time, tCar_spec* from_car, tCar_spec* to_car, const br_vector3* from,
                  const br_vector3* to, float width_a, float width_b);
// Each frame: the ribbons follow their ends and fade; each is recorded.
void UpdateBeams(uint32_t now);
// The blend percent of a beam age_ms old.
int BeamBlend(uint32_t age_ms);
void RemoveCarBeams(tCar_spec* car);
void SetBeamFromReplay(int n, tCar_spec* from, tCar_spec* to, uint32_t start_time);
// Every beam free and out of the scene.
void ClearBeams();

// ---- pick-ups
// A pick-up actor of the track: raised by 0.1, spun as it is drawn, its
// materials tinted by tint (1..254).
void InitPowerupPickupActor(br_actor* actor, int tint);
// A pick-up that cycles through the three pick-up models every 256 ms.
void CreatePowerupPickup(br_actor* actor);
// The pick-up models "PowArm", "PowPow" and "PowOff" (null until loaded).
br_model* PickupModel(int n);

// ---- the action replay's events of these objects
void ReplayPowerupAttachment(uint8_t** event);
void UnreplayPowerupAttachment(uint8_t** event, uint8_t* earlier);
void ReplayBeam(uint8_t** event);
void ReplayPowerupObjectShown(uint8_t** event);
void UnreplayPowerupObjectShown(uint8_t** event, uint8_t* earlier);
void ReplayMinePosition(uint8_t** event);
void UnreplayMinePosition(uint8_t** event, uint8_t* earlier);
void ReplayMineRemoved(uint8_t** event);
void UnreplayMineRemoved(uint8_t** event, uint8_t* earlier);

#endif
