// The crush as the rest of the cars see it: impacts recorded during the
// physics step, and the contact sets that split a car or break a hanging
// part off.
#ifndef CARS_CRUSH_H
#define CARS_CRUSH_H

#include <cstdint>

#include "kit/maths.h"

struct tCar_spec;
struct tContact;

// Records an impact of n points (car frame) for the crush after the step.
void RecordCarImpact(tCar_spec* car, int point_count, const br_vector3* points, const br_vector3* impulse,
                     uint32_t seed);
// The same for a non-car object (a drone's body).
void RecordNonCarImpact(void* object, int point_count, const br_vector3* points, const br_vector3* impulse);
// 1 when a contact set split a car in two (the set is then resolved).
int SplitCarByContacts(tContact* contacts, float* impulses, int count);
// 1 when a contact set broke a hanging part off a car.
int BreakHangingBitOnContact(tContact* contacts, float* impulses, int count);

#endif
