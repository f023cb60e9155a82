#pragma once

// Registers the factory line of the replicated one-shot events. The authority makes them with the make...NetEvent
// functions; a client makes its copy from the network, an empty 1 x 1 event that its first state fills.
void registerNetEventKinds();
