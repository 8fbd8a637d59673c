// The head-up view modes of the cockpit.
#include "game/headup_view.h"

#include "game/frame_render.h"

int gHeadup_view_mode = 0;
int gHeadup_view_changing = 0;

void DoHeadupViewChange() {
    if (!gHeadup_view_changing) {
        return;
    }
    ClearViewOffset();
    ApplyRenderScreenSize();
    ResetScreenShake();
    gHeadup_view_changing = 0;
}
