// Two crush worlds in one process: the host's demo car and a client's copy
// of it, far apart. Every contents either builds goes to the receivers of
// the worlds it is meant for, each with its own network role and car list,
// and both step on one physics clock.
#ifndef CARS_CRUSH_CRUSH_NET_TEST_SUPPORT_H
#define CARS_CRUSH_CRUSH_NET_TEST_SUPPORT_H

#include <cstring>
#include <vector>

#include "cars/crush/crush_test_support.h"
#include "network/network.h"

// One contents as it was sent.
struct tSent_contents {
    std::vector<uint8_t> bytes;
    int route;
    int player_id;
};

class CrushNetTest : public DemoCrushPhysicsTest {
  protected:
    static constexpr int kOwner_id = 11;   // the player whose car it is
    static constexpr int kClient_id = 22;  // the client's own player

    void SetUp() override {
        DemoCrushPhysicsTest::SetUp();
        gFlap_start_percent = 30.0f;
        gFlap_swing_factor = 0.2f;
        gFlap_gravity = -9.8f;
        gBreak_off_factor = 3.0f;
        gDetach_delay = 0.0f;  // no part breaks off by chance
        gPhysics_clock = 5000;
        gNet_mode = eNet_mode_host;
        harness_ = this;
        gCrush_net = {Capture, CarOf, OwnerOf, PackPlace, PlaceSize, UnpackPlace};
        host_ = LoadDemo("ZIPPER.TXT", eDriver_net_human);
        client_ = LoadDemo("ZIPPER.TXT", eDriver_net_human);
        Place(host_, 0.0f);
        Place(client_, 50.0f);
        client_->physics_on = 0;
        gNum_active_cars = 0;
        In(true);
        ResetCrushForRace();
    }
    void TearDown() override {
        gNet_mode = 0;
        gNum_active_cars = 0;
        for (auto& car : cars_) {
            RejoinSplitCar(car.get());
            ReattachAllBits(car.get());
            gActive_car_list[gNum_active_cars++] = car.get();
        }
        UseNetworkForCrush();
        harness_ = nullptr;
        DemoCrushPhysicsTest::TearDown();
    }
    static void Place(tCar_spec* car, float x) {
        BrMatrix34Translate(&car->body->matrix, x, 0.0f, 0.0f);
        car->car_master_actor->t.type = BR_TRANSFORM_MATRIX34;
        car->car_master_actor->t.t.mat = car->body->matrix;
    }
    // Enters a world: its network role and its one car.
    void In(bool host) {
        in_host_ = host;
        gNet_mode = host ? eNet_mode_host : eNet_mode_client;
        gActive_car_list[0] = host ? host_ : client_;
        gNum_active_cars = 1;
    }
    // Hands every contents sent so far to the receivers it is meant for.
    void Deliver() {
        std::vector<tSent_contents> sent;
        sent.swap(sent_);
        bool was_host = in_host_;
        for (const tSent_contents& s : sent) {
            bool to_host = s.route == eCrush_send_everybody_and_self || s.route == eCrush_send_host;
            bool to_client =
                s.route == eCrush_send_broadcast || s.route == eCrush_send_everybody_and_self ||
                ((s.route == eCrush_send_player || s.route == eCrush_send_player_batch) && s.player_id == kClient_id);
            if (to_host) {
                In(true);
                Receive(s.bytes);
            }
            if (to_client) {
                In(false);
                Receive(s.bytes);
            }
        }
        In(was_host);
    }
    // A contents to the receiver of its type.
    static void Receive(const std::vector<uint8_t>& c) {
        if (c.size() < 2) return;
        switch (c[1]) {
        case kCrush_msg_car_impact: ReceiveCarImpact(c.data(), c.size()); break;
        case kCrush_msg_bit_hangs: ReceiveBitHang(c.data(), c.size()); break;
        case kCrush_msg_bit_breaks: ReceiveBitBreak(c.data(), c.size()); break;
        case kCrush_msg_bit_reattached: ReceiveBitReattach(c.data(), c.size()); break;
        case kCrush_msg_reattach_all: ReceiveReattachAll(c.data(), c.size()); break;
        case kCrush_msg_toggle_hinged: ReceiveToggleHingedBits(c.data(), c.size()); break;
        case kCrush_msg_bit_detaches: ReceiveBitDetach(c.data(), c.size()); break;
        case kCrush_msg_detached_bit: ReceiveDetachedBit(c.data(), c.size()); break;
        case kCrush_msg_bit_matrix: ReceiveDetachedBitMatrix(c.data(), c.size()); break;
        case kCrush_msg_split_half: ReceiveSplitHalf(c.data(), c.size()); break;
        default: break;
        }
    }
    // One frame of both worlds: the clock moves on, the host's crush step
    // and its messages, then the client's.
    void Frame(uint32_t ms = 40) {
        gPhysics_clock += ms;
        In(true);
        UpdateCrush();
        Deliver();
        In(false);
        UpdateCrush();
        Deliver();
        In(true);
    }
    // The part of the car of that name (after its four-letter prefix),
    // wherever it is.
    br_actor* Part(tCar_spec* car, const char* name) {
        br_actor* found = nullptr;
        auto look = [&](br_actor* a) {
            if (a->identifier != nullptr && std::strlen(a->identifier) > 4 && std::strcmp(a->identifier + 4, name) == 0)
                found = a;
        };
        crush::ForEachActor(car->car_model_actor, look);
        tCrush_data* data = car->crush_data;
        for (int i = 0; i < data->hanging_bit_count; i++) look(data->hanging_bits[i].actor);
        for (int i = 0; i < data->loose_bit_count; i++) look(data->loose_bits[i].actor);
        return found;
    }
    int State(tCar_spec* car, const char* name) { return crush::EntryOf(Part(car, name))->detachable_bit->state; }

    static CrushNetTest* harness_;
    static void Capture(const uint8_t* contents, int route, int player_id) {
        harness_->sent_.push_back({std::vector<uint8_t>(contents, contents + contents[0]), route, player_id});
    }
    static tCar_spec* CarOf(int player_id) {
        if (player_id != kOwner_id) return nullptr;
        return harness_->in_host_ ? harness_->host_ : harness_->client_;
    }
    // A body's packed tree here: its place alone, 12 bytes.
    static int PackPlace(tCollision_object* body, uint8_t* out, int room) {
        if (room < 12) return -1;
        std::memcpy(out, body->matrix.m[3], 12);
        return 12;
    }
    static int PlaceSize(tCollision_object*) { return 12; }
    static void UnpackPlace(const uint8_t* packed, tCollision_object* body) {
        std::memcpy(body->matrix.m[3], packed, 12);
    }
    static int OwnerOf(tCar_spec* car) { return car == harness_->host_ || car == harness_->client_ ? kOwner_id : -1; }

    tCar_spec* host_ = nullptr;
    tCar_spec* client_ = nullptr;
    bool in_host_ = true;
    std::vector<tSent_contents> sent_;
};

inline CrushNetTest* CrushNetTest::harness_ = nullptr;

#endif
