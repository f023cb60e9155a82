#pragma once

// Registers the factory lines of the companions. A familiar made by the factory (a client building one from the
// network) has no player and no kind yet: its first replicated state names both.
void registerCharacterKinds();
