// Preparing the game's folder: its archive unpacked into loose files once,
// and one backup of its opponent file kept.
#ifndef INSTALLER_DATA_FOLDER_H
#define INSTALLER_DATA_FOLDER_H

#include <string>
#include <vector>

// Unpacks data.twt into the folder data, then renames it data.twat (or
// deletes it when data.twat exists). The archive is checked whole first and
// renamed only once every entry is written whole; a refusal or a failed write
// is noted and keeps the archive. An entry that would replace the opponent
// file with other bytes is written only once that file is backed up (or its
// backup already holds the same bytes). Nothing happens without data.twt.
void UnpackDataArchive(std::vector<std::string>* notes);

// Copies the opponent file to data\OPPONENT.OLD unless a backup exists (in
// any case); a failure, or a backup that is not a regular file, is noted.
// True when a sound backup stands there afterwards.
bool BackUpOpponentFile(std::vector<std::string>* notes);

// Whether data\OPPONENT.OLD is a regular file of its own (not a folder, nor
// a link to anything).
bool OpponentBackupIsRegularFile();

#endif
