// Physics start-up, the workspace and its bump allocator, and the game's
// physics error handler.
#include "physics/physics_interface.h"

#include <cstdio>

#include "platform/errors.h"
#include "platform/memory.h"

// The area sizes are multiples of 16, so the areas laid out in this buffer start 16-byte aligned
// too. Blocks taken later are not rounded up.
alignas(16) uint8_t gPhysics_workspace[kPhysics_workspace_size];
uint8_t* gPhysics_solver_area_1 = nullptr;
uint8_t* gPhysics_solver_area_2 = nullptr;
uint8_t* gPhysics_contact_area = nullptr;
uint8_t* gPhysics_work_start = nullptr;
uint8_t* gPhysics_work_end = nullptr;
uint8_t* gPhysics_work_next = nullptr;

void PRAXInitialise() {
    // The handler goes in first, so that a workspace error raised by the next call already reaches
    // it.
    PRAXSetErrorHandler(ReportPhysicsError);
    PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
}

void PRAXSetWorkspace(uint8_t* buffer, int size) {
    const int before_general = 2 * kPhysics_solver_area_size + kPhysics_contact_area_size;
    // The three fixed areas take 120000 bytes, which leaves 180000 of the game's 300000 for the
    // general area.
    if (size - before_general < kPhysics_general_area_minimum) {
        PRAXFatalError(kPhysics_error_workspace_small, "Physics workspace too small");
    }
    gPhysics_solver_area_1 = buffer;
    gPhysics_solver_area_2 = buffer + kPhysics_solver_area_size;
    gPhysics_contact_area = buffer + 2 * kPhysics_solver_area_size;
    gPhysics_work_start = buffer + before_general;
    gPhysics_work_end = buffer + size;
    gPhysics_work_next = gPhysics_work_start;
}

void* PeekWorkspaceMemory(size_t size) {
    // Comparing with the bytes left, rather than adding to the pointer, keeps a huge size from
    // wrapping round. A request for exactly the remainder passes, and an area not yet laid out
    // counts as full.
    if (gPhysics_work_next == nullptr || size > (size_t)(gPhysics_work_end - gPhysics_work_next)) {
        PRAXFatalError(kPhysics_error_workspace_full);
    }
    return gPhysics_work_next;
}

void* TakeWorkspaceMemory(size_t size) {
    PeekWorkspaceMemory(size);
    gPhysics_work_next += size;
    return gPhysics_work_next;
}

// Gives up every block at once; pointers obtained earlier will then overlap new ones.
void ResetWorkspaceMemory() { gPhysics_work_next = gPhysics_work_start; }

const char* PhysicsErrorText(int number, char* buffer, size_t size) {
    switch (number) {
    case kPhysics_error_shape_type: return "Unknown shape type";
    case kPhysics_error_wire_no_points: return "Wire frame shape has no points";
    case kPhysics_error_polyhedron_points: return "Polyhedron shape has no points";
    case kPhysics_error_hinge_type: return "Unknown hinge type";
    case kPhysics_error_list_queue_full: return "Too many list changes during a collision pass";
    case kPhysics_error_shape_points: return "Shape has more points than collisions can test";
    // Other numbers are shown as digits and a space, such as "6 ". The result then lies in the
    // caller's buffer, which must outlive its use.
    default: std::snprintf(buffer, size, "%d ", number); return buffer;
    }
}

void ReportPhysicsError(int number, const char* /*text*/) {
    char buffer[32];
    const char* text = PhysicsErrorText(number, buffer, sizeof(buffer));
    FatalErrorWithArguments(kPhysics_error_base + number, {&text, 1, nullptr, 0});
}

void PRAXRaceStartHook() {}

void ResetPlayerPhysicsTree() {}

void DisposePhysicsObject(tCollision_object* body) {
    if (body == nullptr) {
        return;
    }
    // The body leaves the active list before its memory goes, so the list never holds a freed
    // body.
    PRAXRemoveActiveObject(body);
    PRAXFreeShapeList(body->shapes);
    body->shapes = nullptr;
    MemFree(body);
}
