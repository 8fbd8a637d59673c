// The car's damage as a whole.
#include "cars/car_damage.h"

#include "cars/car.h"

int CalcCarHealth(const tCar_spec* car) {
    if (car == nullptr || car->knocked_out) {
        return 0;
    }
    const tZorevu_unit* units = car->zorevu_units;
    int wheels = (units[eUnit_lf_wheel].zorevu_level + units[eUnit_rf_wheel].zorevu_level +
                  units[eUnit_lr_wheel].zorevu_level + units[eUnit_rr_wheel].zorevu_level) /
                 4;
    const int levels[4] = {units[eUnit_engine].zorevu_level, units[eUnit_transmission].zorevu_level,
                           units[eUnit_driver].zorevu_level, wheels};
    // One badly damaged part decides alone; ties go to the first.
    int worst = levels[0];
    for (int level : levels) {
        if (level > worst) {
            worst = level;
        }
    }
    if (worst > 75) {
        return 100 - worst;
    }
    int mean = (levels[0] + levels[1] + levels[2] + levels[3]) / 4;
    return mean < 76 ? 100 - mean : 25;
}
