// Registers every game component with the engine's type registry (filled as components land).
