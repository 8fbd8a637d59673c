// Whole numbers from values read out of data files.
#ifndef PLATFORM_WHOLE_NUMBERS_H
#define PLATFORM_WHOLE_NUMBERS_H

#include <climits>

// The whole part of value, limited to the range of int (0 for not a
// number), so that no value in a file gives an undefined conversion.
inline int WholeNumber(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= (double)INT_MAX) {
        return INT_MAX;
    }
    if (value <= (double)INT_MIN) {
        return INT_MIN;
    }
    return (int)value;
}

#endif
