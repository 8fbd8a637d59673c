// The opponent status panel, the altitude meter and the target keys.
#include "game/status_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/car_damage.h"
#include "game/car_icons.h"
#include "game/headup.h"
#include "game/race_map.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/pixelmap_loading.h"
#include "platform/poly_fonts.h"
#include "platform/random.h"
#include "platform/screen_modes.h"
#include "platform/utility.h"
#include "race/opponent_list.h"
#include "race/race_info.h"

// The chosen target, or null for none. It points to a car held elsewhere; nothing here frees it.
tCar_spec* gStatus_opponent = nullptr;
// Separate from having a target: with the panel off, DrawOpponentStatus still draws the altitude
// meter for the chosen car.
int gStatus_panel_on = 0;
// The kind selects a group of gStatus_remarks and the index a remark within it; -1 in either means
// there is none to show.
int gStatus_remark_kind = -1;
int gStatus_remark_index = -1;
// When the kind or the car last changed, in milliseconds. PrepareOpponentStatus counts a
// knocked-out target's remaining time from here.
uint32_t gStatus_remark_time = 0;

namespace {

enum {
    kText_computer_title = 246,
    kText_player_title = 247,
    kText_condition_label = 248,
    kText_remark_label = 249,
    kText_no_target = 250,
    kText_target_locked = 251,
    kText_target_released = 252,
    kText_locked_title = 253,
    kTitle_flash_ms = 500,
    kPanel_font_kind = 23,  // OPPOSTAT
    kNet_type_special_player = 7,
    kRemark_capacity = 256,
    kError_cannot_make = 94,
};

// Where the panel's parts go, by screen layout (320 x 200, 640 x 480).
struct tStatus_layout {
    int panel_x, panel_y;
    int title_x, title_y;
    int icon_x, icon_y;
    int name_x, name_y;
    int condition_label_x, condition_label_y;
    int condition_x, condition_y;
    int bar_x, bar_y;
    int remark_label_x, remark_label_y;
    int remark_x, remark_y;
    int meter_x, meter_y;
};
// The rows are filled by position, so they must follow the member order of tStatus_layout: ten x,
// y pairs each. A new member needs a value at the same place in both rows.
const tStatus_layout kStatus_layouts[kScreen_layout_count] = {
    {168, 194, 170, 195, 170, 203, 189, 203, 189, 211, 245, 211, 189, 219, 170, 224, 170, 231, 313, 198},
    {336, 388, 340, 390, 340, 406, 378, 406, 378, 422, 490, 422, 378, 438, 340, 448, 340, 462, 626, 396},
};

// The meter's colours, by pixel format.
struct tMeter_colours {
    br_uint32 ticks, bar;
};
constexpr tMeter_colours kMeter_565 = {0xFFFF, 0xFFE0};
constexpr tMeter_colours kMeter_555 = {0x7FFF, 0x7FE0};
// The height difference that takes the bar to the strip's end.
constexpr float kAltitude_limit = 2.1739f;
// Chosen together with kAltitude_limit: 2.1739 * 0.46 is about 1, so the limit fills exactly half
// the strip. Changing one without the other makes the bar stop short or run past the end.
constexpr float kAltitude_scale = 0.46f;

br_pixelmap* gPanel_background = nullptr;
// Set even when loading fails, so that a missing picture is not looked for again on each draw.
int gPanel_background_tried = 0;
// Also marks the bar as built: MakeConditionBar returns at once when it is set.
br_model* gBar_model = nullptr;
br_material* gBar_material = nullptr;
br_actor* gBar_actor = nullptr;
br_actor* gBar_root = nullptr;
// The opponent the remark was picked for.
const tCar_spec* gRemark_car = nullptr;

const tStatus_layout& Layout() {
    // An index outside the table falls back to the second row, the 640 x 480 layout.
    int index = gScreen_layout_index >= 0 && gScreen_layout_index < kScreen_layout_count ? gScreen_layout_index : 1;
    return kStatus_layouts[index];
}

bool SpecialPlayerGame() {
    return gNet_mode != 0 && gNet_current_game != nullptr && gNet_current_game->type == kNet_type_special_player;
}

const char* DriverName(const tCar_spec* car) { return car->driver_name[0] != 0 ? car->driver_name : car->name; }

// The car's name as its driver's entry in the opponent list gives it (the
// car record holds its file's name).
const char* CarName(const tCar_spec* car) {
    const tOpponent_spec* opponent = GetOpponentSpecOfCar(car);
    // Falls back to the car record's own name when the driver has no entry, the list is not
    // loaded, the index is out of range or the listed name is empty.
    if (opponent != nullptr && gOpponents != nullptr && opponent->index >= 0 &&
        opponent->index < gNumber_of_opponents && gOpponents[opponent->index].car_name[0] != 0) {
        return gOpponents[opponent->index].car_name;
    }
    return car->name;
}

// Clearing gRemark_car makes the next UpdateStatusRemark see a change and pick a new remark, even
// if the status is the same as before.
void ForgetRemark() {
    gRemark_car = nullptr;
    gStatus_remark_kind = -1;
    gStatus_remark_index = -1;
}

// The remark has to go with the target: a knocked-out kind left behind, with its old time, would
// make PrepareOpponentStatus drop the next target too.
void DropOpponent() {
    gStatus_opponent = nullptr;
    gStatus_panel_on = 0;
    ForgetRemark();
}

void ShowNotice(const char* text) { ShowHeadupMessage(4, 0, kStatus_notice_ms, -4, text); }

// "locked" with the opponent's name, or the lack of one.
void ShowTargetNotice() {
    if (gStatus_opponent == nullptr) {
        ShowNotice(GetGameText(kText_no_target));
        return;
    }
    char text[kRemark_capacity];
    std::snprintf(text, sizeof(text), "%s %s", GetGameText(kText_target_locked), DriverName(gStatus_opponent));
    ShowNotice(text);
}

// A car the target keys may choose: still in the race, and in a race of
// marked targets one of those.
bool Eligible(const tCar_spec* car) {
    if (car == nullptr || car == gSelf_car_spec || car->knocked_out) {
        return false;
    }
    return gRace_info.race == nullptr || gRace_info.race->kind != kRace_kill_targets || car->is_target;
}

// The cars the target keys cycle through: the other network players in a
// network game, else the opponents' car list (whose entry 0 is the player).
int TargetCandidates(tCar_spec** cars) {
    int count = 0;
    if (gNet_mode != 0) {
        int players = GetCarCount(eVehicle_net_player);
        for (int i = 0; i < players && count < kWatchable_car_capacity; i++) {
            cars[count++] = GetCarSpec(eVehicle_net_player, i);
        }
        return count;
    }
    // The caller's array holds kWatchable_car_capacity entries, so the listed count is limited to
    // that, and a negative one becomes 0.
    int listed = std::clamp(gOpponent_car_count, 0, static_cast<int>(kWatchable_car_capacity));
    for (int i = 0; i < listed; i++) {
        cars[count++] = gOpponent_cars[i];
    }
    return count;
}

br_actor* NewActor(int type, const char* name) {
    br_actor* actor = BrActorAllocate(type, nullptr);
    if (actor != nullptr) {
        actor->identifier = BrResStrDup(actor, name);
    }
    return actor;
}

// Builds the bar's model, material and actors once. Running out of any of them is fatal, so the
// drawing code uses them without null checks.
void MakeConditionBar() {
    if (gBar_model != nullptr) {
        return;
    }
    gBar_material = BrMaterialAllocate("OppoBar Material");
    gBar_actor = NewActor(BR_ACTOR_MODEL, "OppoBar Actor");
    gBar_root = NewActor(BR_ACTOR_NONE, "OppoBar Root");
    if (gBar_material == nullptr || gBar_actor == nullptr || gBar_root == nullptr) {
        FatalError(kError_cannot_make, "OppoBar Model");
    }
    gBar_material->flags = 2054;
    BrMaterialAdd(gBar_material);
    BrMaterialUpdate(gBar_material, BR_MATU_ALL);
    gBar_model = CreateStringModel(kCondition_bar_width, kCondition_bar_height, 0, 0, "OppoBar Model");
    gBar_model->identifier = BrResStrDup(gBar_model, "OppoBar Model");
    gBar_actor->model = gBar_model;
    gBar_actor->material = gBar_material;
    BrActorAdd(gBar_root, gBar_actor);
    for (int k = 0; k < gBar_model->nvertices; k++) {
        gBar_model->vertices[k].red = 255;
        gBar_model->vertices[k].green = gBar_model->vertices[k].blue = 0;
    }
    // BRender draws from data it prepared earlier, so vertex changes show only after a model
    // update.
    BrModelUpdate(gBar_model, BR_MODU_ALL);
}

void DrawConditionBar(int condition, int x, int y) {
    // Must come first: it creates gBar_actor on first use, and sets the bar's length and colour.
    SetConditionBar(condition);
    gBar_actor->t.type = BR_TRANSFORM_MATRIX34;
    // Screen rows count downwards while y in the bar's scene points up, so a bar at row 438 is
    // moved to -438.
    BrMatrix34Translate(&gBar_actor->t.t.mat, static_cast<float>(x), static_cast<float>(-y), 0.0f);
    Render2dQuads(gBar_root);
}

// A row of pixels of [left, right) x y, clipped to the pixelmap.
void DrawRow(br_pixelmap* pm, int left, int right, int y, br_uint32 colour) {
    if (y < 0 || y >= pm->height) {
        return;
    }
    for (int x = std::max(left, 0); x < std::min(right, static_cast<int>(pm->width)); x++) {
        // BRender pixel coordinates are relative to the pixelmap's origin. Subtracting it lets x
        // and y count from the top left corner, as the clipping above does.
        BrPixelmapPixelSet(pm, x - pm->origin_x, y - pm->origin_y, colour);
    }
}

void DrawPanelText(int x, int y, const char* text) { DrawTextInFont(x, y, &gPixelmap_fonts[kPanel_font_kind], text); }

// The background picture and the panel font, loaded on first use.
void LoadPanelBackground() {
    if (!gPanel_background_tried) {
        gPanel_background_tried = 1;
        gPanel_background = LoadPixelmap("litopstat.tif");
        LoadFont(kPanel_font_kind);
    }
}

// Needs a target: gStatus_opponent is used without a null check, which DrawOpponentStatus has
// already made.
void DrawPanel(uint32_t now) {
    const tStatus_layout& layout = Layout();
    const tCar_spec* car = gStatus_opponent;
    LoadPanelBackground();
    // Without the picture the texts, icon and bar are still drawn.
    if (gPanel_background != nullptr && gBack_screen != nullptr) {
        CopyPixelmapTransparent16(
            gBack_screen, static_cast<int16_t>(layout.panel_x), static_cast<int16_t>(layout.panel_y), gPanel_background,
            0, 0, static_cast<int16_t>(gPanel_background->width), static_cast<int16_t>(gPanel_background->height));
    }
    bool computer = car->driver == eDriver_oppo;
    // The title changes every 500 ms: from 0 to 499 it tells computer from player, from 500 to 999
    // it is the locked title, and so on.
    int title = (now / kTitle_flash_ms) % 2 != 0 ? kText_locked_title
                : computer                       ? kText_computer_title
                                                 : kText_player_title;
    DrawPanelText(layout.title_x, layout.title_y, GetGameText(title));
    DrawPanelText(layout.condition_label_x, layout.condition_label_y, GetGameText(kText_condition_label));
    if (gNet_mode == 0) {
        DrawPanelText(layout.remark_label_x, layout.remark_label_y, GetGameText(kText_remark_label));
    }
    DrawPanelText(layout.name_x, layout.name_y, DriverName(car));
    DrawCarIcon(CarIconRow(car), layout.icon_x, layout.icon_y);
    int condition = CalcCarHealth(car);
    char text[kRemark_capacity];
    std::snprintf(text, sizeof(text), "%d%%", condition);
    DrawPanelText(layout.condition_x, layout.condition_y, text);
    DrawConditionBar(condition, layout.bar_x, layout.bar_y);
    if (computer) {
        // Runs in network games too, although the remark is not drawn there, because the kind and
        // time it records let PrepareOpponentStatus drop a knocked-out target. The time is taken
        // from the clock that function compares with, not from now.
        UpdateStatusRemark(PDGetMilliseconds());
        if (gNet_mode == 0) {
            GetStatusRemark(text, sizeof(text));
            DrawPanelText(layout.remark_x, layout.remark_y, text);
        }
    }
}

}  // namespace

int ConditionBarLength(int condition) { return std::clamp(condition, 0, static_cast<int>(kCondition_bar_full)); }

br_model* SetConditionBar(int condition) {
    MakeConditionBar();
    int m = ConditionBarLength(condition);
    // Green grows with the length and red takes what is left of 255, so a full bar is pure green,
    // an empty one red, and a half-full one has green 127 and red 128.
    int green = 255 * m / kCondition_bar_full;
    // Corners 1 and 3 are the right edge.
    gBar_model->vertices[1].p.v[0] = gBar_model->vertices[3].p.v[0] = static_cast<float>(m);
    for (int k = 0; k < gBar_model->nvertices; k++) {
        gBar_model->vertices[k].red = static_cast<br_uint8>(255 - green);
        gBar_model->vertices[k].green = static_cast<br_uint8>(green);
        gBar_model->vertices[k].blue = 0;
    }
    BrModelUpdate(gBar_model, BR_MODU_ALL);
    return gBar_model;
}

// Positive when the player is higher. With half = 20, a difference of 1 gives 9.2, rounded to 9,
// and a difference of 5 is cut to the limit and gives 20.
int AltitudeBarLength(float player_height, float opponent_height, int half) {
    float difference = std::clamp(player_height - opponent_height, -kAltitude_limit, kAltitude_limit);
    return static_cast<int>(std::lround(difference * kAltitude_scale * static_cast<float>(half)));
}

void PrepareOpponentStatus() {
    if (SpecialPlayerGame()) {
        DropOpponent();
    }
    // A knocked-out target stays for kStatus_remark_ms so that its last remark can be read. The
    // unsigned subtraction stays right when the millisecond counter wraps past zero.
    if (gStatus_remark_kind == eOpponent_status_knocked_out &&
        PDGetMilliseconds() - gStatus_remark_time > static_cast<uint32_t>(kStatus_remark_ms)) {
        DropOpponent();
    }
}

// Gives left, top, right and bottom, the last two being one past the panel's edge. On 0 the array
// is left untouched.
int StatusPanelRectangle(int rect[4]) {
    if (gStatus_opponent == nullptr || !gStatus_panel_on) {
        return 0;
    }
    // The size comes from the picture, which may not be loaded yet if this is asked before the
    // first draw.
    LoadPanelBackground();
    if (gPanel_background == nullptr) {
        return 0;
    }
    const tStatus_layout& layout = Layout();
    rect[0] = layout.panel_x;
    rect[1] = layout.panel_y;
    rect[2] = layout.panel_x + gPanel_background->width;
    rect[3] = layout.panel_y + gPanel_background->height;
    return 1;
}

void DrawOpponentStatus(uint32_t now) {
    if (gStatus_opponent == nullptr) {
        return;
    }
    if (gStatus_panel_on) {
        DrawPanel(now);
    }
    // The meter depends on the target alone, not on the panel being on. Element 1 of a position is
    // the height.
    if (gSelf_car_spec != nullptr) {
        const tStatus_layout& layout = Layout();
        DrawAltitudeMeter(gBack_screen, StatusPicture(eStatus_altitude_meter), layout.meter_x, layout.meter_y,
                          gSelf_car_spec->pos.v[1], gStatus_opponent->pos.v[1]);
    }
}

void DrawAltitudeMeter(br_pixelmap* screen, const br_pixelmap* strip, int x, int y, float player_height,
                       float opponent_height) {
    if (screen == nullptr || strip == nullptr || BrPixelmapPixelSize(screen->type) != 2 || strip->height < 2) {
        return;
    }
    int w = strip->width, h = strip->height;
    CopyPixelmapTransparent16(screen, static_cast<int16_t>(x), static_cast<int16_t>(y), strip, 0, 0,
                              static_cast<int16_t>(w), static_cast<int16_t>(h));
    const tMeter_colours& colours = screen->type == BR_PMT_RGB_555 ? kMeter_555 : kMeter_565;
    // Ticks stand 5% in from each end and at the middle: for a strip of 60 rows, at rows 3, 56 and
    // 30.
    int tick = h * 5 / 100, centre = h / 2;
    DrawRow(screen, x, x + w, y + tick, colours.ticks);
    DrawRow(screen, x, x + w, y + h - 1 - tick, colours.ticks);
    DrawRow(screen, x, x + w, y + centre, colours.ticks);
    int length = AltitudeBarLength(player_height, opponent_height, h / 2);
    // Rows count downwards, so the bar goes down when the player is higher, towards the side the
    // opponent is on. It starts next to the centre tick and leaves it visible; a length of 0 draws
    // no row.
    int step = length < 0 ? -1 : 1;
    // The bar never leaves the strip.
    for (int row = centre + step; row != centre + length + step && row >= 0 && row < h; row += step) {
        // Covers the middle half of the strip: columns 3 to 8 of one 12 wide.
        DrawRow(screen, x + w / 4, x + w - w / 4, y + row, colours.bar);
    }
}

// Picks a random remark only when the car or its status changes. Called on each draw, it would
// otherwise show a different remark every time.
void UpdateStatusRemark(uint32_t now) {
    const tCar_spec* car = gStatus_opponent;
    if (car == nullptr || car->driver != eDriver_oppo) {
        return;
    }
    int kind = GetOpponentStatus(car);
    if (car == gRemark_car && kind == gStatus_remark_kind) {
        return;
    }
    gRemark_car = car;
    gStatus_remark_kind = kind;
    gStatus_remark_time = now;
    // An unknown kind or an empty group gives index -1, for which GetStatusRemark returns an empty
    // text.
    int count = kind >= 0 && kind < kStatus_group_count ? gStatus_remark_counts[kind] : 0;
    gStatus_remark_index = count > 0 ? RandomIntInRange(0, count - 1) : -1;
}

// Capacity includes the terminator. When there is no remark for the current state, text becomes an
// empty string.
void GetStatusRemark(char* text, int capacity) {
    if (capacity <= 0) {
        return;
    }
    text[0] = 0;
    int kind = gStatus_remark_kind, index = gStatus_remark_index;
    if (gRemark_car == nullptr || kind < 0 || kind >= kStatus_group_count || index < 0 ||
        index >= gStatus_remark_counts[kind] || gStatus_remarks[kind][index] == nullptr) {
        return;
    }
    // '%' is the driver's name and '&' the car's, both from the opponent's
    // records.
    int out = 0;
    // Both loops stop at capacity - 1, so a long name is cut and the terminator still fits: with
    // capacity 5, "%!" and a driver VERA give "VERA". Inserted names are not searched for '%' or
    // '&' again.
    for (const char* p = gStatus_remarks[kind][index]; *p && out < capacity - 1; p++) {
        const char* value = *p == '%' ? DriverName(gRemark_car) : *p == '&' ? CarName(gRemark_car) : nullptr;
        if (value == nullptr) {
            text[out++] = *p;
            continue;
        }
        for (; *value && out < capacity - 1; value++) {
            text[out++] = *value;
        }
    }
    text[out] = 0;
}

void ToggleTargetLock() {
    if (SpecialPlayerGame()) {
        return;
    }
    if (gStatus_opponent == nullptr) {
        gStatus_panel_on = 0;
        ShowTargetNotice();
        return;
    }
    // Only the panel is switched; the target is kept, so the meter stays and the next press brings
    // the same opponent back.
    gStatus_panel_on = !gStatus_panel_on;
    if (gStatus_panel_on) {
        ShowTargetNotice();
    } else {
        ShowNotice(GetGameText(kText_target_released));
    }
}

void CycleTarget() {
    // Network game type 7 shows no opponent: a choice would be dropped at once.
    if (SpecialPlayerGame()) {
        return;
    }
    tCar_spec* cars[kWatchable_car_capacity];
    int count = TargetCandidates(cars);
    // Stays -1 when there is no target or it is not among the candidates; the search below then
    // starts at entry 0.
    int current = -1;
    for (int i = 0; i < count; i++) {
        if (cars[i] == gStatus_opponent) {
            current = i;
            break;
        }
    }
    // The first eligible car after the current one, wrapping; none other
    // keeps the current one.
    for (int step = 1; step <= count; step++) {
        // With four cars and the current one at 2, the steps visit 3, 0, 1 and then 2 itself,
        // which is passed over. From -1 the first step gives 0. With no cars the loop does not
        // run, so there is no division by zero.
        tCar_spec* car = cars[(current + step + count) % count];
        if (car != gStatus_opponent && Eligible(car)) {
            gStatus_opponent = car;
            // The old remark and its time belong to the previous car and must not count for the
            // new one.
            ForgetRemark();
            break;
        }
    }
    // Turns the panel on even when the target did not change, so this key also brings back a panel
    // that was switched off.
    gStatus_panel_on = gStatus_opponent != nullptr;
    ShowTargetNotice();
}

void DropStatusOpponent() { DropOpponent(); }

void ResetStatusPanelForTests() {
    DropOpponent();
    gStatus_remark_time = 0;
    // Freeing the root frees gBar_actor as well, since it is its child. The model and material are
    // only referred to by the actor and are freed separately.
    BrActorFree(gBar_root);
    BrModelFree(gBar_model);
    BrMaterialFree(gBar_material);
    gBar_root = gBar_actor = nullptr;
    gBar_model = nullptr;
    gBar_material = nullptr;
    BrPixelmapFree(gPanel_background);
    gPanel_background = nullptr;
    // With this and the null pointers the next draw loads the picture and builds the bar anew.
    gPanel_background_tried = 0;
}
