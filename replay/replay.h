// The action replay's and the movie export's services used elsewhere.
#ifndef REPLAY_REPLAY_H
#define REPLAY_REPLAY_H

// Fills the movie export settings that the options file left unset.
void SetMovieExportDefaults();

#endif
