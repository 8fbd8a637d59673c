// The path follower: drives an opponent's car along its section numbers
// with the car's own controls, plans arcs through the corners, looks ahead
// for the speeds it must be down to, backs out when stuck, and slides a
// hidden car along its route.
#include <cmath>

#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "kit/kit.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/win32_main.h"
#include "world/world.h"

using namespace opponents;

namespace {

constexpr int kMax_corners = 4;
constexpr int kMax_constraints = 10;
constexpr float kTiny = 1.1920929e-7f;
constexpr float kCheat_speed = 6.0f;  // world units a second along the route
constexpr float kOff_path_speed = 6.0f;
constexpr float kMax_target_speed = 80.0f;

struct tStraight {
    br_vector3 a, b;
    float width;
    int next;  // the section number after it, -1 none
};

struct tCorner {
    float centre[2];
    float radius;
    float tangent;
    int side;  // 1 turning left
    int section;
    br_vector3 vertex;
    int speed;
};

struct tConstraint {
    int corner;  // -1 for the end of section
    int section;
};

float Flat(const br_vector3& a, const br_vector3& b) {
    float dx = a.v[0] - b.v[0], dz = a.v[2] - b.v[2];
    return std::sqrt(dx * dx + dz * dz);
}

float FlatLength(float x, float z) { return std::sqrt(x * x + z * z); }

// Distance of p from the line through a and b, horizontally.
float DistanceFromLine(const br_vector3& p, const br_vector3& a, const br_vector3& b) {
    float lx = b.v[0] - a.v[0], lz = b.v[2] - a.v[2];
    float len = FlatLength(lx, lz);
    if (len <= kTiny) {
        return Flat(p, a);
    }
    return std::fabs(Cross2(lx, lz, p.v[0] - a.v[0], p.v[2] - a.v[2])) / len;
}

// The nearest point of a..b to p, horizontally, height along the segment.
br_vector3 ClampedProjection(const br_vector3& p, const br_vector3& a, const br_vector3& b) {
    br_vector3 ab = Sub(b, a);
    float l2 = ab.v[0] * ab.v[0] + ab.v[2] * ab.v[2];
    if (l2 <= 0.0f) {
        return a;
    }
    float t = ((p.v[0] - a.v[0]) * ab.v[0] + (p.v[2] - a.v[2]) * ab.v[2]) / l2;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return Add(a, Scale(ab, t));
}

bool SectionEnds(tOpponent_spec* spec, int number, br_vector3* a, br_vector3* b) {
    const br_vector3* start = GetOpponentsSectionStartNodePoint(spec, number);
    const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, number);
    if (start == nullptr || end == nullptr) {
        return false;
    }
    *a = *start;
    *b = *end;
    return true;
}

// Merges the nearly straight run of sections from n into one straight.
bool MergeStraightSections(tOpponent_spec* spec, int n, tStraight* straight) {
    if (!SectionEnds(spec, n, &straight->a, &straight->b)) {
        return false;
    }
    straight->width = GetOpponentsSectionWidth(spec, n);
    int next = GetNextSectionNumber(spec, n);
    while (next != -1) {
        const br_vector3* e = GetOpponentsSectionFinishNodePoint(spec, next);
        if (e == nullptr) {
            break;
        }
        float ex = e->v[0] - straight->a.v[0], ez = e->v[2] - straight->a.v[2];
        float bx = straight->b.v[0] - straight->a.v[0], bz = straight->b.v[2] - straight->a.v[2];
        if (ex * bx + ez * bz < 0.0f || DistanceFromLine(straight->b, straight->a, *e) >= 0.1f) {
            break;
        }
        straight->b = *e;
        float w = GetOpponentsSectionWidth(spec, next);
        straight->width = w < straight->width ? w : straight->width;
        next = GetNextSectionNumber(spec, next);
    }
    straight->next = next;
    return true;
}

int PlanCorners(tOpponent_spec* spec, const tStraight& first, tCorner corners[kMax_corners]) {
    int count = 0;
    tStraight previous = first;
    while (count < kMax_corners && previous.next != -1) {
        tStraight out;
        int section = previous.next;
        if (!MergeStraightSections(spec, section, &out)) {
            break;
        }
        tCorner* c = &corners[count];
        const br_vector3& s = out.a;
        float ux = previous.a.v[0] - s.v[0], uz = previous.a.v[2] - s.v[2];
        float vx = out.b.v[0] - s.v[0], vz = out.b.v[2] - s.v[2];
        float lu = FlatLength(ux, uz), lv = FlatLength(vx, vz);
        float w = out.width, w_before = previous.width;
        float sine = lu > 0.0f && lv > 0.0f ? Cross2(ux, uz, vx, vz) / (lu * lv) : 0.0f;
        c->section = section;
        c->vertex = s;
        if (lu == 0.0f || lv == 0.0f || std::fabs(sine) < 0.001f) {
            c->centre[0] = s.v[0];
            c->centre[1] = s.v[2];
            c->radius = w < w_before ? w : w_before;
            c->tangent = 0.7f * c->radius;
            c->side = RandomIntInRange(0, 1);
        } else {
            float cosine = (ux * vx + uz * vz) / (lu * lv);
            c->side = sine > 0.0f ? 1 : 0;
            float t = std::fabs(sine) / (cosine + 1.0f);
            float q = (cosine * w + w_before) / std::fabs(sine);
            float root = (t * t * w + 2.0f * q * t - w) * w;
            float length = t * w + std::sqrt(root > 0.0f ? root : 0.0f) + q;
            length = length > lu / 3.0f ? lu / 3.0f : length;
            length = length > lv / 3.0f ? lv / 3.0f : length;
            c->tangent = length;
            c->radius = t * length;
            // The centre lies inside the turn: on the side of v toward u.
            float nx = -vz / lv, nz = vx / lv;
            if (nx * ux + nz * uz < 0.0f) {
                nx = -nx;
                nz = -nz;
            }
            c->centre[0] = s.v[0] + vx / lv * length + nx * c->radius;
            c->centre[1] = s.v[2] + vz / lv * length + nz * c->radius;
        }
        count++;
        previous = out;
    }
    return count;
}

int BuildSpeedConstraints(tOpponent_spec* spec, int from, tCorner corners[], int corner_count,
                          tConstraint list[kMax_constraints]) {
    int count = 0;
    int n = from;
    for (int j = 0; j < corner_count && count < kMax_constraints; j++) {
        tCorner* c = &corners[j];
        int there = n;
        while (n != -1 && n != c->section && count < kMax_constraints) {
            const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, n);
            if (end == nullptr || Distance(*end, c->vertex) < c->tangent) {
                break;
            }
            list[count++] = tConstraint{-1, n};
            n = GetNextSectionNumber(spec, n);
            there = n;
        }
        if (count >= kMax_constraints) {
            break;
        }
        // The speed a 14.7 m/s2 sideways pull holds on the arc, no faster
        // than the sections through the corner allow.
        float r = c->radius > 0.0f ? c->radius : 0.0f;
        int speed = static_cast<int>(std::sqrt(r * kMetres_per_unit * 7.5f * 1.96f));
        for (int m = there; m != -1 && m != c->section; m = GetNextSectionNumber(spec, m)) {
            int diz = GetOpponentsSectionDizSpeed(spec, m);
            speed = diz < speed ? diz : speed;
        }
        for (int m = c->section; m != -1; m = GetNextSectionNumber(spec, m)) {
            int diz = GetOpponentsSectionDizSpeed(spec, m);
            speed = diz < speed ? diz : speed;
            const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, m);
            if (end == nullptr || Distance(*end, c->vertex) >= c->tangent) {
                break;
            }
        }
        c->speed = speed;
        list[count++] = tConstraint{j, c->section};
        n = c->section;
    }
    return count;
}

void LookAheadSpeed(tOpponent_spec* spec, const tConstraint list[], int count, const tCorner corners[], float vh,
                    const br_vector3& car) {
    float frame = static_cast<float>(gAI_frame_period);
    float stopping = (vh * vh * 0.0625f + vh * frame * 0.001f) / kMetres_per_unit;
    float summed = 0.0f, carried = 0.0f;
    br_vector3 at = car;
    for (int i = 0; i < count; i++) {
        float limit;
        if (list[i].corner < 0) {
            const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, list[i].section);
            if (end == nullptr) {
                return;
            }
            summed += Distance(at, *end) - carried;
            carried = 0.0f;
            at = *end;
            limit = static_cast<float>(GetOpponentsSectionDizSpeed(spec, list[i].section));
        } else {
            const tCorner& c = corners[list[i].corner];
            summed += Distance(at, c.vertex) - carried - c.tangent;
            carried = c.tangent;
            at = c.vertex;
            limit = static_cast<float>(c.speed);
        }
        if (summed >= stopping) {
            return;
        }
        if ((vh * vh - limit * limit) * 0.0625f + vh * frame * 0.001f > summed * kMetres_per_unit &&
            limit < spec->follow.target_speed) {
            spec->follow.target_speed = limit;
        }
    }
}

void SteerTowards(tCar_spec* car, float steer) {
    float step = static_cast<float>(gAI_frame_period) * 0.0005f;
    float d = steer - car->curvature;
    car->curvature += d > step ? step : d < -step ? -step : d;
}

void SetForces(tCar_spec* car, float acceleration, float brake) {
    SetAccelerationForce(car, acceleration);
    SetBrakeForce(car, brake);
}

// The controller's limit: 12 m/s2 times the activity, less for a damaged
// engine or gearbox; nothing at all once either is gone.
float ControllerLimit(const tCar_spec* car, float activity) {
    float f = activity > 1.0f ? activity : 1.0f;
    int d0 = car->zorevu_units[eUnit_engine].zorevu_level;
    int d1 = car->zorevu_units[eUnit_transmission].zorevu_level;
    if (d0 >= 98) {
        f -= 0.6f;
    } else if (d0 >= 51) {
        f -= static_cast<float>(d0 - 50) * 0.0125f;
    }
    if (d1 >= 98) {
        f -= 0.3f;
    } else if (d1 >= 51) {
        f -= static_cast<float>(d1 - 50) * 0.00625f;
    }
    if (d0 >= 99 || d1 >= 99) {
        f = 0.0f;
    }
    return 12.0f * f;
}

void ControlSpeed(tOpponent_spec* spec, float v) {
    tCar_spec* car = spec->car_spec;
    tFollow_block* follow = &spec->follow;
    float activity = gOpponent_activity_factor;
    float limit = ControllerLimit(car, activity);
    float error = follow->target_speed * activity - v;
    float u = error + follow->speed_integral;
    // A frame of no length has no rate of change.
    if (gAI_frame_period != 0) {
        u += (error - follow->last_speed_error) * 1000.0f / static_cast<float>(gAI_frame_period) * 0.1f;
    }
    u = u > limit ? limit : u < -limit ? -limit : u;
    follow->speed_integral = u;
    follow->last_speed_error = error;
    float mass = CarMass(car);
    if (u * mass > 0.0f) {
        SetForces(car, u * mass, 0.0f);
    } else {
        SetForces(car, 0.0f, -u * mass);
    }
}

void MoveCarToward(tCar_spec* car, const br_vector3& target, float step) {
    br_vector3 place = CarPlace(car);
    br_vector3 d = Sub(target, place);
    float length = Length(d);
    if (length <= step || length <= 0.0f) {
        PutCarAt(car, target);
        return;
    }
    PutCarAt(car, Add(place, Scale(d, step / length)));
}

int FollowCheatyPath(tOpponent_spec* spec) {
    tCar_spec* car = spec->car_spec;
    tFollow_block* follow = &spec->follow;
    bool cheating = (spec->flags & kOpponent_cheating) != 0;
    float step = gAI_frame_seconds * kCheat_speed;
    if (cheating && !(follow->follow_flags & kFollow_cheaty)) {
        DebugPrintf("%s: Dematerialising", car->driver_name);
        follow->follow_flags |= kFollow_cheaty;
        br_vector3 a, b;
        follow->cheat_target =
            SectionEnds(spec, follow->current_section, &a, &b) ? ClampedProjection(CarPlace(car), a, b) : CarPlace(car);
        DematerialiseOpponent(spec);
        if (Distance(CarPlace(car), follow->cheat_target) < step) {
            PutCarAt(car, follow->cheat_target);
            follow->cheat_approaching = 0;
        } else {
            follow->cheat_approaching = 1;
            MoveCarToward(car, follow->cheat_target, step);
        }
        return 0;
    }
    if (!cheating) {
        DebugPrintf("%s: Rematerialising from FollowCheatyPath()...", car->driver_name);
        follow->follow_flags &= ~kFollow_cheaty;
        if (follow->current_section < 0) {
            PDShowFatalErrorAndExit("No useful section number in ProcessCheatyPath()");
        }
        int diz = GetOpponentsSectionDizSpeed(spec, follow->current_section);
        int min = GetOpponentsSectionMinSpeed(spec, follow->current_section);
        float speed;
        if (diz < 255) {
            speed = static_cast<float>(diz) / kMetres_per_unit;
        } else if (min < 1) {
            const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, follow->current_section);
            float d = end != nullptr ? 2.0f * Distance(CarPlace(car), *end) : 1.0f;
            speed = d < 1.0f ? 1.0f : d > 7.0f ? 7.0f : d;
        } else {
            speed = static_cast<float>(min) / kMetres_per_unit;
        }
        RematerialiseOpponentOnSection(spec, follow->current_section, speed);
        SetForces(car, 0.0f, 0.0f);
        return 0;
    }
    if (car->body != nullptr) {
        car->body->velocity = V3(0.0f, kCheat_speed * kMetres_per_unit, 0.0f);
    }
    if (follow->cheat_approaching) {
        br_vector3 from = CarPlace(car);
        MoveCarToward(car, follow->cheat_target, step);
        br_vector3 moved = Sub(CarPlace(car), from);
        if (Distance(CarPlace(car), follow->cheat_target) <= 0.0f) {
            follow->cheat_approaching = 0;
            br_vector3 a, b;
            if (SectionEnds(spec, follow->current_section, &a, &b)) {
                TurnCarToLook(car, Sub(b, a));
            }
        } else {
            TurnCarToLook(car, moved);
        }
        return 0;
    }
    while (step > 0.0f) {
        const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, follow->current_section);
        if (end == nullptr) {
            return 1;
        }
        float d = Distance(CarPlace(car), *end);
        if (d > step) {
            MoveCarToward(car, *end, step);
            break;
        }
        PutCarAt(car, *end);
        step -= d;
        DebugPrintf("%s: ProcessFollowPath() - current section %d(#%d) (cheating)", car->driver_name,
                    follow->current_section, GetRealSection(spec, follow->current_section));
        follow->current_section = static_cast<int16_t>(GetNextSectionNumber(spec, follow->current_section));
        if (follow->current_section == -1) {
            SetForces(car, 0.0f, 0.0f);
            DebugPrintf("%s: ProcessFollowPath() - reached end of path while cheating", car->driver_name);
            return 1;
        }
        DebugPrintf("%s: ProcessFollowPath() - next section %d(#%d) (cheating)", car->driver_name,
                    follow->current_section, GetRealSection(spec, follow->current_section));
    }
    const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, follow->current_section);
    if (end != nullptr) {
        TurnCarToLook(car, Sub(*end, CarPlace(car)));
    }
    return 0;
}

// Returns -1 to go on following, else the follower's result this frame.
int Struggle(tOpponent_spec* spec, float v, int pursuit, int line_of_sight, int close) {
    tCar_spec* car = spec->car_spec;
    tFollow_block* follow = &spec->follow;
    uint32_t now = gAI_time;
    int n = static_cast<int>(follow->follow_flags & 0xff);
    float mass = CarMass(car);
    if (follow->struggle_start == 0) {
        float threshold = line_of_sight ? 0.0666667f : 0.2f;
        if (close || v > threshold || follow->follow_start + 2000 >= now ||
            !(pursuit || (follow->follow_flags & kFollow_moved))) {
            return -1;
        }
        DebugPrintf("%s: 'Stopped,' section #%d, speed = %.2f m/s, about to start a-strugglin'", car->driver_name,
                    GetRealSection(spec, follow->current_section), static_cast<double>(v));
        follow->struggle_start = now;
        if (!line_of_sight && follow->struggle_section == follow->current_section) {
            if (n > 2) {
                SetForces(car, 0.0f, 0.0f);
                DebugPrintf("%s: Giving up trying to follow path 'cos we've struggled too much", car->driver_name);
                return 2;
            }
            n++;
        } else {
            follow->struggle_section = follow->current_section;
            n = 0;
        }
        follow->follow_flags = (follow->follow_flags & ~0xffu) | static_cast<uint32_t>(n);
    }
    float extra = static_cast<float>(750 * n - 750);
    float elapsed = static_cast<float>(now - follow->struggle_start);
    if (elapsed <= 2000.0f + extra + 15.0f * mass) {
        SetForces(car, -6.0f * mass, 0.0f);
        SteerTowards(car, 0.0f);
        return 0;
    }
    if (elapsed <= 2750.0f + extra + 30.0f * mass) {
        SetForces(car, 0.0f, 15.0f * mass);
        SteerTowards(car, 0.0f);
        return 0;
    }
    DebugPrintf("%s: done struggling. speed = %.2f m/s", car->driver_name, static_cast<double>(v));
    follow->follow_flags &= ~kFollow_on_section;
    follow->corner_check_start = now;
    follow->struggle_start = 0;
    follow->follow_start = now;
    SetForces(car, 0.0f, 0.0f);
    return -1;
}

}  // namespace

namespace opponents {

int ProcessFollowPath(tOpponent_spec* spec, int phase, int pursuit, int line_of_sight, int close) {
    tCar_spec* car = spec->car_spec;
    tFollow_block* follow = &spec->follow;
    uint32_t now = gAI_time;
    if (phase == ePOC_start) {
        follow->current_section = static_cast<int16_t>(GetFirstSectionNumber(spec));
        DebugPrintf("%s: ProcessFollowPath() - new task started, first real section #%d", car->driver_name,
                    GetRealSection(spec, follow->current_section));
        follow->struggle_start = 0;
        follow->follow_start = follow->corner_check_start = now;
        follow->speed_integral = follow->last_speed_error = 0.0f;
        follow->struggle_section = -1;
        follow->follow_flags &= ~(kFollow_moved | kFollow_cheaty | kFollow_on_arc);
        follow->follow_flags |= kFollow_on_section;
        if (!(spec->flags & (kOpponent_materialised | kOpponent_cheating))) {
            DebugPrintf("%s: Rematerialising from ePOC_start in ProcessFollowPath()...", car->driver_name);
            RematerialiseOpponentHere(spec, CarSpeedMetres(car) / kMetres_per_unit);
        }
        return 0;
    }
    if (phase != ePOC_run) {
        BrFatal("Oppoproc", 1266, "ProcessFollowPath(): invalid phase %d", phase);
        return 2;
    }
    bool cheating = (spec->flags & kOpponent_cheating) != 0;
    if (cheating != ((follow->follow_flags & kFollow_cheaty) != 0) || (follow->follow_flags & kFollow_cheaty)) {
        return FollowCheatyPath(spec);
    }
    br_vector3 place = CarPlace(car);
    if (!line_of_sight && !(follow->follow_flags & kFollow_on_section)) {
        if (now > follow->corner_check_start + 1000 && now < follow->corner_check_start + 10000) {
            br_vector3 a, b;
            if (SectionEnds(spec, follow->current_section, &a, &b) &&
                DistanceFromLine(place, a, b) <= GetOpponentsSectionWidth(spec, follow->current_section)) {
                follow->follow_flags |= kFollow_on_section;
            }
        }
        if (now > follow->corner_check_start + 10000 && !(follow->follow_flags & kFollow_on_section)) {
            DebugPrintf("%s: ProcessFollowPath() giving up due to not making the corner", car->driver_name);
            return 2;
        }
    }
    car->controls |= kControl_accelerate;
    float v = CarSpeedMetres(car);
    if (v > 0.2f) {
        follow->follow_flags |= kFollow_moved;
        spec->flags |= kOpponent_moved;
    }
    int struggled = Struggle(spec, v, pursuit, line_of_sight, close);
    if (struggled >= 0) {
        return struggled;
    }

    tStraight straight;
    if (!MergeStraightSections(spec, follow->current_section, &straight)) {
        return 2;
    }
    br_vector3 velocity = car->body != nullptr ? car->body->velocity : V3(0.0f, 0.0f, 0.0f);
    float vx = velocity.v[0] * kMetres_per_unit, vz = velocity.v[2] * kMetres_per_unit;
    float vh = FlatLength(vx, vz);
    tCorner corners[kMax_corners];
    tConstraint list[kMax_constraints];
    bool on_arc = false;
    if (!(follow->follow_flags & kFollow_on_arc)) {
        int corner_count = PlanCorners(spec, straight, corners);
        float lx = straight.b.v[0] - straight.a.v[0], lz = straight.b.v[2] - straight.a.v[2];
        float len = FlatLength(lx, lz);
        float p =
            len > kTiny ? ((place.v[0] - straight.a.v[0]) * lx + (place.v[2] - straight.a.v[2]) * lz) / len : 0.0f;
        int inside = follow->current_section;
        float passed = 0.0f;
        for (;;) {
            br_vector3 a, b;
            if (!SectionEnds(spec, inside, &a, &b)) {
                break;
            }
            passed += Flat(a, b);
            int next = GetNextSectionNumber(spec, inside);
            if (passed >= p || next == -1 || next == straight.next) {
                break;
            }
            inside = next;
        }
        int count = BuildSpeedConstraints(spec, inside, corners, corner_count, list);
        float to_b = Distance(place, straight.b);
        if (corner_count > 0 &&
            static_cast<float>(gAI_frame_period) * vh * 0.0005f > (to_b - corners[0].tangent) * kMetres_per_unit) {
            follow->follow_flags |= kFollow_on_arc;
            follow->follow_flags =
                corners[0].side ? follow->follow_flags | kFollow_arc_side : follow->follow_flags & ~kFollow_arc_side;
            follow->arc_centre[0] = corners[0].centre[0];
            follow->arc_centre[1] = corners[0].centre[1];
            follow->arc_radius = corners[0].radius;
            follow->arc_tangent_length = corners[0].tangent;
            follow->arc_exit_section = static_cast<int16_t>(corners[0].section);
            follow->arc_width = GetOpponentsSectionWidth(spec, corners[0].section);
            on_arc = true;
        } else {
            follow->target_speed = kMax_target_speed;
            LookAheadSpeed(spec, list, count, corners, vh, place);
        }
    } else if (Distance(place, straight.b) > follow->arc_tangent_length) {
        follow->follow_flags &= ~kFollow_on_arc;
        follow->current_section = follow->arc_exit_section;
        if (follow->current_section >= kRoute_section_base &&
            !MergeStraightSections(spec, follow->current_section, &straight)) {
            return 2;
        }
    } else {
        on_arc = true;
        int corner_count = PlanCorners(spec, straight, corners);
        int count = BuildSpeedConstraints(spec, follow->current_section, corners, corner_count, list);
        follow->target_speed = corner_count > 0 && corners[0].speed <= kMax_target_speed
                                   ? static_cast<float>(corners[0].speed)
                                   : kMax_target_speed;
        LookAheadSpeed(spec, list, count, corners, vh, place);
    }

    // The errors: offset from the lane (a fraction of its width), heading
    // and the arc's own curvature.
    float e, h, g;
    if (on_arc) {
        float ox = place.v[0] - follow->arc_centre[0], oz = place.v[2] - follow->arc_centre[1];
        float r = follow->arc_radius > kTiny ? follow->arc_radius : kTiny;
        float w = follow->arc_width > kTiny ? follow->arc_width : kTiny;
        e = (FlatLength(ox, oz) - r) / w;
        h = vh > kTiny ? (vx * ox + vz * oz) / (r * vh) : 0.0f;
        g = 1.0f / (r * kMetres_per_unit);
        if (follow->follow_flags & kFollow_arc_side) {
            h = -h;
        } else {
            g = -g;
            e = -e;
        }
    } else {
        float lx = straight.b.v[0] - straight.a.v[0], lz = straight.b.v[2] - straight.a.v[2];
        float len = FlatLength(lx, lz);
        float dx = place.v[0] - straight.a.v[0], dz = place.v[2] - straight.a.v[2];
        float p = len > kTiny ? (lx * dx + lz * dz) / len : 0.0f;
        float w = straight.width > kTiny ? straight.width : kTiny;
        if (p <= 0.0f) {
            e = p;
        } else if (p > len) {
            e = p - len;
        } else {
            e = Cross2(lx, lz, dx, dz) / (w * len);
        }
        h = len > kTiny && vh > kTiny ? Cross2(vx, vz, lx, lz) / (vh * len) : 0.0f;
        g = 0.0f;
    }
    float max_steer = car->mechanics.diz_curvature;
    float k = vh >= 12.5f ? max_steer * 12.5f / vh : max_steer;
    float steer;
    if (std::fabs(e) <= 1.0f) {
        follow->off_path_since = 0;
        if (follow->target_speed > kOff_path_speed) {
            follow->target_speed += (kOff_path_speed - follow->target_speed) * std::fabs(h);
        }
        steer = k * (0.1f * e - h) + g;
        steer = steer > max_steer ? max_steer : steer < -max_steer ? -max_steer : steer;
    } else {
        follow->target_speed = kOff_path_speed;
        steer = 0.0f;
        if (vh < 12.0f) {
            br_vector3 nearest = ClampedProjection(place, straight.a, straight.b);
            float qx = place.v[0] - nearest.v[0], qz = place.v[2] - nearest.v[2];
            float lq = FlatLength(qx, qz);
            if (vh > 0.0f && lq > 0.0f) {
                steer = -k * Cross2(qx, qz, vx, vz) / (vh * lq);
            }
            if (qx * vx + qz * vz > 0.0f) {
                if (follow->off_path_since == 0) {
                    follow->off_path_since = now;
                    follow->off_path_flip = 0;
                }
                if (now > follow->off_path_since + 5000) {
                    follow->off_path_since = now;
                    follow->off_path_flip ^= 1;
                }
                if (follow->off_path_flip) {
                    steer = -steer;
                }
            }
        }
    }
    ControlSpeed(spec, v);
    SteerTowards(car, steer);
    return 0;
}

}  // namespace opponents
