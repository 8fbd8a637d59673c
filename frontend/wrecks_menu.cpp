// The Wrecks menu: the opponents' cars of the race on a turntable, turned
// with the arrows or by clicking the neighbouring cars, the front one
// rolled with the mouse and, when it is offered, bought.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "frontend/frontend_internal.h"
#include "frontend/menu_hooks.h"
#include "game/game_main.h"
#include "game/picking.h"
#include "kit/actor.h"
#include "kit/pixelmap.h"
#include "kit/render.h"
#include "platform/draw_2d.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "sound/sound.h"

namespace {

// The kWrecks_ values are positions in the menu's item list and have to agree with the menu file.
// kTurn_step must divide kWreck_step, as DoFrame counts a turn down to exactly 0: 30 degrees take
// 6 frames.
enum {
    kWreck_capacity = 64,
    kWrecks_name = 2,
    kWrecks_forward = 3,
    kWrecks_back = 4,
    kWrecks_credits = 6,
    kWrecks_price = 8,
    kWrecks_buy = 9,
    kWrecks_done = 10,
    kWrecks_picture = 11,
    kWreck_step = 30,  // degrees between two wrecks
    kTurn_step = 5,    // degrees a frame
    kShown_at_most = 5,
    kView_x = 65,
    kView_y = 55,
    kView_w = 510,
    kView_h = 312,
    kView_origin_x = 255,
    kView_origin_y = 120,
    kText_not_enough = 291,
    kText_not_for_sale = 292,
    kText_owned = 293,
    kText_no_room = 295,
    kSound_buy = 3004,
};
const float kBuy_rate = 0.0025f;  // a ms
// From kBuy_start to this at kBuy_rate takes about 2.5 / 0.0025 = 1000 ms.
const float kBuy_end = 2.5f;
// Not 0, because a buy of 0 means that no purchase is being shown.
const float kBuy_start = 0.001f;
const float kBall_radius = 50.0f;
// A br_angle has 65536 steps to a turn, so this is about -20 degrees.
const br_angle kTilt = static_cast<br_angle>(-3640);
const br_angle kHalf_turn = 32760;

// The actor belongs to the race and is only borrowed: MakeScene moves it into the menu's scene,
// and FreeScene returns it to its parent with its saved matrix.
struct tWreck {
    tCar_spec* car;
    br_actor* actor;
    br_actor* parent;  // where the actor was in the race's scene
    br_matrix34 saved;
    br_matrix34 working[2];  // at the drag's start, and now
};

// The whole state of the open menu. The angle is never wrapped, so it may be negative or above
// 360, and CurrentWreck derives the front car from it. The remaining degrees run down to 0 frame
// by frame, and drag_x is -1 while no car is being rolled.
struct tWrecks_state {
    tWreck wrecks[kWreck_capacity];
    int count;
    // Runs parallel to wrecks. A bought car keeps its slot and is merely not drawn, so the places
    // of the others on the table do not shift.
    int bought[kWreck_capacity];
    int angle;
    int remaining;
    float buy;
    uint32_t last_frame;
    int drag_x, drag_y;
    int mouse_down, mouse_was_down;
    int picture_wanted;
    int picture_wreck;
    br_actor* root;
    br_actor* camera;
    br_actor* light;
    br_pixelmap* view;
    br_pixelmap* depth;
};
tWrecks_state gWrecks;

int CurrentWreck() {
    if (gWrecks.count <= 0) {
        return 0;
    }
    // Rounds down for negative angles too, where plain division would round towards 0: -5 gives
    // -(34 / 30) = -1, and -30 also gives -1. PlaceWrecks counts its offset from the same lower
    // step.
    int k = (gWrecks.angle >= 0 ? gWrecks.angle / kWreck_step : -((-gWrecks.angle + kWreck_step - 1) / kWreck_step));
    // Wraps into the list from either side: with four wrecks, -1 becomes 3 and 5 becomes 1.
    return ((k % gWrecks.count) + gWrecks.count) % gWrecks.count;
}

int OpponentOf(const tWreck& wreck) { return wreck.car != nullptr ? wreck.car->index : -1; }

// Takes the -1 of OpponentOf and gives null for it, so callers need only test the record.
const tOpponent* OpponentRecord(int opponent) {
    return gOpponents != nullptr && opponent >= 0 && opponent < gNumber_of_opponents ? &gOpponents[opponent] : nullptr;
}

int OwnsCar(int opponent) {
    for (int i = 0; i < gProgress.cars_owned_count && i < kCars_owned_capacity; i++) {
        if (gProgress.cars_owned[i] == opponent) {
            return 1;
        }
    }
    return 0;
}

// A turn is refused while a purchase is shown, another turn is running or a car is being rolled;
// requests are dropped, not queued. DoFrame carries out an accepted one.
int TurnRequest(int degrees) {
    if (gWrecks.buy != 0.0f || gWrecks.remaining != 0 || gWrecks.drag_x >= 0) {
        return 0;
    }
    gWrecks.remaining += degrees;
    StartSound(gInterface_outlet, kSound_interface_move);
    return 1;
}

void SetText(tFrontend_menu* menu, int item, const char* text) { FRONTEND_SetItemText(menu, item, text); }

void MakeScene() {
    gWrecks.root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gWrecks.camera = BrActorAdd(gWrecks.root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* camera = static_cast<br_camera*>(gWrecks.camera->type_data);
    camera->type = BR_CAMERA_PERSPECTIVE;
    camera->field_of_view = 10010;
    camera->hither_z = 1.0f;
    camera->yon_z = 100.0f;
    // The width of the view over its height, 510 / 312, so that the cars are not stretched.
    camera->aspect = 1.6346f;
    camera->width = 640.0f;
    camera->height = 480.0f;
    // The camera stands 3.0 back from the table's centre, facing it; the
    // half turn puts the cars' far sides towards it.
    BrMatrix34Translate(&gWrecks.camera->t.t.mat, 0.0f, 0.0f, 3.0f);
    gWrecks.light = BrActorAdd(gWrecks.root, BrActorAllocate(BR_ACTOR_LIGHT, nullptr));
    br_light* light = static_cast<br_light*>(gWrecks.light->type_data);
    light->type = BR_LIGHT_DIRECT;
    light->colour = 0xFFFFFF;
    BrMatrix34RotateX(&gWrecks.light->t.t.mat, BR_ANGLE_DEG(-40));
    BrLightEnable(gWrecks.light);
    // Without both buffers the view stays null, and then drawing and picking do nothing.
    if (gBack_screen != nullptr && gDepth_buffer != nullptr) {
        gWrecks.view = BrPixelmapAllocateSub(gBack_screen, kView_x, kView_y, kView_w, kView_h);
        gWrecks.depth = BrPixelmapAllocateSub(gDepth_buffer, kView_x, kView_y, kView_w, kView_h);
        gWrecks.view->origin_x = gWrecks.depth->origin_x = kView_origin_x;
        gWrecks.view->origin_y = gWrecks.depth->origin_y = kView_origin_y;
    }
    gWrecks.count = 0;
    int count = GetCarCount(eVehicle_opponent);
    for (int i = 0; i < count && gWrecks.count < kWreck_capacity; i++) {
        tCar_spec* car = GetCarSpec(eVehicle_opponent, i);
        // Cars without an actor are left out, so a wreck's index can differ from the car's number
        // in the race. The car pointer leads back to the right opponent.
        if (car == nullptr || car->car_master_actor == nullptr) {
            continue;
        }
        tWreck& wreck = gWrecks.wrecks[gWrecks.count++];
        wreck.car = car;
        wreck.actor = car->car_master_actor;
        // Kept before the actor is removed below, as this is the only record of where it has to
        // return.
        wreck.parent = wreck.actor->parent;
        BrMatrix34Copy(&wreck.saved, &wreck.actor->t.t.mat);
        BrMatrix34Identity(&wreck.working[0]);
        BrMatrix34Identity(&wreck.working[1]);
        if (wreck.parent != nullptr) {
            BrActorRemove(wreck.actor);
        }
        BrActorAdd(gWrecks.root, wreck.actor);
    }
}

// Does nothing on an empty state, so Wrecks_Create can call it before a scene exists.
void FreeScene() {
    for (int i = 0; i < gWrecks.count; i++) {
        tWreck& wreck = gWrecks.wrecks[i];
        // Back where the race left it, as the race's disposal expects.
        BrActorRemove(wreck.actor);
        BrMatrix34Copy(&wreck.actor->t.t.mat, &wreck.saved);
        wreck.actor->render_style = BR_RSTYLE_DEFAULT;
        if (wreck.parent != nullptr) {
            BrActorAdd(wreck.parent, wreck.actor);
        }
    }
    gWrecks.count = 0;
    if (gWrecks.light != nullptr) {
        BrLightDisable(gWrecks.light);
    }
    if (gWrecks.root != nullptr) {
        // BrActorFree frees the children along with the actor. The race's actors must therefore
        // have left the root by now, while the camera and the light are meant to go with it.
        BrActorFree(gWrecks.root);
    }
    if (gWrecks.view != nullptr) {
        BrPixelmapFree(gWrecks.view);
        BrPixelmapFree(gWrecks.depth);
    }
    gWrecks.root = gWrecks.camera = gWrecks.light = nullptr;
    gWrecks.view = gWrecks.depth = nullptr;
}

// The turntable: up to five wrecks about the front one, each turned to its
// place, tilted and pushed out (the front one less, and further as it is
// bought); the others and the bought ones are not drawn.
void PlaceWrecks() {
    int n = gWrecks.count < kShown_at_most ? gWrecks.count : kShown_at_most;
    int current = CurrentWreck();
    // All are hidden first, so a wreck that has turned out of the shown places, or has been
    // bought, disappears without a check of its own.
    for (int i = 0; i < gWrecks.count; i++) {
        gWrecks.wrecks[i].actor->render_style = BR_RSTYLE_NONE;
    }
    // The degrees past the front wreck's place, 0 to 29 for negative angles as well: -5 gives 25
    // past the step below.
    int offset = ((gWrecks.angle % kWreck_step) + kWreck_step) % kWreck_step;
    for (int k = 0; k < n; k++) {
        int index = ((current - n / 2 + k) % gWrecks.count + gWrecks.count) % gWrecks.count;
        tWreck& wreck = gWrecks.wrecks[index];
        if (gWrecks.bought[index]) {
            continue;
        }
        // With five wrecks at rest the places are -60, -30, 0, 30 and 60 degrees; at an angle of 5
        // each is 5 less. When the angle reaches 30 the next wreck becomes the front one at 0, so
        // nothing jumps.
        float degrees = static_cast<float>(-(kWreck_step * (n / 2)) - offset + kWreck_step * k);
        float distance = index == current ? 1.5f + gWrecks.buy : 3.0f;
        br_matrix34 m;
        BrMatrix34Copy(&m, &wreck.saved);
        // Drops the position the car had in the race and keeps its rotation; the steps below place
        // it about the table's centre.
        m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
        if (index == current) {
            BrMatrix34Post(&m, &wreck.working[1]);
        }
        // The order matters: the car is first turned on its own centre, then pushed out, and only
        // after that do the tilt and the place's angle swing it round the centre of the table.
        BrMatrix34PostRotateY(&m, kHalf_turn);
        BrMatrix34PostTranslate(&m, 0.0f, 0.0f, -distance);
        BrMatrix34PostRotateX(&m, kTilt);
        BrMatrix34PostRotateY(&m, BrDegreeToAngle(degrees));
        BrMatrix34Copy(&wreck.actor->t.t.mat, &m);
        wreck.actor->render_style = BR_RSTYLE_FACES;
    }
}

// The rotation of a rolling ball of radius 50 by the pointer's movement.
void RollWreck(tWreck* wreck, int dx, int dy) {
    float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // The movement is measured from the start of the drag, so each frame begins again from the
    // matrix of that moment. Adding it to the last result would count the earlier movement again.
    BrMatrix34Copy(&wreck->working[1], &wreck->working[0]);
    // A movement of 0 has no direction, and the axis below divides by the length.
    if (length < 1.0f) {
        return;
    }
    br_vector3 axis = {{static_cast<float>(dy) / length, static_cast<float>(dx) / length, 0.0f}};
    br_matrix34 roll;
    // The length over the radius is the angle in radians: 50 pixels of movement roll the car by 1
    // radian, about 57.3 degrees.
    BrMatrix34Rotate(&roll, BrDegreeToAngle(length / kBall_radius * 57.29578f), &axis);
    BrMatrix34Post(&wreck->working[1], &roll);
}

struct tPick {
    int wreck;
};

int PickWreck(br_actor* actor, br_model*, br_material*, const br_vector3*, const br_vector3*, float, float,
              void* user) {
    // The hit actor can be a part below the car's main actor, so the search climbs the parents
    // until it meets a wreck. Hidden wrecks do not count.
    for (br_actor* a = actor; a != nullptr; a = a->parent) {
        for (int i = 0; i < gWrecks.count; i++) {
            if (gWrecks.wrecks[i].actor == a && a->render_style != BR_RSTYLE_NONE) {
                static_cast<tPick*>(user)->wreck = i;
                return 1;
            }
        }
    }
    return 0;
}

int WreckAt(int x, int y) {
    tPick pick = {-1};
    if (gWrecks.view != nullptr) {
        // The point is passed relative to the view's origin: the screen's 320, 175 becomes 0, 0.
        // Where nothing is hit, pick keeps its -1.
        PickWorldAtScreenPoint(gWrecks.root, gWrecks.camera, gWrecks.view, x - kView_x - kView_origin_x,
                               y - kView_y - kView_origin_y, PickWreck, &pick);
    }
    return pick.wreck;
}

// A click on the view: the front car starts a drag, a neighbour turns the
// table towards it (two places only with more than three wrecks).
void ClickView(int x, int y) {
    tPick pick = {WreckAt(x, y)};
    if (pick.wreck < 0) {
        return;
    }
    int current = CurrentWreck();
    if (pick.wreck == current) {
        gWrecks.drag_x = x;
        gWrecks.drag_y = y;
        // The next roll starts from how the car stands now, so an earlier roll is not lost.
        BrMatrix34Copy(&gWrecks.wrecks[current].working[0], &gWrecks.wrecks[current].working[1]);
        return;
    }
    // A neighbour needs a fresh press. A button still held from the frame before would otherwise
    // turn the table again as soon as it came to rest.
    if (gWrecks.mouse_was_down) {
        return;
    }
    int n = gWrecks.count;
    int ahead = (pick.wreck - current + n) % n;
    int behind = (current - pick.wreck + n) % n;
    // With two wrecks the other one is both 1 ahead and 1 behind, and the turn goes forward; with
    // four, the opposite one is 2 either way and also goes forward.
    int turn = ahead == 1 ? kWreck_step : behind == 1 ? -kWreck_step : 0;
    if (n > 3 && turn == 0) {
        turn = ahead == 2 ? 2 * kWreck_step : behind == 2 ? -2 * kWreck_step : 0;
    }
    if (turn != 0) {
        TurnRequest(turn);
    }
}

void ShowOffer(tFrontend_menu* menu) {
    int current = CurrentWreck();
    int moving = gWrecks.angle % kWreck_step != 0 || gWrecks.buy != 0.0f;
    tFrontend_item* items = menu->items;
    // Buying is off until every check below has passed; only the last branch turns it on.
    items[kWrecks_buy].selectable = -1;
    if (moving || gWrecks.count == 0) {
        items[kWrecks_name].visible = 0;
        items[kWrecks_name].selectable = 0;
        items[kWrecks_forward].selectable = items[kWrecks_back].selectable = -1;
        return;
    }
    items[kWrecks_name].selectable = 1;
    items[kWrecks_forward].selectable = items[kWrecks_back].selectable = gWrecks.count > 1 ? 1 : -1;
    if (gWrecks.bought[current]) {
        items[kWrecks_name].visible = 0;
        return;
    }
    const tWreck& wreck = gWrecks.wrecks[current];
    int opponent = OpponentOf(wreck);
    const tOpponent* record = OpponentRecord(opponent);
    char text[kText_capacity];
    std::snprintf(text, sizeof text, "%s @R%s", record != nullptr ? record->car_name : "",
                  record != nullptr ? record->text_lines[3] : "");
    SubstituteChar(text, 'R', '\n');
    SetText(menu, kWrecks_name, text);
    items[kWrecks_name].visible = 1;
    int price = record != nullptr ? record->second_value : 0;
    // The first reason that applies is the one shown, so a car that is both owned and too
    // expensive reads as too expensive.
    if (record == nullptr || !wreck.car->stealworthy) {
        SetText(menu, kWrecks_price, GetGameText(kText_not_for_sale));
    } else if (gCredits < price) {
        std::snprintf(text, sizeof text, "%s - %s", FormatWithThousands(price), GetGameText(kText_not_enough));
        SetText(menu, kWrecks_price, text);
    } else if (OwnsCar(opponent)) {
        SetText(menu, kWrecks_price, GetGameText(kText_owned));
    } else if (gProgress.cars_owned_count >= kCars_owned_capacity) {
        SetText(menu, kWrecks_price, GetGameText(kText_no_room));
    } else {
        SetText(menu, kWrecks_price, FormatWithThousands(price));
        items[kWrecks_buy].selectable = 1;
    }
    // The picture is loaded only when another wreck has come to the front or after the menu was
    // opened, not in every frame.
    if (gWrecks.picture_wanted || gWrecks.picture_wreck != current) {
        FRONTEND_LoadCarSmallPicture(opponent);
        FRONTEND_ShowPictureOnButton(kFrontend_picture_slots, kWrecks_picture);
        gWrecks.picture_wanted = 0;
        gWrecks.picture_wreck = current;
    }
    FRONTEND_SizeMenuItems(menu);
}

}  // namespace

int Wrecks_Create(tFrontend_menu* menu) {
    StartSound(gInterface_outlet, kSound_menu_enter);
    FRONTEND_LoadMenuFileOnce(menu);
    // Any scene left from before must return its actors now, as the memset below would wipe the
    // only pointers to them.
    FreeScene();
    std::memset(&gWrecks, 0, sizeof gWrecks);
    MakeScene();
    gFrontend.selected = 0;
    gWrecks.last_frame = PDGetMilliseconds();
    // The cleared state would read as a drag that began at 0, 0.
    gWrecks.drag_x = gWrecks.drag_y = -1;
    gWrecks.picture_wanted = 1;
    FRONTEND_SizeMenuItems(menu);
    return 0;
}

int Wrecks_Destroy(tFrontend_menu*) {
    FreeScene();
    StartSound(gInterface_outlet, kSound_menu_back);
    return 0;
}

// The hook returns 0 whether or not the turn was accepted.
int Wrecks_TurnForward(tFrontend_menu*) { return TurnRequest(kWreck_step), 0; }

int Wrecks_TurnBack(tFrontend_menu*) { return TurnRequest(-kWreck_step), 0; }

int Wrecks_Buy(tFrontend_menu*) {
    int current = CurrentWreck();
    if (gWrecks.buy != 0.0f || gWrecks.count == 0 || gWrecks.bought[current]) {
        return 0;
    }
    int opponent = OpponentOf(gWrecks.wrecks[current]);
    const tOpponent* record = OpponentRecord(opponent);
    // The offer's own checks again: a car owned already, a full list or too
    // few credits buy nothing.
    if (record == nullptr || !gWrecks.wrecks[current].car->stealworthy || OwnsCar(opponent) ||
        gProgress.cars_owned_count >= kCars_owned_capacity || gCredits < record->second_value) {
        return 0;
    }
    // The car and its price change hands at once; what follows in DoFrame is only the car moving
    // away. Leaving the menu during it loses nothing.
    gProgress.cars_owned[gProgress.cars_owned_count++] = opponent;
    gProgress.chosen_car = opponent;
    gCredits -= record->second_value;
    gWrecks.buy = kBuy_start;
    StartSound(gInterface_outlet, kSound_buy);
    return 0;
}

// The purchase and the turn advance first, then the offer and the mouse work from the new angle,
// and the wrecks are placed last, so the picture matches the texts of the same frame.
int Wrecks_DoFrame(tFrontend_menu* menu) {
    FRONTEND_ReadMenuInput(menu);
    gWrecks.mouse_was_down = gWrecks.mouse_down;
    int buttons = GetMouseButtons();
    gWrecks.mouse_down = buttons != 0;
    if (gFrontend_mouse_in_use && gFrontend.selected == kFrontend_no_selection) {
        gFrontend.selected = 0;
    }
    // Item 0 stands for nothing chosen yet, as after Wrecks_Create; the selection then goes to the
    // way out.
    if (gFrontend.selected == 0) {
        gFrontend.selected = kWrecks_done;
    }
    uint32_t now = PDGetMilliseconds();
    if (gWrecks.buy != 0.0f) {
        // The purchase runs on elapsed time, while a turn moves by a fixed step each frame.
        gWrecks.buy += kBuy_rate * static_cast<float>(now - gWrecks.last_frame);
        if (gWrecks.buy > kBuy_end) {
            gWrecks.buy = 0.0f;
            gWrecks.bought[CurrentWreck()] = 1;
        }
    }
    gWrecks.last_frame = now;
    if (gWrecks.remaining > 0) {
        gWrecks.angle += kTurn_step;
        gWrecks.remaining -= kTurn_step;
    } else if (gWrecks.remaining < 0) {
        gWrecks.angle -= kTurn_step;
        gWrecks.remaining += kTurn_step;
    }
    SetText(menu, kWrecks_credits, FormatWithThousands(gCredits));
    ShowOffer(menu);
    int x = 0;
    int y = 0;
    GetMousePosition(&x, &y);
    int in_view = x >= kView_x && x < kView_x + kView_w && y >= kView_y && y < kView_y + kView_h;
    // Clicks and rolling wait until the table stands still. A drag goes on when the pointer leaves
    // the view, but it can only begin inside it.
    if (gWrecks.mouse_down && gWrecks.remaining == 0 && gWrecks.count > 0) {
        if (gWrecks.drag_x >= 0) {
            RollWreck(&gWrecks.wrecks[CurrentWreck()], x - gWrecks.drag_x, y - gWrecks.drag_y);
        } else if (in_view) {
            ClickView(x, y);
        }
    } else if (!gWrecks.mouse_down) {
        gWrecks.drag_x = gWrecks.drag_y = -1;
    }
    PlaceWrecks();
    // The keyboard: up and down through the items, left and right turn the
    // table as its arrows do.
    FRONTEND_StandardMove(menu);
    int side = FRONTEND_LeftOrRight();
    // The keys obey the arrows' own state, so they do nothing while the arrows are disabled, as
    // with a single wreck.
    if (side != 0 && FRONTEND_ItemEligible(menu, side < 0 ? kWrecks_back : kWrecks_forward)) {
        TurnRequest(side * kWreck_step);
    }
    int chosen = gFrontend.selected;
    if (FRONTEND_ChoosePressedFrom(buttons) && chosen >= 0 && chosen < menu->item_count) {
        return FRONTEND_ChooseAndEnter(menu, chosen) ? int{kMenu_leave} : gFrontend.exit_code != 0;
    }
    ServiceGameInMenus();
    return gFrontend.exit_code != 0;
}

void FRONTEND_DrawWrecksView() {
    if (gWrecks.root == nullptr || gWrecks.view == nullptr) {
        return;
    }
    // The depth buffer is set to its farthest value before each render, or the last frame's cars
    // would hide parts of this one. The picture is not cleared, so the cars appear over what is
    // already in the back screen.
    BrPixelmapFill(gWrecks.depth, 0xFFFF);
    BrSceneRender(gWrecks.root, gWrecks.camera, gWrecks.view, gWrecks.depth);
}

int FRONTEND_WrecksWreckAt(int x, int y) { return WreckAt(x, y); }

int FRONTEND_WrecksTestState(int* angle, int* remaining, float* buy, int* wrecks) {
    *angle = gWrecks.angle;
    *remaining = gWrecks.remaining;
    *buy = gWrecks.buy;
    *wrecks = gWrecks.count;
    return CurrentWreck();
}
