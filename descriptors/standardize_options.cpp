// StandardizeOptions: the table of option words and the option text reader.
#include "descriptors/standardize_options.h"

#include "base/array.h"
#include "base/red_black_string_map.h"
#include "base/reusable_variables_pool.h"
#include "io/scanner.h"

namespace tarvic
{

namespace
{
    // Pairs an option word with a pointer to the flag it controls, so that resetting, indexing and
    // parsing all run from one table. A new flag needs a row and a matching COUNT: too many rows
    // do not compile, but a missing row does, and leaves a null word and a null member pointer at
    // the end.
    struct OptionWord
    {
        const char* word;
        // A pointer to member names the flag without an object; this->* binds it to the instance
        // in use.
        bool StandardizeOptions::*member;
    };

    // In flag order; "clear-unusual_valence" has its underscore.
    const OptionWord option_words[StandardizeOptions::COUNT] = {
        {"standardize-stereo", &StandardizeOptions::standardize_stereo},
        {"standardize-charges", &StandardizeOptions::standardize_charges},
        {"center-molecule", &StandardizeOptions::center_molecule},
        {"remove-single-atom-fragments", &StandardizeOptions::remove_single_atom_fragments},
        {"keep-smallest-fragment", &StandardizeOptions::keep_smallest_fragment},
        {"keep-largest-fragment", &StandardizeOptions::keep_largest_fragment},
        {"remove-largest-fragment", &StandardizeOptions::remove_largest_fragment},
        {"make-non-h-atoms-c-atoms", &StandardizeOptions::make_non_h_atoms_c_atoms},
        {"make-non-h-atoms-a-atoms", &StandardizeOptions::make_non_h_atoms_a_atoms},
        {"make-non-c-h-atoms-q-atoms", &StandardizeOptions::make_non_c_h_atoms_q_atoms},
        {"make-all-bonds-single", &StandardizeOptions::make_all_bonds_single},
        {"clear-coordinates", &StandardizeOptions::clear_coordinates},
        {"fix-coordinate-dimension", &StandardizeOptions::fix_coordinate_dimension},
        {"straighten-triple-bonds", &StandardizeOptions::straighten_triple_bonds},
        {"straighten-allenes", &StandardizeOptions::straighten_allenes},
        {"clear-molecule", &StandardizeOptions::clear_molecule},
        {"remove-molecule", &StandardizeOptions::remove_molecule},
        {"clear-stereo", &StandardizeOptions::clear_stereo},
        {"clear-enhanced-stereo", &StandardizeOptions::clear_enhanced_stereo},
        {"clear-unknown-stereo", &StandardizeOptions::clear_unknown_stereo},
        {"clear-unknown-atom-stereo", &StandardizeOptions::clear_unknown_atom_stereo},
        {"clear-unknown-cis-trans-bond-stereo", &StandardizeOptions::clear_unknown_cis_trans_bond_stereo},
        {"clear-cis-trans-bond-stereo", &StandardizeOptions::clear_cis_trans_bond_stereo},
        {"set-stereo-from-coordinates", &StandardizeOptions::set_stereo_from_coordinates},
        {"reposition-stereo-bonds", &StandardizeOptions::reposition_stereo_bonds},
        {"reposition-axial-stereo-bonds", &StandardizeOptions::reposition_axial_stereo_bonds},
        {"fix-direction-of-wedge-bonds", &StandardizeOptions::fix_direction_of_wedge_bonds},
        {"clear-charges", &StandardizeOptions::clear_charges},
        {"clear-pi-bonds", &StandardizeOptions::clear_pi_bonds},
        {"clear-highlight-colors", &StandardizeOptions::clear_highlight_colors},
        {"clear-query-info", &StandardizeOptions::clear_query_info},
        {"clear-atom-labels", &StandardizeOptions::clear_atom_labels},
        {"clear-bond-labels", &StandardizeOptions::clear_bond_labels},
        {"neutralize-bonded-zwitterions", &StandardizeOptions::neutralize_bonded_zwitterions},
        {"clear-unusual_valence", &StandardizeOptions::clear_unusual_valence},
        {"clear-isotopes", &StandardizeOptions::clear_isotopes},
        {"clear-dative-bonds", &StandardizeOptions::clear_dative_bonds},
        {"clear-hydrogen-bonds", &StandardizeOptions::clear_hydrogen_bonds},
        {"localize-markush-r-atoms-on-rings", &StandardizeOptions::localize_markush_r_atoms_on_rings},
        {"create-coordination-bonds", &StandardizeOptions::create_coordination_bonds},
        {"create-hydrogen-bonds", &StandardizeOptions::create_hydrogen_bonds},
        {"remove-extra-stereo-bonds", &StandardizeOptions::remove_extra_stereo_bonds},
    };
} // namespace

StandardizeOptions::StandardizeOptions()
{
    reset();
}

void StandardizeOptions::reset()
{
    // Flags are reached through the table, so a flag without a row would not be reset here.
    for (int i = 0; i < COUNT; i++)
        this->*option_words[i].member = false;
}

// Gives a reference into this object, so a caller can set the flag by assignment; it is valid only
// as long as the object lives. Positions run from 0 to COUNT - 1 in table order, so flag(1) is
// standardize_charges.
bool& StandardizeOptions::flag(int position)
{
    // The check has to come before the table is indexed, since a position of -1 or COUNT would
    // read outside it.
    if (position < 0 || position >= COUNT)
        throw Error("no option at this position");
    return this->*option_words[position].member;
}

// Returns a copy, so a const object can be read by position but not changed.
bool StandardizeOptions::flag(int position) const
{
    if (position < 0 || position >= COUNT)
        throw Error("no option at this position");
    return this->*option_words[position].member;
}

// The pointer leads to a string literal, which lives as long as the program and must not be freed.
// The position matches that of flag(), so word(2), "center-molecule", names the flag that flag(2)
// returns.
const char* StandardizeOptions::word(int position)
{
    if (position < 0 || position >= COUNT)
        throw Error("no option at this position");
    return option_words[position].word;
}

// Flags are only switched on, never off, so options from several calls add up; call reset() first
// for a fresh start. The text "clear-stereo clear-isotopes" takes two turns of the loop and sets
// two flags.
void StandardizeOptions::parseFromString(const char* text)
{
    BufferScanner scanner(text);
    POOLED_LOCAL(Array<char>, word);

    // Leading blanks go before the end test, so a text of blanks alone never enters the loop.
    scanner.skipSpace();
    while (!scanner.isEOF())
    {
        scanner.skipSpace();
        scanner.readWord(word, nullptr);
        // A word that matches no row sets nothing and raises no error. The spelling has to be that
        // of the table: "clear-unusual-valence", with a hyphen in place of the underscore, finds
        // no row.
        for (int i = 0; i < COUNT; i++)
            if (redBlackAsciiCaseCompare(word.ptr(), option_words[i].word) == 0)
            {
                this->*option_words[i].member = true;
                break;
            }
        // Trailing blanks must be gone before the loop tests for the end, or a text ending in a
        // blank would start one more turn with no word left to read.
        scanner.skipSpace();
    }
}

} // namespace tarvic
