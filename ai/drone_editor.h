// The drone path editor's commands (no key is bound to them: a developer's
// build calls them), its state and its displays.
#ifndef AI_DRONE_EDITOR_H
#define AI_DRONE_EDITOR_H

#include <cstdint>

extern int gDrone_elastic_active;
// The node the elastic starts from (-1 none), the selected drone and type.
extern int gDrone_selected_node;
extern int gDrone_selected_drone;
extern int gDrone_selected_type;

// Each answers with a head-up message.
void ShowDronePaths();
void HideDronePaths();
void SelectNearestDrone();
void NewDroneNode();
void StartDroneElastic();
void DropDroneNode();
void LinkDroneToNode();
void CancelDroneElastic();
void MoveDroneNode();
void DeleteDroneNode();
void ShowDroneNodeNumber();
void ShowDroneNodeFlags();
void ToggleDroneNodeSmall();
void CheckDronePath();
void PlaceDroneOnNode();
void NextDroneType();
void PreviousDroneType();
void SaveDronePaths();

// The drones' frame: the elastic line, a pending rebuild, the selected
// drone's blink.
void UpdateDroneEditorDisplays(uint32_t now);
// The race's end: the displays and the editor's state go.
void DisposeDroneEditor();

#endif
