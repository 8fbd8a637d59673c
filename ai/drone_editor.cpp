// The drone path editor: the network shown as boxes at its nodes and
// ribbons along its sections, nodes dropped where the player's car stands,
// sections stretched from a node to the car ("elastic") until they are
// fixed, drones placed and given types, and the DPATH file written after
// every change. No key is bound to its commands.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/drone_editor.h"
#include "ai/drones.h"
#include "ai/opponent_records.h"
#include "cars/car.h"
#include "kit/kit.h"
#include "kit/kit_memory.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "race/race_events.h"

// Each command first passes a refusal helper that reports why it cannot run, then edits the arrays
// gDrone_nodes and gDrone_specs in place. Nodes, links and drones refer to each other by array
// index, so any deletion has to renumber every reference. Node and link edits end in Changed(),
// which recomputes section geometry, refills one static model and saves. ShowDronePaths must come
// first, because it builds the actors and gives the arrays their editing capacity.
// UpdateDroneEditorDisplays, called with the current time, redraws the elastic ribbon, ends the
// temporary node highlight and blinks the selected drone.
int gDrone_elastic_active = 0;
// Start of the elastic section. It is set whenever gDrone_elastic_active is raised, and it is an
// index, so commands that delete or move nodes are refused while elastic is on.
int gDrone_selected_node = -1;
int gDrone_selected_drone = -1;
// Type index given to the next placed drone. It follows the last drone selected, placed or
// retyped, and -1 makes PlaceDroneOnNode fall back to type 0.
int gDrone_selected_type = -1;

namespace {

// A distance, squared by NearestNode before comparing, so the real limit there is 4.0 in squared
// units.
constexpr float kNear_node = 2.0f;
// Already squared: new nodes must be about 0.71 units or more from every existing one.
constexpr float kToo_close_squared = 0.5f;
constexpr float kLongest_section = 255.0f;
constexpr float kTiny = 2.3841858e-7f;

// Node drawn in the highlight material until gRebuild_time passes, or -1 for none.
int gRebuild_node = -1;
uint32_t gRebuild_time = 0;
br_actor* gStatic_actor = nullptr;
br_actor* gElastic_actor = nullptr;
br_material* gNode_material = nullptr;
// Element 0 colours the half of a ribbon that is wide at its start node, element 1 the half that
// is wide at its end, so the colours show a section's direction.
br_material* gSection_materials[2] = {};
br_material* gTwo_way_material = nullptr;
br_material* gRebuild_material = nullptr;

// Messages without a conversion in the format simply leave value unused. Only one integer can be
// passed, which is why SayFlags formats its own text.
void Say(int ms, const char* format, int value = 0) {
    char text[160];
    std::snprintf(text, sizeof(text), format, value);
    gRace_events.show_headup_message(4, 0, ms, -2, text);
}

// Row 3 of a BRender matrix is the translation. With no car or no master actor the origin is
// returned, so callers need no null check of their own.
br_vector3 CarPosition() {
    br_vector3 p = {{0, 0, 0}};
    if (gSelf_car_spec != nullptr && gSelf_car_spec->car_master_actor != nullptr) {
        const br_matrix34& m = gSelf_car_spec->car_master_actor->t.t.mat;
        BrVector3Set(&p, m.m[3][0], m.m[3][1], m.m[3][2]);
    }
    return p;
}

float DistanceSquared(const br_vector3& a, const br_vector3& b) {
    br_vector3 d;
    BrVector3Sub(&d, &a, &b);
    return BrVector3LengthSquared(&d);
}

// Works in squared distances to avoid roots. The comparison is inclusive, so a node exactly at the
// limit counts, and of two equally near nodes the higher index wins. Returns -1 when no node is in
// range.
int NearestNode(float within) {
    br_vector3 car = CarPosition();
    int best = -1;
    float best_d = within * within;
    for (int i = 0; i < gNum_drone_nodes; i++) {
        float d = DistanceSquared(gDrone_nodes[i].position, car);
        if (d <= best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// The node capacity the editor works in.
void GrowNodes() {
    // Room for kMax_drone_nodes is taken up front, so NewNodeAtCar can append by raising the count
    // alone, without moving the array under pointers into it.
    auto* nodes = static_cast<tDrone_node*>(BrMemAllocate(sizeof(tDrone_node) * kMax_drone_nodes, kMem_drone_paths));
    if (gDrone_nodes != nullptr && gNum_drone_nodes > 0) {
        std::memcpy(nodes, gDrone_nodes, sizeof(tDrone_node) * gNum_drone_nodes);
    }
    // Drones point at sections of the old array.
    for (int i = 0; i < gNum_drones; i++) {
        tDrone_spec* drone = &gDrone_specs[i];
        // These pointers would dangle once the old array is freed below. Each drone is put back at
        // its start node with no route, and ShowDronePaths then resets its state.
        drone->current_section = drone->next_section = nullptr;
        drone->current_node = drone->start_node;
        drone->next_node = drone->node_after = -1;
    }
    BrMemFree(gDrone_nodes);
    gDrone_nodes = nodes;
    // With no drones loaded there may be no spec array yet, and PlaceDroneOnNode writes straight
    // into gDrone_specs.
    if (gDrone_specs == nullptr) {
        gDrone_specs = static_cast<tDrone_spec*>(BrMemAllocate(sizeof(tDrone_spec) * kMax_drones, kMem_drone_specs));
    }
}

br_material* FlatMaterial(const char* name, br_colour colour) {
    br_material* material = BrMaterialAllocate(name);
    material->colour = colour;
    // Ribbons are single sheets without thickness, so they must be drawn from both sides to be
    // seen from either.
    material->flags |= BR_MATF_TWO_SIDED;
    BrMaterialAdd(material);
    return material;
}

br_actor* DisplayActor(const char* model_name) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    // The starting room of 8 vertices and 12 faces is exactly one AddBox. FillModel replaces the
    // model when more is needed.
    actor->model = BrModelAllocateRoom(model_name, 0, 0, 8, 12);
    // Keeps the model open to BrModelUpdate after it has been added, since its contents are
    // rewritten throughout editing.
    actor->model->flags |= BR_MODF_UPDATEABLE;
    BrModelAdd(actor->model);
    BrActorAdd(gNon_track_actor, actor);
    return actor;
}

// Geometry gathered in growable arrays first, so that FillModel knows the final counts before it
// touches the model. Triangle corners are indices into points.
struct tMesh {
    std::vector<br_vector3> points;
    struct tTriangle {
        int v[3];
        br_material* material;
    };
    std::vector<tTriangle> faces;
};

void AddBox(tMesh* mesh, const br_vector3& at, br_material* material) {
    // Corner numbers are relative to this box, so the points already in the mesh must be added to
    // them.
    int base = (int)mesh->points.size();
    // The bits of k choose the side on each axis: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
    // (binary 101) is thus +x, -y, +z. The 0.15 lift makes the box span 0.05 to 0.25 above the
    // node.
    for (int k = 0; k < 8; k++) {
        mesh->points.push_back(
            br_vector3{{at.v[0] + ((k & 1) ? 0.1f : -0.1f), at.v[1] + 0.15f + ((k & 2) ? 0.1f : -0.1f),
                        at.v[2] + ((k & 4) ? 0.1f : -0.1f)}});
    }
    static const int kQuads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each quad is split along its q[0] to q[2] diagonal, giving 12 triangles for the 6 sides.
    for (const auto& q : kQuads) {
        mesh->faces.push_back({{base + q[0], base + q[1], base + q[2]}, material});
        mesh->faces.push_back({{base + q[0], base + q[2], base + q[3]}, material});
    }
}

void AddRibbon(tMesh* mesh, const br_vector3& a, const br_vector3& b, br_material* first, br_material* second) {
    int base = (int)mesh->points.size();
    // The points come out in the order a top, a bottom, b top, b bottom, at 0.25 and 0.05 above
    // the nodes. The face indices below depend on this order.
    for (const br_vector3* end : {&a, &b}) {
        for (float dy : {0.1f, -0.1f}) {
            mesh->points.push_back(br_vector3{{end->v[0], end->v[1] + 0.15f + dy, end->v[2]}});
        }
    }
    // This triangle holds the whole upright edge at a and narrows to a point at b. The other one
    // does the reverse, so the first material dominates at the start and the second at the end.
    mesh->faces.push_back({{base, base + 1, base + 3}, first});
    mesh->faces.push_back({{base, base + 3, base + 2}, second});
}

void FillModel(br_actor* actor, const tMesh& mesh) {
    br_model* model = actor->model;
    int nv = (int)mesh.points.size(), nf = (int)mesh.faces.size();
    // Two nodes joined by one section need 8 + 8 + 4 = 20 points and 12 + 12 + 2 = 26 faces. That
    // exceeds the initial 8 and 12, so a model with room for 40 and 52 is made. Doubling keeps
    // later additions from reallocating each time.
    if (nv > model->vertex_room || nf > model->face_room) {
        // Grown: a new model of room enough in the old one's place.
        BrModelRemove(model);
        // Must come before BrModelFree, because the new model's name is read from the old one.
        br_model* grown = BrModelAllocateRoom(model->identifier, 0, 0, nv * 2, nf * 2);
        grown->flags |= BR_MODF_UPDATEABLE;
        BrModelFree(model);
        model = actor->model = grown;
        BrModelAdd(model);
    }
    model->nvertices = (br_uint16)nv;
    model->nfaces = (br_uint16)nf;
    for (int i = 0; i < nv; i++) {
        model->vertices[i] = br_vertex{};
        model->vertices[i].p = mesh.points[i];
    }
    for (int i = 0; i < nf; i++) {
        model->faces[i] = br_face{};
        for (int k = 0; k < 3; k++) {
            model->faces[i].vertices[k] = (br_uint16)mesh.faces[i].v[k];
        }
        model->faces[i].material = mesh.faces[i].material;
    }
    // BRender renders from prepared data, so the new vertices and faces take effect only after
    // this update.
    BrModelUpdate(model, BR_MODU_ALL);
}

// Rebuilds the whole network from the node array and also saves it, so a redraw is a save too.
// Nothing happens, saving included, until BuildDisplay has made the actor.
void RebuildDisplay() {
    if (gStatic_actor == nullptr) {
        return;
    }
    tMesh mesh;
    for (int i = 0; i < gNum_drone_nodes; i++) {
        const tDrone_node& node = gDrone_nodes[i];
        bool two_way = (node.flags & kDrone_node_two_way) != 0;
        br_material* box = i == gRebuild_node ? gRebuild_material : (two_way ? gTwo_way_material : gNode_material);
        AddBox(&mesh, node.position, box);
        // A two-way node holds its forward link in section 0 and its return link in section 1.
        // Only the forward one is drawn, as the return ribbon would lie exactly on the previous
        // node's ribbon.
        int shown = two_way ? (node.section_count > 0 ? 1 : 0) : node.section_count;
        for (int s = 0; s < shown; s++) {
            int link = node.sections[s].link_node;
            // Links of -1 mark an open end, such as the last node of a two-way path, and have no
            // ribbon.
            if (link >= 0 && link < gNum_drone_nodes) {
                AddRibbon(&mesh, node.position, gDrone_nodes[link].position, gSection_materials[0],
                          two_way ? gTwo_way_material : gSection_materials[1]);
            }
        }
    }
    FillModel(gStatic_actor, mesh);
    // A model with no faces is hidden rather than rendered empty.
    gStatic_actor->render_style = mesh.faces.empty() ? BR_RSTYLE_NONE : BR_RSTYLE_FACES;
    WriteDronePaths();
}

// To be called after any change to node positions or links. Saving happens inside RebuildDisplay,
// so callers need no separate WriteDronePaths.
void Changed() {
    CalcDroneSectionGeometry();
    RebuildDisplay();
}

// Built once and kept while hidden, so showing the paths again returns early here.
// DisposeDroneEditor clears the pointers, which lets a later call build everything afresh.
bool BuildDisplay() {
    if (gStatic_actor != nullptr) {
        return true;
    }
    gNode_material = FlatMaterial("DronePathNode", BR_COLOUR_RGB(255, 255, 0));
    gSection_materials[0] = FlatMaterial("DronePathSectionA", BR_COLOUR_RGB(0, 255, 255));
    gSection_materials[1] = FlatMaterial("DronePathSectionB", BR_COLOUR_RGB(0, 0, 255));
    gTwo_way_material = FlatMaterial("DronePathTwoWay", BR_COLOUR_RGB(255, 128, 0));
    gRebuild_material = FlatMaterial("DronePathRebuild", BR_COLOUR_RGB(255, 0, 255));
    gStatic_actor = DisplayActor("StaticDronePathModel");
    gElastic_actor = DisplayActor("ElasticateyDronePathModel");
    return gStatic_actor != nullptr && gElastic_actor != nullptr;
}

// True means the command must stop, and the player has already been told why.
bool RefuseHidden() {
    if (!gDrone_paths_shown) {
        Say(3000, "You must show Drone Paths first");
        return true;
    }
    return false;
}

// Guards the commands that need the node array steady or start something new. A deletion during
// elastic would shift the index held in gDrone_selected_node.
bool RefuseElastic() {
    if (RefuseHidden()) {
        return true;
    }
    if (gDrone_elastic_active) {
        Say(3000, "Stop elasticating first");
        return true;
    }
    return false;
}

// The near node, or -1 with the answer given.
int NearNodeOrSay() {
    int node = NearestNode(kNear_node);
    if (node < 0) {
        Say(3000, "Get nearer to a drone node");
    }
    return node;
}

// The opposite sense to the Refuse helpers: true means go on. The elastic flag is tested first
// because only then is gDrone_selected_node a valid index. A section of exactly 255 units is still
// accepted.
bool NeedsElastic() {
    if (!gDrone_elastic_active) {
        Say(3000, "You must be elasticating to do that");
        return false;
    }
    if (DistanceSquared(gDrone_nodes[gDrone_selected_node].position, CarPosition()) >
        kLongest_section * kLongest_section) {
        Say(3000, "New section too long");
        return false;
    }
    return true;
}

// A node at the car; -1 (with the answer) when it cannot be made.
int NewNodeAtCar() {
    if (gNum_drone_nodes >= kMax_drone_nodes) {
        Say(3000, "Out of spare nodes. Sorry.");
        return -1;
    }
    br_vector3 car = CarPosition();
    for (int i = 0; i < gNum_drone_nodes; i++) {
        // Squared against squared: a car 0.6 units away gives 0.36 and is refused, while 0.8 units
        // gives 0.64 and passes.
        if (DistanceSquared(gDrone_nodes[i].position, car) < kToo_close_squared) {
            Say(3000, "Too close. Move a bit.");
            return -1;
        }
    }
    // Appending leaves all existing indices valid. The caller still has to link the node and call
    // Changed().
    int n = gNum_drone_nodes++;
    tDrone_node* node = &gDrone_nodes[n];
    *node = tDrone_node{};
    node->position = car;
    // Zero is a real type index and a real node index, so "no drone" and "no link" must be written
    // as -1 after the zeroing.
    node->drone_type = -1;
    for (auto& section : node->sections) {
        section.link_node = -1;
    }
    return n;
}

// Adds a one-way link from one node to another. A node whose sections are all used is left as it
// was, with no report to the caller.
void AddSection(int from, int to) {
    tDrone_node* node = &gDrone_nodes[from];
    if (node->section_count >= kDrone_sections_per_node) {
        return;
    }
    tDrone_section* section = &node->sections[node->section_count++];
    *section = tDrone_section{};
    section->link_node = (int16_t)to;
}

bool LinksTo(int node) {
    for (int i = 0; i < gNum_drone_nodes; i++) {
        for (int s = 0; s < gDrone_nodes[i].section_count; s++) {
            if (gDrone_nodes[i].sections[s].link_node == node) {
                return true;
            }
        }
    }
    return false;
}

// Counts links, not nodes, so two sections from the same node count twice. CheckDronePath uses it
// to detect merging paths.
int IncomingCount(int node) {
    int count = 0;
    for (int i = 0; i < gNum_drone_nodes; i++) {
        for (int s = 0; s < gDrone_nodes[i].section_count; s++) {
            count += gDrone_nodes[i].sections[s].link_node == node;
        }
    }
    return count;
}

void RemoveDrone(int index) {
    tDrone_spec* drone = &gDrone_specs[index];
    // The body leaves the physics list before the actor, shapes and grooves it works with are
    // released.
    PRAXRemoveActiveObject(&drone->body);
    if (drone->root_actor != nullptr) {
        if (drone->shown) {
            gDrones_shown--;
        }
        BrActorFree(drone->root_actor);
    }
    if (drone->own_shapes) {
        PRAXFreeShapeList(drone->body.shapes);
    }
    BrMemFree(drone->grooves);
    // The crush copy belongs to the type and is shared out by slot, so it is only marked free for
    // another drone.
    if (drone->type != nullptr && drone->crush_slot >= 0) {
        drone->type->crush_copy_in_use[drone->crush_slot] = 0;
    }
    // Closes the gap by copying each later spec down one place. A spec holds its own index and its
    // body points back at it, so both must be set again for the new slot.
    for (int i = index; i + 1 < gNum_drones; i++) {
        gDrone_specs[i] = gDrone_specs[i + 1];
        gDrone_specs[i].index = i;
        gDrone_specs[i].body.owner = &gDrone_specs[i];
    }
    gNum_drones--;
    // The last spec has been copied down, so its old slot is blanked to avoid a second holder of
    // the same pointers.
    gDrone_specs[gNum_drones] = tDrone_spec{};
    // Later drones have changed index, so an old selection could now name a different drone.
    gDrone_selected_drone = -1;
}

// Removes a node together with its drones and all links to it, then renumbers everything above it.
// The caller must call Changed() afterwards.
void DeleteNodeAndSections(int node) {
    DebugPrintf("DeleteNodeAndSections(): node %d", node);
    // Runs backwards because RemoveDrone moves later drones down. Those have already been checked,
    // so none is skipped.
    for (int i = gNum_drones - 1; i >= 0; i--) {
        if (gDrone_specs[i].start_node == node) {
            RemoveDrone(i);
        }
    }
    for (int i = node; i + 1 < gNum_drone_nodes; i++) {
        gDrone_nodes[i] = gDrone_nodes[i + 1];
    }
    gNum_drone_nodes--;
    for (int i = 0; i < gNum_drone_nodes; i++) {
        tDrone_node* n = &gDrone_nodes[i];
        // Compacts the sections in place. kept never passes s, so no unread section is
        // overwritten. When node 3 is deleted, links to 3 are dropped, a link to 5 becomes 4 and a
        // link to 2 stays.
        int kept = 0;
        for (int s = 0; s < n->section_count; s++) {
            tDrone_section section = n->sections[s];
            if (section.link_node == node) {
                continue;
            }
            if (section.link_node > node) {
                section.link_node--;
            }
            n->sections[kept++] = section;
        }
        for (int s = kept; s < kDrone_sections_per_node; s++) {
            n->sections[s] = tDrone_section{};
            n->sections[s].link_node = -1;
        }
        n->section_count = (uint16_t)kept;
    }
    for (int i = 0; i < gNum_drones; i++) {
        tDrone_spec* drone = &gDrone_specs[i];
        // Drones that started on the deleted node are already gone, so only higher start nodes
        // need to move down.
        if (drone->start_node > node) {
            drone->start_node--;
        }
        drone->current_node = drone->start_node;
        drone->next_node = drone->node_after = -1;
        // Sections live inside the nodes, which have just moved, so any section pointer kept here
        // would refer to the wrong one.
        drone->current_section = drone->next_section = nullptr;
    }
}

void DeleteOrphans() {
    // Each deletion renumbers the nodes, so the scan starts again from 0. It ends because every
    // repeat removes one node. An orphan has neither outgoing nor incoming links, and a drone
    // standing on it is removed too.
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < gNum_drone_nodes; i++) {
            if (gDrone_nodes[i].section_count == 0 && !LinksTo(i)) {
                DebugPrintf("DeleteOrphanNodes(): node %d", i);
                DeleteNodeAndSections(i);
                again = true;
                break;
            }
        }
    }
}

void SayFlags(int node) {
    const tDrone_node& n = gDrone_nodes[node];
    char text[160];
    std::snprintf(text, sizeof(text), "Drone node #%d, %s, %s, %s, %s", node,
                  (n.flags & kDrone_node_small) ? "SMALL vehicles" : "ALL sizes",
                  (n.flags & kDrone_node_private) ? "PRIVATE" : "ANY vehicle",
                  (n.flags & kDrone_node_parking) ? "PARKING SPACE" : "-",
                  (n.flags & kDrone_node_layby) ? "LAYBY" : "-");
    gRace_events.show_headup_message(4, 0, 1000, -2, text);
}

// Measures to each drone's start node, not to where the drone is now. The limit of 2.0 is a
// squared distance, about 1.41 units. quiet suppresses only the "none found" message.
void SelectDroneNearCar(bool quiet) {
    br_vector3 car = CarPosition();
    int best = -1;
    float best_d = 2.0f;
    for (int i = 0; i < gNum_drones; i++) {
        float d = DistanceSquared(gDrone_nodes[gDrone_specs[i].start_node].position, car);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    if (gDrone_selected_drone >= 0 && gDrone_selected_drone < gNum_drones) {
        // The blink may have left the old selection drawn as bounding faces, so its normal look is
        // restored before the index changes.
        gDrone_specs[gDrone_selected_drone].root_actor->render_style = BR_RSTYLE_FACES;
    }
    gDrone_selected_drone = best;
    if (best >= 0) {
        // Subtracting the start of the type array turns the pointer into an index.
        gDrone_selected_type = (int)(gDrone_specs[best].type - gDrone_types);
        Say(3000, "Selected drone #%d", best);
    } else if (!quiet) {
        Say(3000, "No drones close enough");
    }
}

void ResetForShow(tDrone_spec* drone) {
    SwitchDroneProcessingOff(drone);
    NewDroneState(drone, eDrone_state_reset);
}

void ChangeSelectedType(int step) {
    if (RefuseHidden()) {
        return;
    }
    if (gDrone_selected_drone < 0 || gNum_drone_types == 0) {
        Say(3000, "Select a drone first");
        return;
    }
    tDrone_spec* drone = &gDrone_specs[gDrone_selected_drone];
    int type = (int)(drone->type - gDrone_types);
    // C++ remainders keep the sign of the dividend, so the count is added before the second
    // remainder. With 5 types, stepping back from 0 gives -1, then 4, and stepping on from 4 gives
    // 5, then 0.
    type = ((type + step) % gNum_drone_types + gNum_drone_types) % gNum_drone_types;
    gDrone_selected_type = type;
    // The old model is handed back while drone->type still names the old type. Resources are
    // loaded only after the new type is set.
    PutDroneModelBack(drone);
    drone->type = &gDrone_types[type];
    gDrone_nodes[drone->start_node].drone_type = (int16_t)type;
    LoadDroneResources(drone);
    ResetForShow(drone);
    // Positions and links are unchanged, so saving is enough and no geometry or model rebuild is
    // needed.
    WriteDronePaths();
}

}  // namespace

void ShowDronePaths() {
    if (gDrone_paths_shown) {
        Say(3000, "Already Showing Drone Paths");
        return;
    }
    if (!BuildDisplay()) {
        Say(3000, "Drone Path Error - Can't allocate actors/models");
        return;
    }
    // Clears every drone's route, so the drones are reset in the loop below, after the arrays have
    // their final place.
    GrowNodes();
    gDrone_paths_shown = 1;
    for (int i = 0; i < gNum_drones; i++) {
        ResetForShow(&gDrone_specs[i]);
    }
    gStatic_actor->render_style = BR_RSTYLE_FACES;
    RebuildDisplay();
    Say(3000, "Showing Drone Paths");
    // Quiet, so that finding no drone does not replace the message just shown.
    SelectDroneNearCar(true);
}

void HideDronePaths() {
    if (!gDrone_paths_shown) {
        Say(3000, "Drone Paths Already Hidden");
        return;
    }
    if (gDrone_selected_drone >= 0 && gDrone_selected_drone < gNum_drones) {
        // Blinking stops once the paths are hidden, so the drone must be left in its normal look
        // now.
        gDrone_specs[gDrone_selected_drone].root_actor->render_style = BR_RSTYLE_FACES;
    }
    gDrone_selected_drone = -1;
    gDrone_elastic_active = 0;
    gStatic_actor->render_style = BR_RSTYLE_NONE;
    gElastic_actor->render_style = BR_RSTYLE_NONE;
    gDrone_paths_shown = 0;
    WriteDronePaths();
    Say(3000, "Hiding Drone Paths");
}

void SelectNearestDrone() {
    if (!RefuseHidden()) {
        SelectDroneNearCar(false);
    }
}

// Starts a separate path: the new node has no incoming link and at once becomes the start of an
// elastic section.
void NewDroneNode() {
    if (RefuseElastic()) {
        return;
    }
    int n = NewNodeAtCar();
    if (n < 0) {
        return;
    }
    gDrone_selected_node = n;
    gDrone_elastic_active = 1;
    Changed();
    Say(2000, "Shat out drone path node #%d", n);
}

// Does two jobs. With elastic off it picks the near node as the start; with elastic on it fixes
// the section at a new node and goes on from there. Stretching from node 4 when there are 9 nodes
// creates node 9, links 4 to 9 and leaves 9 selected.
void StartDroneElastic() {
    if (RefuseHidden()) {
        return;
    }
    if (!gDrone_elastic_active) {
        int node = NearNodeOrSay();
        if (node < 0) {
            return;
        }
        if (gDrone_nodes[node].section_count >= kDrone_sections_per_node) {
            Say(3000, "No more free links on this node");
            return;
        }
        gDrone_selected_node = node;
        gDrone_elastic_active = 1;
        return;
    }
    if (!NeedsElastic()) {
        return;
    }
    int n = NewNodeAtCar();
    if (n < 0) {
        return;
    }
    AddSection(gDrone_selected_node, n);
    gDrone_selected_node = n;
    Changed();
    Say(2000, "Shat out drone path node #%d", n);
}

// Like the second half of StartDroneElastic, but elastic ends here, so the new node closes the
// path.
void DropDroneNode() {
    if (RefuseHidden() || !NeedsElastic()) {
        return;
    }
    int n = NewNodeAtCar();
    if (n < 0) {
        return;
    }
    AddSection(gDrone_selected_node, n);
    gDrone_elastic_active = 0;
    Changed();
    Say(2000, "Shat out drone path node #%d", n);
}

// Ends the elastic section on an existing node, which is how loops and junctions are made. If the
// nearest node is the start itself, nothing changes and elastic stays on.
void LinkDroneToNode() {
    if (RefuseHidden() || !NeedsElastic()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node < 0 || node == gDrone_selected_node) {
        return;
    }
    AddSection(gDrone_selected_node, node);
    gDrone_elastic_active = 0;
    Changed();
}

void CancelDroneElastic() {
    if (RefuseHidden()) {
        return;
    }
    if (!gDrone_elastic_active) {
        Say(3000, "You must be elasticating to do that");
        return;
    }
    gDrone_elastic_active = 0;
    gElastic_actor->render_style = BR_RSTYLE_NONE;
}

void MoveDroneNode() {
    if (RefuseElastic()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node < 0) {
        return;
    }
    // Links are stored as indices, so the attached sections follow the node and only their
    // geometry has to be recomputed.
    gDrone_nodes[node].position = CarPosition();
    StopDroneProcessing();
    Changed();
    Say(2000, "BOINK!");
}

void DeleteDroneNode() {
    if (RefuseElastic()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node < 0) {
        return;
    }
    DeleteNodeAndSections(node);
    // Taking out a node can leave its neighbours without any link, and these are cleared away as
    // well.
    DeleteOrphans();
    Changed();
    // The number shown is the one the node had before deletion; another node may carry it now.
    Say(3000, "DELETED node #%d. All nodes have been re-numbered.", node);
}

void ShowDroneNodeNumber() {
    if (RefuseHidden()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node >= 0) {
        Say(1000, "Drone node %d", node);
    }
}

void ShowDroneNodeFlags() {
    if (RefuseHidden()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node >= 0) {
        SayFlags(node);
    }
}

void ToggleDroneNodeSmall() {
    if (RefuseElastic()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node < 0) {
        return;
    }
    gDrone_nodes[node].flags ^= kDrone_node_small;
    SayFlags(node);
    // Set before Changed() so that this rebuild already draws the highlight.
    // UpdateDroneEditorDisplays removes it once its time reaches gAI_time + 1000.
    gRebuild_node = node;
    gRebuild_time = gAI_time + 1000;
    Changed();
}

// Switches the path from the near node onward between one-way and two-way. A path qualifies for
// two-way only if it never branches or merges.
void CheckDronePath() {
    if (RefuseElastic()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node < 0) {
        return;
    }
    if (gDrone_nodes[node].flags & kDrone_node_two_way) {
        // Back to one way, along the first sections.
        for (int n = node; n >= 0 && (gDrone_nodes[n].flags & kDrone_node_two_way);) {
            tDrone_node* at = &gDrone_nodes[n];
            // Clearing the flag before moving on also ends the walk on a ring, since the start
            // node no longer matches when it is reached again.
            at->flags &= ~kDrone_node_two_way;
            int next = at->section_count > 0 ? at->sections[0].link_node : -1;
            if (at->section_count > 1) {
                at->sections[1] = tDrone_section{};
                at->sections[1].link_node = -1;
            }
            // The end node of an open path has -1 in section 0, so it returns to having no
            // sections.
            at->section_count = next >= 0 ? 1 : 0;
            n = next;
        }
        Changed();
        Say(3000, "OK, valid path");
        return;
    }
    // The walk only records nodes and changes nothing, so a path found invalid halfway is left
    // untouched.
    std::vector<int> chain = {node};
    bool loop = false, valid = true;
    for (int n = node;;) {
        const tDrone_node& at = gDrone_nodes[n];
        if (at.section_count == 0) {
            break;
        }
        if (at.section_count > 1) {
            valid = false;
            break;
        }
        int next = at.sections[0].link_node;
        // Coming back to the start closes a ring. It is tested before the merge check, and the
        // start is not added to the chain twice.
        if (next == node) {
            loop = true;
            break;
        }
        if (IncomingCount(next) > 1 || gDrone_nodes[next].section_count > 1) {
            valid = false;
            break;
        }
        chain.push_back(next);
        n = next;
        // A chain longer than the number of nodes must repeat one, so this bounds the walk.
        if ((int)chain.size() > gNum_drone_nodes) {
            valid = false;
            break;
        }
    }
    if (!valid) {
        Say(3000, "NOT a valid path");
        return;
    }
    for (size_t i = 0; i < chain.size(); i++) {
        tDrone_node* at = &gDrone_nodes[chain[i]];
        at->flags |= kDrone_node_two_way;
        // For the chain 2, 5, 7 the return links are -1, 2 and 5. If 7 leads back to 2, the return
        // link of 2 is 7 instead.
        int back = i > 0 ? chain[i - 1] : (loop ? chain.back() : -1);
        if (at->section_count == 0) {
            at->sections[0] = tDrone_section{};
            at->sections[0].link_node = -1;
        }
        at->sections[1] = tDrone_section{};
        at->sections[1].link_node = (int16_t)back;
        // Both slots count even if one holds -1, so section 0 always means forward and section 1
        // back on a two-way node.
        at->section_count = 2;
    }
    Changed();
    Say(3000, "OK, valid path");
}

void PlaceDroneOnNode() {
    if (RefuseElastic()) {
        return;
    }
    int node = NearNodeOrSay();
    if (node < 0) {
        return;
    }
    if (gDrone_nodes[node].drone_type >= 0) {
        Say(3000, "Node #%d already occupied. Try selecting it.", node);
        return;
    }
    if (gNum_drones >= kMax_drones || gNum_drone_types == 0) {
        Say(3500, "Diz drone limit reached");
        return;
    }
    int type = gDrone_selected_type >= 0 ? gDrone_selected_type : 0;
    // Marks the node as occupied and comes before InitDroneSpec, which is given the node but not
    // the type.
    gDrone_nodes[node].drone_type = (int16_t)type;
    tDrone_spec* drone = &gDrone_specs[gNum_drones];
    drone->index = gNum_drones;
    InitDroneSpec(drone, node);
    // Raised only after the new spec is set up, so the count never covers an uninitialised drone.
    gNum_drones++;
    LoadDroneResources(drone);
    NewDroneState(drone, eDrone_state_reset);
    gDrone_selected_drone = drone->index;
    gDrone_selected_type = type;
    WriteDronePaths();
}

void NextDroneType() { ChangeSelectedType(1); }
void PreviousDroneType() { ChangeSelectedType(-1); }

void SaveDronePaths() {
    if (!RefuseHidden()) {
        WriteDronePaths();
    }
}

void UpdateDroneEditorDisplays(uint32_t now) {
    // The car moves between calls, so the ribbon is rebuilt each time while elastic is on. It is
    // never part of the static model.
    if (gDrone_elastic_active && gElastic_actor != nullptr && gDrone_selected_node >= 0 &&
        gDrone_selected_node < gNum_drone_nodes) {
        tMesh mesh;
        AddRibbon(&mesh, gDrone_nodes[gDrone_selected_node].position, CarPosition(), gSection_materials[0],
                  gSection_materials[1]);
        FillModel(gElastic_actor, mesh);
        gElastic_actor->render_style = BR_RSTYLE_FACES;
    }
    if (gRebuild_node >= 0 && now >= gRebuild_time) {
        // Cleared before the rebuild, so the box returns to its ordinary colour.
        gRebuild_node = -1;
        RebuildDisplay();
    }
    if (gDrone_paths_shown && gDrone_selected_drone >= 0 && gDrone_selected_drone < gNum_drones) {
        // Blinks on a one-second cycle: at 12650 the remainder is 650 and the drone is drawn
        // normally, at 12800 it is 800 and its bounding faces are drawn.
        gDrone_specs[gDrone_selected_drone].root_actor->render_style =
            now % 1000 <= 700 ? BR_RSTYLE_FACES : BR_RSTYLE_BOUNDING_FACES;
    }
}

void DisposeDroneEditor() {
    // The model is reached through the actor, so it is released first and the actor last. The
    // materials follow, once no model refers to them.
    for (br_actor** actor : {&gStatic_actor, &gElastic_actor}) {
        if (*actor != nullptr) {
            BrModelRemove((*actor)->model);
            BrModelFree((*actor)->model);
            BrActorFree(*actor);
            *actor = nullptr;
        }
    }
    for (br_material** material :
         {&gNode_material, &gSection_materials[0], &gSection_materials[1], &gTwo_way_material, &gRebuild_material}) {
        if (*material != nullptr) {
            BrMaterialRemove(*material);
            BrMaterialFree(*material);
            *material = nullptr;
        }
    }
    gDrone_paths_shown = 0;
    gDrone_elastic_active = 0;
    gDrone_selected_node = gDrone_selected_drone = gDrone_selected_type = -1;
    gRebuild_node = -1;
}
