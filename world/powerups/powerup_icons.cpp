// The power-up icons of the head-up display: the timer list and the held
// icons, each a billboard that grows in, shows its value and shrinks out.
#include <cstdio>

#include "kit/actor.h"
#include "kit/material.h"
#include "kit/maths.h"
#include "kit/pixelmap.h"
#include "platform/draw_2d.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/screen_modes.h"
#include "platform/utility.h"
#include "race/race_events.h"
#include "world/powerups/powerups.h"

namespace {

// Entries past the fifth wait undrawn. Their phase comes from phase_time, so they catch up once
// there is room.
constexpr int kTimer_list_length = 5;
constexpr float kPhase_ms = 150.0f;
// Four phases of 150 ms. Change both constants together, or the icon jumps when the list reaches
// phase 4.
constexpr float kGrow_ms = 600.0f;
constexpr int32_t kFull_tint = 0xFF0000;

void Store(br_actor* actor) {
    if (gRace_events.store_hud_actor != nullptr) {
        gRace_events.store_hud_actor(actor);
    }
}

// The value beside a steady icon ("" for none) and its font kind.
int IconText(const tPowerup* p, uint32_t now, char* text, size_t size) {
    text[0] = 0;
    if (p->hold_value < 0) {
        // Uses left are stored as a negative number that climbs to 0, so -3 is shown as 3.
        std::snprintf(text, size, "%d", -p->held_amount);
    } else if (p->hold_value > 0) {
        FormatRaceTime(text, p->held_amount, 0, 0, 0);
    } else if (p->kind == ePowerup_timed) {
        // The unsigned difference wraps once end_time has passed; the cast makes it negative and
        // the text then shows zero time.
        int left = static_cast<int>(p->end_time - now);
        FormatRaceTime(text, left > 0 ? left : 0, 0, 0, 0);
        return 1;
    } else if (p->counter > 0) {
        std::snprintf(text, size, "%d", p->counter);
    }
    return 2;
}

// Draws one icon at (x, y); phase 4 is steady, below it the icon grows in
// (direction +1) or shrinks out since phase_time. The x after it.
int DrawIcon(tPowerup* p, int x, int y, int phase, int direction, uint32_t phase_time, uint32_t now) {
    br_actor* billboard = p->billboard;
    if (billboard == nullptr) {
        return x;
    }
    br_matrix34* m = &billboard->t.t.mat;
    BrMatrix34Identity(m);
    billboard->render_style = BR_RSTYLE_FACES;
    const tScreen_layout* layout = gScreen_layout;
    if (phase < 4) {
        float t = static_cast<float>(now - phase_time) / kGrow_ms;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        // Growing runs from 6 times the size down to 1, so 300 ms gives 3.5. Shrinking stops at
        // 0.01, which keeps the matrix from collapsing to nothing.
        float scale = direction > 0 ? 1.0f + 5.0f * (1.0f - t) : 1.01f - t;
        // The distance from the steady state: 1 at the far end of either movement, 0 when steady.
        float d = direction > 0 ? 1.0f - t : t;
        BrMatrix34Scale(m, scale, scale, 1.0f);
        // A distance of 1 gives 32768, half a turn; 0 gives 65536, which wraps to angle 0 in 16
        // bits. Going through int32_t makes that wrap well defined.
        BrMatrix34PostRotateZ(m, static_cast<br_angle>(static_cast<int32_t>((1.0f - d / 2.0f) * 65536.0f)));
        int red = static_cast<int>((1.0f - d) * 255.0f);
        // The shift puts the value in the same byte as kFull_tint, so half way gives 127 << 16.
        p->billboard_tint[3] = (red < 0 ? 0 : red > 255 ? 255 : red) << 16;
        BrMatrix34PostTranslate(m, static_cast<float>(x + 16), static_cast<float>(-16 - y), 0.0f);
        Store(billboard);
        const br_pixelmap* frame = gIcon_frame_sets[p->frame_set];
        return x + (frame != nullptr ? frame->width : 0);
    }
    p->billboard_tint[3] = kFull_tint;
    BrMatrix34PostTranslate(m, static_cast<float>(x + 16), static_cast<float>(-16 - y), 0.0f);
    Store(billboard);
    char text[32];
    int kind = IconText(p, now, text, sizeof text);
    if (text[0] == 0) {
        return x;
    }
    const tPixelmap_font* font = &gPixelmap_fonts[kind];
    int at = x + layout->powerup_text_offset;
    DrawTextInFont(at, y + 8, font, text);
    return at + GetTextWidthInFont(font, text);
}

void DrawTimerList(uint32_t now) {
    const tScreen_layout* layout = gScreen_layout;
    int y = layout->powerup_timer_y;
    int shown = 0;
    // The step is left to the body, because removing an entry moves the next one to the same
    // index.
    for (int i = 0; i < gNumber_of_powerup_displays && shown < kTimer_list_length;) {
        tPowerup_display* d = &gPowerup_displays[i];
        if (d->powerup->icon == nullptr) {
            i++;
            continue;
        }
        y += layout->powerup_timer_step;
        if (d->phase != 4) {
            // 300 ms makes phase 2 when growing and 3 - 2 = 1 when shrinking. From 600 ms on,
            // shrinking gives -1 and the entry goes.
            int phase = static_cast<int>(static_cast<float>(now - d->phase_time) / kPhase_ms);
            d->phase = d->direction > 0 ? phase : 3 - phase;
            d->phase = d->phase > 4 ? 4 : d->phase;
            if (d->phase < 0) {
                if (d->billboard != nullptr) {
                    d->billboard->render_style = BR_RSTYLE_NONE;
                }
                for (int k = i + 1; k < gNumber_of_powerup_displays; k++) {
                    gPowerup_displays[k - 1] = gPowerup_displays[k];
                }
                gNumber_of_powerup_displays--;
                // Gives the row back, so the next icon takes this place and no gap opens.
                y -= layout->powerup_timer_step;
                continue;
            }
        }
        DrawIcon(d->powerup, layout->powerup_timer_x, y, d->phase, d->direction, d->phase_time, now);
        shown++;
        i++;
    }
}

// Every filled slot from the current one on, wrapping: the x after the last.
int DrawHeldRow(uint32_t now, int draw) {
    const tScreen_layout* layout = gScreen_layout;
    int x = layout->held_icon_x;
    for (int k = 0; k < kHeld_slot_count; k++) {
        // Needs a current slot of 0 or more; DrawPowerupIcons returns earlier when there is none.
        int slot = (gCurrent_slot + k) % kHeld_slot_count;
        tPowerup* p = PowerupOf(gHeld_slots[slot]);
        // One without an icon draws nothing and takes no room.
        if (p == nullptr || p->billboard == nullptr) {
            continue;
        }
        if (draw) {
            x = DrawIcon(p, x, layout->held_icon_y, 4, 1, 0, now) + layout->held_icon_gap;
        } else {
            // Measuring repeats the steady branch of DrawIcon, where an icon without text adds no
            // width. Change the two together, or the dimmed panel will not fit the row.
            char text[32];
            int kind = IconText(p, now, text, sizeof text);
            int width =
                text[0] != 0 ? layout->powerup_text_offset + GetTextWidthInFont(&gPixelmap_fonts[kind], text) : 0;
            x += width + layout->held_icon_gap;
        }
    }
    return x;
}

}  // namespace

void DrawPowerupIcons(uint32_t now) {
    if (gScreen_layout == nullptr) {
        return;
    }
    DrawTimerList(now);
    if (gCurrent_slot < 0) {
        return;
    }
    const tScreen_layout* layout = gScreen_layout;
    if (gShow_all_held) {
        // Only the flag falls here; the held row is still drawn in this call and the single icon
        // takes over in the next.
        if (now >= gShow_all_held_until) {
            gShow_all_held = 0;
            gShow_all_held_until = 0;
        }
        // The row is measured first, since the panel needs its right edge and must be dimmed
        // before the row's text is drawn over it.
        int end = DrawHeldRow(now, 0);
        if (end >= 0 && gBack_screen != nullptr) {
            DimRectangle(gBack_screen, layout->held_panel_left, layout->held_panel_top, end, layout->held_panel_bottom,
                         1);
            const tPowerup* current = PowerupOf(gHeld_slots[gCurrent_slot]);
            if (current != nullptr) {
                DrawTextInFontKind(&gPixelmap_fonts[2], current->name, layout->held_panel_left + 1,
                                   layout->held_panel_bottom - 9, layout->held_panel_left + 100, 0);
            }
        }
        DrawHeldRow(now, 1);
        return;
    }
    if (tPowerup* p = PowerupOf(gHeld_slots[gCurrent_slot])) {
        DrawIcon(p, layout->held_icon_x, layout->held_icon_y, 4, 1, 0, now);
    }
}
