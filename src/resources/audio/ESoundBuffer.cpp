/*
 * A new buffer carries the name UNDEFINED until another is assigned.
 */
#include "resources/audio/ESoundBuffer.h"

ESoundBuffer::ESoundBuffer()
    : name("UNDEFINED")
{
}
