/*
 * Runs three swap countdowns: a swap starts one and puts the others at rest, and stepping lowers
 * each until it rests.
 */
#include "player/Player.h"

void Player::startSwapTimer(int kind)
{
    // The order must follow the SWAP_ values, since kind is the index.
    std::int32_t* timers[] = { &meleeSwapTimer, &rangedSwapTimer, &spellSwapTimer };
    if (kind < SWAP_MELEE || kind > SWAP_SPELL)
        return;
    for (int i = 0; i < 3; ++i)
        *timers[i] = i == kind ? SWAP_TIMER_START : SWAP_TIMER_REST;
}

void Player::stepSwapTimers()
{
    for (std::int32_t* timer : { &meleeSwapTimer, &rangedSwapTimer, &spellSwapTimer })
        if (*timer > SWAP_TIMER_REST)
            --*timer;
}
