// StandardizeOptions: the switches that select the steps of the molecule
// standardizer, read from an option text of words.
#pragma once

#include "base/exception.h"

namespace tarvic
{

// 42 switches, all off by default. Their order is the order in which the
// standardizer runs the steps they select, whatever the order of the words.
class StandardizeOptions
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "standardize options");

    static const int COUNT = 42;

    StandardizeOptions();

    void reset();

    // Switches on the flag of every option word of a zero-terminated text;
    // words are separated by white space and compared ignoring the case of
    // ASCII letters; a word that is no option word is ignored. Never
    // switches a flag off. A null text is refused with the scanner's error.
    void parseFromString(const char* text);

    // The flag at a position of the table (0 to COUNT - 1) and its word.
    bool& flag(int position);
    bool flag(int position) const;
    static const char* word(int position);

    bool standardize_stereo;                  //  0 "standardize-stereo"
    bool standardize_charges;                 //  1 "standardize-charges"
    bool center_molecule;                     //  2 "center-molecule"
    bool remove_single_atom_fragments;        //  3 "remove-single-atom-fragments"
    bool keep_smallest_fragment;              //  4 "keep-smallest-fragment"
    bool keep_largest_fragment;               //  5 "keep-largest-fragment"
    bool remove_largest_fragment;             //  6 "remove-largest-fragment"
    bool make_non_h_atoms_c_atoms;            //  7 "make-non-h-atoms-c-atoms"
    bool make_non_h_atoms_a_atoms;            //  8 "make-non-h-atoms-a-atoms"
    bool make_non_c_h_atoms_q_atoms;          //  9 "make-non-c-h-atoms-q-atoms"
    bool make_all_bonds_single;               // 10 "make-all-bonds-single"
    bool clear_coordinates;                   // 11 "clear-coordinates"
    bool fix_coordinate_dimension;            // 12 "fix-coordinate-dimension"
    bool straighten_triple_bonds;             // 13 "straighten-triple-bonds"
    bool straighten_allenes;                  // 14 "straighten-allenes"
    bool clear_molecule;                      // 15 "clear-molecule"
    bool remove_molecule;                     // 16 "remove-molecule"
    bool clear_stereo;                        // 17 "clear-stereo"
    bool clear_enhanced_stereo;               // 18 "clear-enhanced-stereo"
    bool clear_unknown_stereo;                // 19 "clear-unknown-stereo"
    bool clear_unknown_atom_stereo;           // 20 "clear-unknown-atom-stereo"
    bool clear_unknown_cis_trans_bond_stereo; // 21 "clear-unknown-cis-trans-bond-stereo"
    bool clear_cis_trans_bond_stereo;         // 22 "clear-cis-trans-bond-stereo"
    bool set_stereo_from_coordinates;         // 23 "set-stereo-from-coordinates"
    bool reposition_stereo_bonds;             // 24 "reposition-stereo-bonds"
    bool reposition_axial_stereo_bonds;       // 25 "reposition-axial-stereo-bonds"
    bool fix_direction_of_wedge_bonds;        // 26 "fix-direction-of-wedge-bonds"
    bool clear_charges;                       // 27 "clear-charges"
    bool clear_pi_bonds;                      // 28 "clear-pi-bonds"
    bool clear_highlight_colors;              // 29 "clear-highlight-colors"
    bool clear_query_info;                    // 30 "clear-query-info"
    bool clear_atom_labels;                   // 31 "clear-atom-labels"
    bool clear_bond_labels;                   // 32 "clear-bond-labels"
    bool neutralize_bonded_zwitterions;       // 33 "neutralize-bonded-zwitterions"
    bool clear_unusual_valence;               // 34 "clear-unusual_valence"
    bool clear_isotopes;                      // 35 "clear-isotopes"
    bool clear_dative_bonds;                  // 36 "clear-dative-bonds"
    bool clear_hydrogen_bonds;                // 37 "clear-hydrogen-bonds"
    bool localize_markush_r_atoms_on_rings;   // 38 "localize-markush-r-atoms-on-rings"
    bool create_coordination_bonds;           // 39 "create-coordination-bonds"
    bool create_hydrogen_bonds;               // 40 "create-hydrogen-bonds"
    bool remove_extra_stereo_bonds;           // 41 "remove-extra-stereo-bonds"
};

} // namespace tarvic
