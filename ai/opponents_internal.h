// What the opponent modules share: small vector helpers, the car's place
// and heading, routes, the path follower, objectives and materialising.
#ifndef AI_OPPONENTS_INTERNAL_H
#define AI_OPPONENTS_INTERNAL_H

#include <cmath>
#include <cstdint>

#include "ai/opponent_paths.h"
#include "ai/opponent_records.h"
#include "kit/maths.h"
#include "platform/vectors.h"

struct tCar_spec;

namespace opponents {

// One world unit in metres.
constexpr float kMetres_per_unit = 6.9f;
constexpr float kTiny_length = 2.3841858e-7f;

using namespace vector_ops;
inline float Distance(const br_vector3& a, const br_vector3& b) { return Length(Sub(a, b)); }
// Horizontal cross product: a.x b.z - a.z b.x.
inline float Cross2(float ax, float az, float bx, float bz) { return ax * bz - az * bx; }

// The car's root actor translation (its place), its forward vector (minus
// the actor's third row) and its body's speed in m/s.
br_vector3 CarPlace(const tCar_spec* car);
br_vector3 CarForward(const tCar_spec* car);
float CarSpeedMetres(const tCar_spec* car);
float CarMass(const tCar_spec* car);
// Moves the car's actor (and its body's matrix) to place.
void PutCarAt(tCar_spec* car, const br_vector3& place);
// Turns the car's actor to look along look (up +y), its place kept.
void TurnCarToLook(tCar_spec* car, const br_vector3& look);
// Whether the segment meets no track face.
int TrackSegmentClear(const br_vector3& from, const br_vector3& to);
// The acceleration and brake forces, in the car's mass times m/s2, to the
// car record's drive_torque and brake_force. The demo cars' tyres hold
// about 4 m/s2, so a full-scale 12 m/s2 becomes 3 and the follower's full
// throttle never spins the car.
constexpr float kCar_force_per_force = 0.25f;
void SetAccelerationForce(tCar_spec* car, float force);
void SetBrakeForce(tCar_spec* car, float force);
// Drive, brakes and steering off.
void ReleaseCarControls(tCar_spec* car);

// ---- section numbers and routes
int GetOpponentsSectionStartNode(tOpponent_spec* spec, int number);
int GetOpponentsSectionFinishNode(tOpponent_spec* spec, int number);
const br_vector3* GetOpponentsSectionStartNodePoint(tOpponent_spec* spec, int number);
const br_vector3* GetOpponentsSectionFinishNodePoint(tOpponent_spec* spec, int number);
float GetOpponentsSectionWidth(tOpponent_spec* spec, int number);
int GetOpponentsSectionMinSpeed(tOpponent_spec* spec, int number);
int GetOpponentsSectionDizSpeed(tOpponent_spec* spec, int number);
int GetRealSection(tOpponent_spec* spec, int number);
int GetFirstSectionNumber(tOpponent_spec* spec);
int GetNextSectionNumber(tOpponent_spec* spec, int number);
int DropRouteEntries(tOpponent_spec* spec, int n);
int AppendRouteEntry(tOpponent_spec* spec, int section, int direction);
void ClearRoute(tOpponent_spec* spec);
void TopUpRandomRoute(tOpponent_spec* spec, int n);
void CalcRaceRoute(tOpponent_spec* spec);
void CalcGetNearPlayerRoute(tOpponent_spec* spec, tCar_spec* player, int force);
// The player's section the last route toward the player was made for.
extern int gNear_player_route_target;
// The direction of travel along section that agrees with the car: 1 when
// the nearest point lies on the positive side of the car's actor z axis.
int DirectionFromCarAxis(const tCar_spec* car, const br_vector3& nearest);
// Drops the route entries the follower has passed (current number above
// 20000) and makes the current number 20000.
void DropPassedRouteEntries(tOpponent_spec* spec);

// ---- following
int ProcessFollowPath(tOpponent_spec* spec, int phase, int pursuit, int line_of_sight, int close);

// ---- objectives
enum { ePOC_start, ePOC_run, ePOC_end };
void NewObjective(tOpponent_spec* spec, int type, tCar_spec* target_car);
void ProcessOpponentObjective(tOpponent_spec* spec, int phase);
void ChooseOpponentReaction(tOpponent_spec* spec, int must_choose);
void CompleteObjective(tOpponent_spec* spec);
void ProcessPursueAndTwat(tOpponent_spec* spec, int phase);
extern int gNum_pursuing_opponents;
// min(max(level, 20) + trunc(10 + 40 aggression), 100).
void BumpPursuitLevel(tOpponent_spec* spec);
int PursuitLevel(const tOpponent_spec* spec);
void SetPursuitLevel(tOpponent_spec* spec, int level);
int StrengthRating(const tOpponent_spec* spec);
// Whether the segment from 0.15 above from to 0.3 above to meets no track
// face, whichever way the face shows.
int SightLineClear(const br_vector3& from, const br_vector3& to);

// ---- materialising
void DematerialiseOpponent(tOpponent_spec* spec);
int RematerialiseOpponentHere(tOpponent_spec* spec, float speed);
int RematerialiseOpponentOnSection(tOpponent_spec* spec, int section_number, float speed);
int MassageOpponentPosition(tOpponent_spec* spec, float speed);
void RelocateOpponentAlongRoute(tOpponent_spec* spec);
// The offset of retry k (0..22) from the saved place, in world units.
br_vector3 MaterialiseRetryOffset(int k, const br_vector3& forward, const br_vector3& side);

// ---- the frame
// The opponents' half of the AI's frame.
void ProcessOpponents();
void UpdateDistanceToPlayer(tOpponent_spec* spec);
void StartRecordingTrail(tCar_spec* car);
void SampleTrail(tCar_spec* car);
extern int gAI_started;
extern int gStart_signalled;
extern int gOpponents_first_frame;
extern uint32_t gOpponent_frame_count;
extern float gOil_spill_floor;

}  // namespace opponents

#endif
