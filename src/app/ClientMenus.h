#pragma once

class Client;

// The screen that takes the four controller slots' actions (directions, confirms) in this step. While the
// window has the focus it is the first that applies of: the unlock cards shown, the options menu open or fading
// out, the online menu open, the title screen up; otherwise the running game. Without the focus nobody takes
// them: keys typed into another window never reach a menu or a player.
enum class ControllerScreen { NONE, UNLOCKS, OPTIONS, ONLINE, TITLE, GAME };
ControllerScreen controllerScreen(const Client& client);
