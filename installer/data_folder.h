// Preparing the game's folder: its archive unpacked into loose files once,
// and one backup of its opponent file kept.
#ifndef INSTALLER_DATA_FOLDER_H
#define INSTALLER_DATA_FOLDER_H

#include <string>
#include <vector>

// Unpacks data.twt into the folder data, then renames it data.twat (or
// deletes it when data.twat exists). The archive is checked whole first and
// renamed only once every entry is written whole; a refusal or a failed write
// is noted and keeps the archive. Nothing happens without data.twt.
void UnpackDataArchive(std::vector<std::string>* notes);

// Copies the opponent file to data\OPPONENT.OLD unless a backup exists (in
// any case); a failure is noted.
void BackUpOpponentFile(std::vector<std::string>* notes);

#endif
