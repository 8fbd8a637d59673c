// Props: named model actors that a circuit puts into its actor tree (the
// grid cell holding each), for animated actors and scenery beside a track.
//
//   prop ACTOR_FILE NAME MODEL X Y Z
//
// ACTOR_FILE is the circuit's actor file; the props must come before its
// circuit.
#include <string>
#include <vector>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

bool Prop(tRecipe_state* state, const std::vector<std::string>& args) {
    tProp prop;
    if (args.size() != 6) {
        return Fail(state, "prop ACTOR_FILE NAME MODEL X Y Z");
    }
    for (int a = 0; a < 3; a++) {
        if (!Number(args[3 + a], &prop.p[a])) {
            return Fail(state, "prop: " + args[3 + a] + " is not a number");
        }
    }
    prop.name = args[1];
    prop.model = args[2];
    state->props[args[0]].push_back(prop);
    return true;
}

}  // namespace demobuild
