// Kit begin and end.
#include "kit/kit.h"

namespace {

bool gRunning;
br_kit_hook_fn* gBegin_hook;
br_kit_hook_fn* gEnd_hook;

}  // namespace

#include "kit/kit_internal.h"

br_error BrBegin(void) {
    if (gRunning) return BRE_ALREADY_RUNNING;
    // Set before the hook runs, so a BrBegin made from inside the hook gets BRE_ALREADY_RUNNING
    // instead of running the hook again.
    gRunning = true;
    if (gBegin_hook) gBegin_hook();
    return BRE_OK;
}

br_error BrEnd(void) {
    if (!gRunning) return BRE_NOT_RUNNING;
    if (gEnd_hook) gEnd_hook();
    // Takes the first device left until none is; the break keeps a device that cannot be removed
    // from being found again forever.
    while (br_device* dev = BrDevFind(nullptr))
        if (BrDevRemove(dev) != BRE_OK) break;
    BrRegistriesClear();
    KitClearEnabledLists();
    BrEnvironmentSet(nullptr);
    gRunning = false;
    return BRE_OK;
}

br_boolean BrIsRunning(void) { return gRunning; }

br_kit_hook_fn* BrBeginHookSet(br_kit_hook_fn* hook) {
    br_kit_hook_fn* old = gBegin_hook;
    gBegin_hook = hook;
    return old;
}

br_kit_hook_fn* BrEndHookSet(br_kit_hook_fn* hook) {
    br_kit_hook_fn* old = gEnd_hook;
    gEnd_hook = hook;
    return old;
}
