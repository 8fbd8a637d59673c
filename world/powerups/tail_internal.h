// What the power-up object files share about the tail.
#ifndef WORLD_POWERUPS_TAIL_INTERNAL_H
#define WORLD_POWERUPS_TAIL_INTERNAL_H

struct br_model;
struct tCar_spec;
struct tCollision_object;

enum { kMax_tail_links = 20 };
// The chain of links over two models (the loader, tests): the last link
// is the ball.
void BuildTail(br_model* link, br_model* ball, int links);
// The "TAIL" folder's "TAILLINK" and "TAILBALL" (fatal 117 when missing).
void LoadTail();
// Race end: out of the world and the physics, never placed.
void DisposeTail();
int TailLinkCount();
tCollision_object* TailBody(int n);
// The car dragging the tail, or null.
tCar_spec* TailCar();

#endif
