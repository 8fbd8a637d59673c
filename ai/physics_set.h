// The physics set: which of the race's cars the physics step moves.
#ifndef AI_PHYSICS_SET_H
#define AI_PHYSICS_SET_H

// Set when a car entered, left or changed state since the set was built.
extern int gOpponent_physics_changed;

// After a change was requested: rebuilds gActive_car_list from the player's
// car (unless hidden, or while a replay plays) and the race's opponents'
// cars, adding their bodies to the physics active list as moving and taking
// off it the bodies of cars no longer in the set.
void RebuildOpponentPhysicsList();

#endif
