// Compiled by the tests alone: CASE 0 must compile, every other CASE must
// not, because its arguments do not fit the message it names.
#include "platform/errors.h"

void Check(const char* name, int version) {
#if CASE == 0
    FatalError(89, name);
    FatalError(171, name, version, 3);
    NonFatalError(171, name);
#elif CASE == 1
    FatalError(89);
#elif CASE == 2
    FatalError(87, name);
#elif CASE == 3
    FatalError(171, version, name, 3);
#elif CASE == 4
    NonFatalError(130, version);
#elif CASE == 5
    FatalError(500);
#endif
    (void)name;
    (void)version;
}
