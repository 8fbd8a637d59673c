// The head-up view modes of the cockpit and the change from one to another.
#ifndef GAME_HEADUP_VIEW_H
#define GAME_HEADUP_VIEW_H

// The head-up view mode (the mirror is drawn in mode 2).
extern int gHeadup_view_mode;
// 1 while a change of the head-up view mode is in progress (the frame
// computes no screen shake meanwhile).
extern int gHeadup_view_changing;
// The race loop's step of a change in progress: the view comes to rest
// (no view offset, no shake) in the new mode's view rectangle, and the
// change ends.
void DoHeadupViewChange();

#endif
