// Placeholder until the SQLite engine lands.
