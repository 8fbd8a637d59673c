// The car's damage as a whole.
#ifndef CARS_CAR_DAMAGE_H
#define CARS_CAR_DAMAGE_H

struct tCar_spec;

// Health in percent (0..100) from the engine, transmission, driver and
// wheel units; 0 once knocked out.
int CalcCarHealth(const tCar_spec* car);

#endif
