// The power-ups over the network: contents 22 (got, held, lost) and 35 (a
// repulse).
#ifndef WORLD_POWERUPS_POWERUP_NET_H
#define WORLD_POWERUPS_POWERUP_NET_H

#include <cstdint>

struct tCar_spec;

enum {
    kPowerup_message_got = 0,
    kPowerup_message_held = 1,
    kPowerup_message_lost = 2,
    kNet_powerup_contents_type = 22,
    kNet_repulse_contents_type = 35,
};

// Sends a power-up message of the car's player to everybody (guaranteed).
void NetSendPowerupMessage(tCar_spec* car, int powerup, int sub_kind, int time_ms);
// The host: what every car holds, as "held" messages.
void BroadcastHeldPowerups();
// Receives contents 22; a message of the wrong size, from a player without
// a car or with a number outside the table is dropped.
void ReceivePowerupMessage(const uint8_t* contents);
// Contents 35: the sender's repulse runs on its car here.
void NetSendRepulse(tCar_spec* car, int powerup);
void RepulseFromNet(const uint8_t* contents);
// Whether the current network game gives gifts.
int NetGameGivesGifts();

#endif
