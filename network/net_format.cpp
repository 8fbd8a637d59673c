// The message format: the contents sizes, the header's fields and the wire
// records written and read field by field.
#include <cstdio>
#include <cstring>

#include "network/net_internal.h"
#include "platform/errors.h"

namespace {

// Fixed sizes by type; 0 marks the types sized by their sender.
const uint8_t kContents_sizes[kNet_max_contents_type + 1] = {
    2, 124, 216, 228, 4,   4,  2,  248, 2,   2,  8,  4,  246, 130, 2,  16, 0, 0,  8, 8,  8, 8, 20, 12, 56, 12,
    0, 24,  64,  104, 148, 20, 48, 56,  100, 12, 48, 48, 16,  0,   60, 0,  0, 12, 8, 20, 0, 8, 8,  0,  32, 28};

}  // namespace

// The payload size counts just for types whose table entry is 0. Type 42 with a payload of 3 gives
// 8 * 3 + 4 = 28, and a status table with 5 gives 17, rounded up to 18. For type 26 the payload is
// a selector among three fixed sizes, not a length.
int NetMessageContentsSize(int type, int payload_size) {
    int size;
    if (type < 0 || type > kNet_max_contents_type) {
        // This test comes before the table lookup, which a type out of range would overrun.
        size = 4;
    } else if (kContents_sizes[type] != 0) {
        size = kContents_sizes[type];
    } else if (type == 26) {
        size = payload_size == 0 ? 24 : payload_size == 1 ? 36 : 60;
    } else if (type == 42) {
        size = 8 * payload_size + 4;
    } else if (type == eNet_status_table) {
        size = payload_size + 12;
    } else {
        size = payload_size;
    }
    // Empty contents still hold their size and type bytes, hence the minimum of 2. Rounding to
    // even comes before the limit check, so 254 is the largest size that passes and a payload of
    // 255 is already fatal.
    if (size < 2) size = 2;
    size += size & 1;
    // The size travels in the first byte of the contents and must fit it.
    if (size > 255) {
        char argument[24];
        std::snprintf(argument, sizeof argument, " type %d", type);
        FatalError(114, argument);
    }
    return size;
}

// These four accessors take an offset from the start of the message, header included, and are
// bounded by the message's capacity.
uint32_t NetGet32(const tNet_message* m, int offset) {
    tByte_reader reader(m->bytes, (size_t)offset, m->capacity);
    return reader.U32();
}
uint16_t NetGet16(const tNet_message* m, int offset) {
    tByte_reader reader(m->bytes, (size_t)offset, m->capacity);
    return reader.U16();
}
void NetPut32(tNet_message* m, int offset, uint32_t value) {
    tNet_writer writer(m->bytes, (size_t)offset, m->capacity);
    writer.U32(value);
}
void NetPut16(tNet_message* m, int offset, uint16_t value) {
    tNet_writer writer(m->bytes, (size_t)offset, m->capacity);
    writer.U16(value);
}

// Family 6, network, node, socket (network byte order), two bytes of filler.
void NetWriteAddress(tNet_writer* w, const tNet_address* a) {
    // The record takes 2 + 4 + 6 + 2 + 2 = 16 bytes. The socket alone is big-endian: 0x2FFE goes
    // out as 2F FE.
    w->U16(6);
    w->Bytes(a->network, 4);
    w->Bytes(a->node, 6);
    w->U16BE(a->socket);
    w->Zeros(2);
}

// Family and filler are skipped without a check, but their bytes must be consumed for the fields
// after the address to line up.
void NetReadAddress(tByte_reader* r, tNet_address* a) {
    r->Skip(2);
    r->Copy(a->network, 4);
    r->Copy(a->node, 6);
    a->socket = r->U16BE();
    r->Skip(2);
}

// Network and socket are left out of the comparison, so two addresses that differ just there count
// as the same node.
int NetSameNode(const tNet_address* a, const tNet_address* b) { return std::memcmp(a->node, b->node, 6) == 0; }

// Packs the last four node bytes, highest first: a node of 127, 0, 0, 2, 0x2F, 0xFE gives
// 0x00022FFE.
int NetAddressID(const tNet_address* a) {
    return (int)((uint32_t)a->node[2] << 24 | (uint32_t)a->node[3] << 16 | (uint32_t)a->node[4] << 8 | a->node[5]);
}

// The record is 212 bytes: address 16, four times 16, host and id 8, name 32, twenty ints 80,
// matrix 48, filler 8, watched id 4. NetReadPlayer walks the same order, so a field changed here
// must change there too.
void NetWritePlayer(tNet_writer* w, const tNet_player* p) {
    NetWriteAddress(w, &p->address);
    w->U32(p->made_time);
    w->U32(p->last_heard_time);
    w->U32(p->respawn_time);
    w->U32(p->wasted_time);
    for (int value : {p->host, p->id}) w->S32(value);
    w->Text(p->player_name, kNet_player_name_capacity);
    // The literal 1 and the two zeros hold slots that have no field in tNet_player; they keep the
    // later ints at their offsets, such as points at 144.
    for (int value : {p->player_status,
                      p->car_index,
                      p->grid_index,
                      p->grid_placed,
                      p->needs_world_state,
                      p->race_car_index,
                      p->awaiting_start,
                      p->score,
                      p->credits,
                      p->knocked_out,
                      p->wasting_counted,
                      1,
                      0,
                      p->races_played,
                      p->caught,
                      0,
                      p->races_won,
                      p->second_car_index,
                      p->points,
                      p->ranking}) {
        w->S32(value);
    }
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 3; column++) w->F32(p->grid_matrix.m[row][column]);
    }
    w->Zeros(8);  // the car and batch pointers stay at home
    w->S32(p->watched_id);
}

void NetReadPlayer(tByte_reader* r, tNet_player* p) {
    NetReadAddress(r, &p->address);
    p->made_time = r->U32();
    p->last_heard_time = r->U32();
    p->respawn_time = r->U32();
    p->wasted_time = r->U32();
    p->host = r->S32();
    p->id = r->S32();
    ReadText(r, p->player_name, kNet_player_name_capacity);
    // The order mirrors the list in NetWritePlayer. A nullptr marks a slot whose int is read and
    // dropped, so the reader still moves on four bytes.
    int* fields[] = {&p->player_status,
                     &p->car_index,
                     &p->grid_index,
                     &p->grid_placed,
                     &p->needs_world_state,
                     &p->race_car_index,
                     &p->awaiting_start,
                     &p->score,
                     &p->credits,
                     &p->knocked_out,
                     &p->wasting_counted,
                     nullptr,
                     nullptr,
                     &p->races_played,
                     &p->caught,
                     nullptr,
                     &p->races_won,
                     &p->second_car_index,
                     &p->points,
                     &p->ranking};
    for (int* field : fields) {
        int value = r->S32();
        if (field != nullptr) *field = value;
    }
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 3; column++) p->grid_matrix.m[row][column] = ReadF32(r);
    }
    r->Skip(8);
    // Pointers do not travel, so the caller has to attach the car and batch again after reading a
    // player.
    p->car = nullptr;
    p->batch = nullptr;
    p->watched_id = r->S32();
}

namespace {

// Gives the writer and the reader one shared order of the twelve options; reordering this list
// changes the wire format on both sides at once.
void SettingFields(tNet_settings* s, int* out[12]) {
    int* fields[12] = {&s->show_cars_on_map,  &s->enable_text_messages, &s->show_powerups_on_map, &s->pickup_respawn,
                       &s->open_game,         &s->starting_credits,     &s->grid_start,           &s->race_end_target,
                       &s->waste_to_transfer, &s->auto_goody,           &s->race_order,           &s->car_choice};
    std::memcpy(out, fields, sizeof fields);
}

}  // namespace

// The record is 106 bytes: name 34, five ints 20, twelve options 48, type 4. The game's address is
// not part of it.
void NetWriteGameDetails(tNet_writer* w, const tNet_game_details* g) {
    w->Text(g->name, kNet_game_name_capacity);
    for (int value : {g->host_id, g->player_count, g->start_value, g->not_started, 0}) w->S32(value);
    // SettingFields hands out writable pointers, so a const game needs a copy to point into.
    tNet_settings options = g->options;
    int* fields[12];
    SettingFields(&options, fields);
    for (int* field : fields) w->S32(*field);
    w->S32(g->type);
}

void NetReadGameDetails(tByte_reader* r, tNet_game_details* g) {
    ReadText(r, g->name, kNet_game_name_capacity);
    g->host_id = r->S32();
    g->player_count = r->S32();
    g->start_value = r->S32();
    g->not_started = r->S32();
    // Passes over the fifth int, which the writer sends as 0.
    r->Skip(4);
    int* fields[12];
    SettingFields(&g->options, fields);
    for (int* field : fields) *field = r->S32();
    g->type = r->S32();
    // The credits are sent once, among the options, and the copy outside them is filled from
    // there.
    g->starting_credits = g->options.starting_credits;
}
