// The session the core's search, index and conversion fuzz programs run
// their inputs in, and the settings it starts with.
#pragma once

namespace core_fuzz
{

// What a program's session takes beyond the common settings.
struct SessionSettings
{
    // The context's time limit of 1 s, so that no input runs unbounded.
    bool time_limit = true;
    // The three tautomer rules the tautomer searches read.
    bool tautomer_rules = false;
};

// Selects the session the program's inputs share. The first call makes it:
// context 0, every structure flag off, small fingerprint parts, and the
// settings asked for (later calls only select it).
void useSession(const SessionSettings& settings);

} // namespace core_fuzz
