// The world faces near a box, from the track's column grid and its
// accessories, and the friction of a face's surface material.
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "physics/physics_services.h"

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
    const tPhysics_services& world = gPhysics_services;
    int count_x, count_z;
    world.column_counts(&count_x, &count_z);
    if (count_x > 0 && count_z > 0) {
        int lo_x, lo_z, hi_x, hi_z;
        world.column_of(&lo_x, &lo_z, query->world_box.min.v[0], query->world_box.min.v[2]);
        world.column_of(&hi_x, &hi_z, query->world_box.max.v[0], query->world_box.max.v[2]);
        // One more cell on each side, where the grid has one.
        lo_x = lo_x > 0 ? lo_x - 1 : 0;
        lo_z = lo_z > 0 ? lo_z - 1 : 0;
        hi_x = hi_x + 1 < count_x ? hi_x + 1 : hi_x;
        hi_z = hi_z + 1 < count_z ? hi_z + 1 : hi_z;
        for (int x = lo_x; x <= hi_x; x++) {
            for (int z = lo_z; z <= hi_z; z++) {
                written = CollectFrom(world.column_actor(x, z), query, faces, written, room, table);
            }
        }
    }
    return CollectFrom(world.accessories_actor(), query, faces, written, room, table);
}

br_scalar GetMaterialFriction(const tCollision_face* face) {
    return gPhysics_services.material_friction(face->material);
}
