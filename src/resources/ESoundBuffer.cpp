/*
 * Gives a newly constructed sound buffer the placeholder name "UNDEFINED".
 */
#include "resources/ESoundBuffer.h"

ESoundBuffer::ESoundBuffer()
    : name("UNDEFINED")
{
}
