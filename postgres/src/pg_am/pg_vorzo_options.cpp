// The 18 integer index options: registered under the library's own option
// kind when the library is loaded, parsed by the server into the option
// record that a build applies over the configuration tables.
#include <cstddef>

#include "pg_am/pg_vorzo_am.h"
#include "pg_core/vorzo_pg_config.h"

namespace
{
relopt_kind vorzo_relopt_kind;
bool registered = false;

struct Option
{
    const char* name;
    const char* description;
    int maximum;
    int offset;
};

#define VORZO_OPTION(field, description, maximum)                                                                        \
    {                                                                                                                  \
#field, description, maximum, (int)offsetof(VorzoPgIndexOptions, field)                                        \
    }

// Fingerprint part sizes above 1024 words do not fit the core's sizes, and
// thread counts are bounded so that no index can ask for a thread bomb.
const Option options[] = {
    VORZO_OPTION(treat_x_as_pseudoatom, "read X atoms as pseudoatoms", 1),
    VORZO_OPTION(ignore_closing_bond_direction_mismatch, "ignore direction marks that disagree on ring closures", 1),
    VORZO_OPTION(ignore_stereocenter_errors, "keep structures with invalid stereocentres", 1),
    VORZO_OPTION(stereochemistry_bidirectional_mode, "read wedges from both of their ends", 1),
    VORZO_OPTION(stereochemistry_detect_haworth_projection, "read Haworth projections", 1),
    VORZO_OPTION(ignore_cistrans_errors, "keep structures with invalid cis-trans bonds", 1),
    VORZO_OPTION(allow_non_unique_dearomatization, "accept aromatic systems with several Kekule forms", 1),
    VORZO_OPTION(zero_unknown_aromatic_hydrogens, "give aromatic atoms of unknown hydrogen count none", 1),
    VORZO_OPTION(reject_invalid_structures, "fail on a structure that cannot be indexed instead of skipping it", 1),
    VORZO_OPTION(ignore_bad_valence, "keep structures with bad valences", 1),
    VORZO_OPTION(use_chem_similarity, "use the chemical similarity fingerprint", 1),
    VORZO_OPTION(fp_ord_size, "ordinary fingerprint part in 8-byte words", 1024),
    VORZO_OPTION(fp_any_size, "any-bond fingerprint part in 8-byte words", 1024),
    VORZO_OPTION(fp_tau_size, "tautomer fingerprint part in 8-byte words", 1024),
    VORZO_OPTION(fp_sim_size, "similarity fingerprint part in 8-byte words", 1024),
    VORZO_OPTION(sub_screening_max_bits, "query bits used in substructure screening", 2000000000),
    VORZO_OPTION(sim_screening_pass_mark, "pass mark of similarity screening", 2000000000),
    VORZO_OPTION(nthreads, "threads of index builds and scans (0: the backend only)", 256),
};

const int option_count = (int)(sizeof(options) / sizeof(options[0]));
relopt_parse_elt parse_table[option_count];
} // namespace

namespace vorzo_pg
{

void registerIndexOptions()
{
    if (registered)
        return;
    vorzo_relopt_kind = add_reloption_kind();
    for (int i = 0; i < option_count; i++)
    {
        // The default -1 lies outside every range: only an option left out
        // has it, and it leaves the configuration's value in force.
        add_int_reloption(vorzo_relopt_kind, options[i].name, options[i].description, -1, 0, options[i].maximum,
                          AccessExclusiveLock);
        parse_table[i].optname = options[i].name;
        parse_table[i].opttype = RELOPT_TYPE_INT;
        parse_table[i].offset = options[i].offset;
    }
    registered = true;
}

} // namespace vorzo_pg

bytea* vorzo_options(Datum reloptions, bool validate)
{
    return (bytea*)build_reloptions(reloptions, validate, vorzo_relopt_kind, sizeof(VorzoPgIndexOptions), parse_table,
                                    option_count);
}
