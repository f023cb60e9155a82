#pragma once

struct NetGameEvent;
class Message;

// One game event of an SV_GAME_EVENTS message: the kind (3 bits), then for the combat texts (kinds 0 and 1)
// x and y (32 bits each), for kind 0 the unit's net id (32 bits), the text, the style (5 bits), flagA and flagB
// (1 bit each); for kind 6 valueA and valueB (8 bits each), flag (1 bit) and amount (32 bits). The other kinds
// carry nothing more. Which clients get an event is the sender's business and does not travel.
void writeGameEvent(Message& message, const NetGameEvent& event);
// Reads one event written by writeGameEvent; false when the message ran out.
bool readGameEvent(Message& message, NetGameEvent& event);
