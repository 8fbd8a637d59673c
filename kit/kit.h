// The 3D kit: everything in one include.
//
// The renderer (kit/render.h) provides the drawing on top of these
// records. Its entry points, as this part of the kit expects them:
//   - begin / end of the depth-buffered renderer for a colour and a depth
//     pixel type, with a caller-supplied work area;
//   - scene begin (world root, camera actor, colour pixelmap, depth
//     pixelmap), render an actor tree, scene end;
//   - the default model drawing a model's custom hook may call, with the
//     hook's own arguments (br_model_custom_cbfn in kit/model.h);
//   - the depth bias added to every projected vertex (a level table and a
//     setter), and point / point-list projection helpers;
//   - screen devices (kit/screen*): opening a screen pixelmap by device
//     name, double buffering front and back, handing a palette to it;
//   - it reads the prepared form (br_model::prepared), the material fields
//     and update_stamp, the enabled light and clip plane lists (actor.h)
//     and the environment root, and may keep its own state in the
//     render_data fields.
#ifndef KIT_KIT_H
#define KIT_KIT_H

#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/device.h"
#include "kit/diag.h"
#include "kit/filesystem.h"
#include "kit/kit_memory.h"
#include "kit/kit_types.h"
#include "kit/material.h"
#include "kit/maths.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"

// Starting and ending the kit. BrBegin calls the begin hook (which
// registers the static devices); BrEnd calls the end hook, removes every
// device, empties the registries and the enabled lists. BrBegin when
// running gives BRE_ALREADY_RUNNING, BrEnd when not running BRE_NOT_RUNNING.
typedef void br_kit_hook_fn(void);
br_error BrBegin(void);
br_error BrEnd(void);
br_boolean BrIsRunning(void);
br_kit_hook_fn* BrBeginHookSet(br_kit_hook_fn* hook);  // returns the previous hook
br_kit_hook_fn* BrEndHookSet(br_kit_hook_fn* hook);

#endif
