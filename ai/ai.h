// Opponents, drones and pedestrians: the services used elsewhere.
#ifndef AI_AI_H
#define AI_AI_H

// The content sets: the pedestrian folder and the variants of the game's
// texts, sounds, pixelmaps and power-up file.
void SelectPedsContent();
void SelectZombiesContent();
void SelectBloodContent();
void SelectAliensContent();

// Clears the pursuit readiness of an entry of the opponent list.
void ResetOpponentPursuitLevel(int opponent_index);

#endif
