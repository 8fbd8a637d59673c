// The world faces near a box, from the track's column grid and its
// accessories, and the friction of a face's surface material.
#include "game/races.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "world/track.h"
#include "world/track_columns.h"

namespace {

// Collects the faces of one actor into faces + written; the new count.
int CollectFrom(br_actor* actor, tFace_query* query, tCollision_face* faces, int written, int room,
                tPhysics_callbacks* table) {
    if (actor == nullptr || written >= room) {
        return written;
    }
    int left = CollectActorFacesInBox(query, actor, nullptr, nullptr, faces + written, room - written, nullptr, table);
    return room - left;
}

}  // namespace

int FindFacesInBox(tFace_query* query, tCollision_face* faces, int room, tPhysics_callbacks* table) {
    TransformFacesToBox(query);
    int written = 0;
    const tTrack_spec* track = &gTrack_spec;
    if (track->columns != nullptr && track->columns_x > 0 && track->columns_z > 0) {
        int lo_x, lo_z, hi_x, hi_z;
        XZToColumnXZ(&lo_x, &lo_z, query->world_box.min.v[0], query->world_box.min.v[2], track);
        XZToColumnXZ(&hi_x, &hi_z, query->world_box.max.v[0], query->world_box.max.v[2], track);
        // One more cell on each side, where the grid has one.
        lo_x = lo_x > 0 ? lo_x - 1 : 0;
        lo_z = lo_z > 0 ? lo_z - 1 : 0;
        hi_x = hi_x + 1 < track->columns_x ? hi_x + 1 : hi_x;
        hi_z = hi_z + 1 < track->columns_z ? hi_z + 1 : hi_z;
        for (int x = lo_x; x <= hi_x; x++) {
            for (int z = lo_z; z <= hi_z; z++) {
                // A track of one piece has it in cell 0, 0 without a column actor.
                const tTrack_column* cell = &track->columns[z][x];
                br_actor* actor = cell->column_actor != nullptr ? cell->column_actor : cell->track_piece;
                written = CollectFrom(actor, query, faces, written, room, table);
            }
        }
    }
    return CollectFrom(gTrack_accessories_actor, query, faces, written, room, table);
}

br_scalar GetMaterialFriction(const tCollision_face* face) {
    return gRace_info.material_modifiers[MaterialModifierIndex(face->material)].contact_friction;
}
