// The world faces cached for the bodies: one ring of 300 records shared by
// all bodies, each body holding a range of it with the ring's stamp.
#include "physics/collision.h"
#include "physics/collision_internal.h"
#include "physics/pass_internal.h"

using namespace collision;

tCollision_face gCached_faces[kMax_cached_faces];
// The next free record. Those below it belong to the current lap; those from here on may still
// hold faces of the lap before.
int gCached_face_count = 0;

namespace {

// A side that merely touches counts as outside, which forces a fresh query.
bool StrictlyInside(const br_bounds3& inner, const br_bounds3& outer) {
    for (int axis = 0; axis < 3; axis++) {
        if (!(inner.min.v[axis] > outer.min.v[axis] && inner.max.v[axis] < outer.max.v[axis])) {
            return false;
        }
    }
    return true;
}

// No callback or no room means no faces. Room is 0 when an earlier query filled the ring exactly;
// the count then stays at 300 and the caller starts a new lap.
int AskForFaces(tPhysics_callbacks* table, tFace_query* query, tCollision_face* faces, int room) {
    if (table == nullptr || table->find_faces == nullptr || room <= 0) {
        return 0;
    }
    int found = table->find_faces(query, faces, room, table);
    // Never trust a count past the room given.
    if (found < 0) {
        return 0;
    }
    return found < room ? found : room;
}

}  // namespace

int BodyFacesValid(const tCollision_object* body) {
    if (body->faces_stamp == gFace_cache_stamp) {
        return 1;
    }
    // A range from the previous lap holds until the new lap reaches its start: one starting at 200
    // is good at a count of 150 but not at 200. The cast lets stamp 0 follow 65535.
    return body->faces_stamp == (uint16_t)(gFace_cache_stamp - 1) && gCached_face_count < body->faces_start;
}

void CacheBodyWorldFaces(tCollision_object* body, tPhysics_callbacks* table) {
    if ((body->flags & kBody_no_world_faces) != 0) {
        body->faces_start = body->faces_end;
        return;
    }
    if ((body->flags & kBody_shares_parent_faces) != 0 && body->parent != nullptr) {
        // The range is copied as it stands, so the parent has to be cached before the child.
        body->faces_start = body->parent->faces_start;
        body->faces_end = body->parent->faces_end;
        body->faces_stamp = body->parent->faces_stamp;
        return;
    }
    tFace_query query;
    br_matrix34 identity;
    const br_matrix34& trial = *BodyActorMatrix(body);
    if ((body->flags & kBody_predicted_faces) != 0) {
        if (BodyFacesValid(body) && StrictlyInside(body->tree_box, body->face_query_box)) {
            return;
        }
        br_bounds3 box = body->tree_box;
        GrowBox(&box, 0.15f);
        for (int axis = 0; axis < 3; axis++) {
            // The box is stretched only towards the motion: a velocity of -5 on an axis moves its
            // min by -0.6 and leaves max alone.
            br_scalar ahead = 0.12f * body->velocity.v[axis];
            if (ahead > 0.0f) {
                box.max.v[axis] += ahead;
            } else {
                box.min.v[axis] += ahead;
            }
        }
        BrMatrix34Identity(&identity);
        query.matrix = &identity;
        query.box = box;
        GrowBox(&box, -0.005f);
        // The remembered box is slightly smaller than the one queried, so a body still inside it
        // is covered by the cached faces.
        body->face_query_box = box;
    } else {
        if (BodyFacesValid(body)) {
            br_matrix34 carry;
            // Carries the body's bounds from its present pose into the frame of the last query,
            // where face_query_box was measured.
            BrMatrix34Mul(&carry, &trial, &body->face_query_matrix);
            br_bounds3 carried;
            TransformBoundingBox(&carried, &body->rest_bounds, &carry);
            if (StrictlyInside(carried, body->face_query_box)) {
                return;
            }
        }
        br_matrix34 move = MulRigidInverse(body->matrix, trial);
        br_matrix34 ahead;
        BrMatrix34LPInverse(&ahead, &move);
        br_matrix34 ahead2, ahead3;
        BrMatrix34Mul(&ahead2, &ahead, &ahead);
        // The step's motion applied three times over. The joined box covers the start of the step,
        // the trial pose and this look-ahead, so several steps can share one query.
        BrMatrix34Mul(&ahead3, &ahead2, &ahead);
        br_bounds3 box = body->rest_bounds;
        br_bounds3 carried;
        TransformBoundingBox(&carried, &body->rest_bounds, &move);
        JoinBox(&box, carried);
        GrowBox(&box, 0.0025f);
        TransformBoundingBox(&carried, &body->rest_bounds, &ahead3);
        JoinBox(&box, carried);
        GrowBox(&box, 0.02f);
        body->face_query_box = box;
        BrMatrix34LPInverse(&body->face_query_matrix, &trial);
        query.matrix = &trial;
        query.box = box;
    }
    body->faces_start = (int16_t)gCached_face_count;
    gCollect_model_faces = (body->flags & kBody_drop_faces) != 0 ? 0 : 1;
    gLast_water_face = nullptr;
    gCached_face_count +=
        AskForFaces(table, &query, &gCached_faces[gCached_face_count], kMax_cached_faces - gCached_face_count);
    // A full ring may mean a cut-off answer, so the query is repeated from record 0. At 280 with
    // 25 faces to find, only 20 fit; the retry stores 0 to 25 under the next stamp. This keeps
    // each range in one piece.
    if (gCached_face_count >= kMax_cached_faces) {
        body->faces_start = 0;
        gLast_water_face = nullptr;
        gCached_face_count = AskForFaces(table, &query, gCached_faces, kMax_cached_faces);
        gFace_cache_stamp++;
    }
    gCollect_model_faces = 1;
    body->faces_end = (int16_t)gCached_face_count;
    body->faces_stamp = gFace_cache_stamp;
    if (table != nullptr && table->faces_fetched != nullptr) {
        table->faces_fetched(body, gLast_water_face);
    }
    if ((body->flags & kBody_drop_faces) != 0) {
        // Emptied only after faces_fetched has run, so the callback still sees the range and the
        // water face.
        body->faces_end = body->faces_start;
    }
}
