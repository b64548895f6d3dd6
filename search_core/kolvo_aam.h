// KolvoAAM: the atom-to-atom mapping object of a reaction search context.
// It loads one reaction, clears or assigns its mapping numbers by a mode
// word and writes the result as an rxnfile.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "reaction/reaction.h"

namespace tarvic
{
class Scanner;
}

namespace vorzo_core
{

class VorzoContext;

class KolvoAAM
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "kolvo AAM");

    explicit KolvoAAM(VorzoContext& context);

    KolvoAAM(const KolvoAAM&) = delete;
    KolvoAAM& operator=(const KolvoAAM&) = delete;

    // The reaction as read: no consistency check, no aromatization.
    void loadReaction(tarvic::Scanner& scanner);
    void loadReaction(const tarvic::Array<char>& text);
    void loadReaction(const char* text);

    // CLEAR removes every mapping number; DISCARD maps afresh; KEEP keeps
    // the numbers present and maps only unmapped atoms; ALTER remaps all,
    // starting from the present numbers. Letter case is ignored.
    void parse(const char* mode);

    // The reaction as an rxnfile, laid out when some molecule lacks
    // coordinates.
    void getResult(tarvic::Array<char>& out);

    tarvic::Reaction& getReaction()
    {
        return _reaction;
    }

private:
    VorzoContext* _context;
    tarvic::Reaction _reaction;
};

} // namespace vorzo_core
