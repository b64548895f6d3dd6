// The pKa model: its built-in tables, the atom descriptors, the two
// estimates and the builder of the fingerprint tables.
#include "descriptors/molecule_pka_model.h"

#include <cstdio>
#include <cstring>

#include "base/obj_array.h"
#include "base/os_sync.h"
#include "base/red_black_string_map.h"
#include "base/reusable_variables_pool.h"
#include "formats/molfile_loader.h"
#include "formats/sdf_loader.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/base_molecule.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_automorphism_search.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

// One row of the pattern model: an acid site, its pKa and the pattern of its
// conjugate base, which takes up a proton at the same pKa. The site is the
// pattern's first atom.
struct SimplePkaRow
{
    // SMARTS text. "!H0" asks for at least one hydrogen on the site, and "$(...)" describes its
    // surroundings without adding atoms to the pattern.
    const char* acid;
    float pka;
    const char* base;
};

// The order of the rows matters, as the first one that fits an atom decides. Special surroundings
// therefore stand before general ones: the acid oxygen of benzoic acid meets the row of 4.2 first,
// that of acetic acid passes it and gets 4.8, and the alcohol oxygen of ethanol gets as far as
// 15.5. A new row must go before any broader row that would also match its site.
const SimplePkaRow simple_pka_model[] = {
    {"[F;!H0]", 3.18f, "[F-]"},
    {"[Cl;!H0]", -6.5f, "[Cl-]"},
    {"[Br;!H0]", -8.5f, "[Br-]"},
    {"[I;!H0]", -9.0f, "[I-]"},
    {"[c;!H0]", 43.0f, "[c-]"},
    {"[$([C]#N);!H0]", 9.3f, "[$([C-]#N)]"},
    {"[C;!H0]", 50.0f, "[C-]"},
    {"[nH;!H0]", 16.5f, "[n-]"},
    {"[$([N]=N=*);!H0]", -99.99f, "[$([N-]=N=*)]"},
    {"[$([N]C=O);!H0]", 22.0f, "[$([N-]C=O)]"},
    {"[$([N]S(=O)=O);!H0]", 10.1f, "[$([N-]S(=O)=O)]"},
    {"[N;!H0]", 32.5f, "[N-]"},
    {"[nH2+;!H0]", -3.8f, "[nH]"},
    {"[nH+;!H0]", 5.23f, "[n]"},
    {"[$([NH+]#*);!H0]", -12.0f, "[$([N]#*)]"},
    {"[$([NH+]=C(N)N);!H0]", 14.4f, "[$([N]=C(N)N)]"},
    {"[$([NH+]=C(N)a);!H0]", 11.6f, "[$([N]=C(N)a)]"},
    {"[$([NH+]=CN);!H0]", 12.4f, "[$([N]=CN)]"},
    {"[$([NH+]=*);!H0]", -99.99f, "[$([N]=*)]"},
    {"[$([NH+]a);!H0]", 4.69f, "[$([N]a)]"},
    {"[$([NH+]C=O);!H0]", 4.74f, "[$([N]C=O)]"},
    {"[$([NH+]C=N);!H0]", -99.99f, "[$([N]C=N)]"},
    {"[$([NH+]S(=O)=O);!H0]", -99.99f, "[$([N]S(=O)=O)]"},
    {"[NH+;!H0]", 10.5f, "[N]"},
    {"[NH2+;!H0]", 11.1f, "[$([N](C)C)]"},
    {"[NH3+;!H0]", 10.6f, "[NH2]"},
    {"[NH4+;!H0]", 9.25f, "[NH3]"},
    {"[OH2;!H0]", 15.7f, "[OH-]"},
    {"[$([O]c);!H0]", 10.0f, "[O-]a"},
    {"[$([O]C(=O)[O-]);!H0]", 10.33f, "[$([O-]C(=O)[O-])]"},
    {"[$([O]C(=O)a);!H0]", 4.2f, "[$([O-]C(=O)a)]"},
    {"[$([O]C=O);!H0]", 4.8f, "[$([O-]C=O)]"},
    {"[$([O]C);!H0]", 15.5f, "[$([O-]C)]"},
    {"[$([O]N(=O)=O);!H0]", -1.4f, "[$([O-]N(=O)=O)]"},
    {"[$([O][N+]=O);!H0]", -12.0f, "[$([O-][N+]=O)]"},
    {"[$([O]NC=O);!H0]", 9.4f, "[$([O-]NC=O)]"},
    {"[$([O]N=*);!H0]", 12.34f, "[$([O-]N=*)]"},
    {"[$([O]N(*)*);!H0]", 5.2f, "[$([O-]N(*)*)]"},
    {"[$([O]N);!H0]", 5.96f, "[$([O-]N)]"},
    {"[$([O]P([O-])([O-]));!H0]", 12.5f, "[$([O-]P([O-])([O-]))]"},
    {"[$([O]P([O-])=O);!H0]", 6.7f, "[$([O-]P([O-])=O)]"},
    {"[$([O]P=O);!H0]", 2.0f, "[$([O-]P=O)]"},
    {"[$([O]P[O-]);!H0]", 99.99f, "[$([O-]P[O-])]"},
    {"[$([O]Pa);!H0]", 2.1f, "[$([O-]Pa)]"},
    {"[$([O]P);!H0]", 3.08f, "[$([O-]P)]"},
    {"[$([O]S(=O)(=O)[O-]);!H0]", 2.0f, "[$([O-]S(=O)(=O)[O-])]"},
    {"[$([O]S(=O)(=O));!H0]", -99.99f, "[$([O-]S(=O)(=O))]"},
    {"[$([O]S(=O)[O-]);!H0]", 7.2f, "[$([O-]S(=O)[O-])]"},
    {"[$([O]S(=O));!H0]", 1.8f, "[$([O-]S(=O))]"},
    {"[O;!H0]", 99.99f, "[O-]"},
    {"[OH+;!H0]", -1.74f, "[O]"},
    {"[P;!H0]", 29.0f, "[P-]"},
    {"[P+;!H0]", -13.0f, "[P]"},
    {"[$([S]*=O);!H0]", 3.52f, "[$([S-]*=O)]"},
    {"[$([S]a);!H0]", 6.52f, "[$([S-]a)]"},
    {"[SH2;!H0]", 7.0f, "[SH-]"},
    {"[S;!H0]", 12.0f, "[S-]"},
    {"[SH+;!H0]", -7.0f, "[S]"},
};

// One row of the fingerprint model: kind 0 acid, 1 basic; the fingerprint;
// the mean of its measured pKa values and their largest deviation from it.
struct AdvancedPkaRow
{
    int kind;
    // Must equal, character for character, what getAtomLocalFingerprint writes, with "|" between
    // the levels. A change to the features, their order or the walk makes the stored rows
    // unreachable.
    const char* fingerprint;
    float mean;
    float deviation;
};

// The measured rows of levels 0 to 2. Where a row's deviation was not
// measured it stands at 0; the estimate reads only the mean.
const AdvancedPkaRow advanced_pka_model[] = {
    {0, "8200022210000", 5.31f, 10.19f},
    {0, "7300021310000", 8.94f, 7.84f},
    {0, "6400020401000", 8.76f, 4.51f},
    {0, "6400020410000", 10.21f, 0.0f},
    {0, "16200022210000", 6.72f, 3.77f},
    {0, "6400020411000", 12.84f, 2.80f},
    {0, "7300021311000", 1.72f, 0.55f},
    {0, "6400020420000", 6.93f, 3.75f},
    {0, "33500020531000", 6.27f, 0.0f},
    {0, "7300021320000", 7.08f, 4.58f},
    {0, "82-10023110000", 3.06f, 1.23f},
    {1, "7300021310000", 7.52f, 7.77f},
    {1, "7300021320000", 7.77f, 11.57f},
    {1, "7300021311000", 5.39f, 8.91f},
    {1, "7300021330000", 7.84f, 6.14f},
    {1, "82-10023110000", 4.65f, 0.0f},
    {1, "7410020421000", 0.79f, 0.0f},
    {1, "7410020410000", 8.86f, 0.0f},
    {0, "8200022210000|6400020421000", 4.82f, 5.80f},
    {0, "8200022210000|6400020410000", 10.33f, 0.0f},
    {1,
     "7300021330000|640002042000064000204300006400020430000|"
     "640002043000073000213300006400020420000640002043000064000204200006400020430000",
     6.66f, 0.0f},
};

// Taken from the arrays themselves, so rows can be added without adjusting a number.
const int simple_pka_model_size = (int)(sizeof(simple_pka_model) / sizeof(simple_pka_model[0]));
const int advanced_pka_model_size = (int)(sizeof(advanced_pka_model) / sizeof(advanced_pka_model[0]));

} // namespace

// The state shared by all estimates, in two halves that are loaded separately on first use: the
// patterns of the simple model and the fingerprint maps of the advanced one. buildPkaModel
// replaces only the second half.
struct MoleculePkaModel::_Model
{
    // Pattern i belongs to entry i of the pKa array of the same kind, so both must be filled and
    // cleared together.
    ObjArray<QueryMolecule> acidPatterns;
    ObjArray<QueryMolecule> basicPatterns;
    Array<float> acidPkas;
    Array<float> basicPkas;
    bool simpleModelReady = false;
    // Each fingerprint maps to two values: the mean in slot 0, which the estimate reads, and the
    // largest deviation in slot 1.
    RedBlackStringObjMap<Array<float>> advancedAcidPkas;
    RedBlackStringObjMap<Array<float>> advancedBasicPkas;
    // The level at which the last build met its threshold, or -1 if it never did; 0 also stands
    // here before any build.
    int builtLevel = 0;
    // Entry i is the worst deviation found at level i, kept only for levels that were followed by
    // a deeper one.
    Array<float> levelDeviations;
    bool advancedModelReady = false;
    // Held while a half of the model is loaded or rebuilt, so that the
    // first estimates of concurrent threads load it once.
    OsLock lock;
};

MoleculePkaModel::_Model MoleculePkaModel::_model;

namespace
{

// An existing entry is removed first, so the array holds just this mean and deviation. Pushing
// onto the old array would leave the old mean in slot 0, where the estimate reads it. With equal
// keys the last call wins.
void putEntry(RedBlackStringObjMap<Array<float>>& map, const char* key, float mean, float deviation)
{
    if (map.find(key))
        map.remove(key);
    Array<float>& values = map.value(map.insert(key));
    values.push(mean);
    values.push(deviation);
}

} // namespace

// Called with the model's lock held. The first pass parses the acid patterns, the second the
// conjugate bases, both in table order and with the same pKa per row. Clearing first lets a load
// that was broken off by an error start again from nothing.
void MoleculePkaModel::_loadSimplePkaModel()
{
    _Model& model = _model;
    model.acidPatterns.clear();
    model.basicPatterns.clear();
    model.acidPkas.clear();
    model.basicPkas.clear();
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < simple_pka_model_size; i++)
        {
            const SimplePkaRow& row = simple_pka_model[i];
            BufferScanner scanner(pass == 0 ? row.acid : row.base);
            SmilesLoader loader(scanner);
            loader.loadSMARTS(pass == 0 ? model.acidPatterns.push() : model.basicPatterns.push());
            (pass == 0 ? model.acidPkas : model.basicPkas).push(row.pka);
        }
    // Set last: if a pattern fails to parse, the flag stays false and the next estimate loads the
    // whole table again.
    model.simpleModelReady = true;
}

// Called with the model's lock held, and only while no tables are ready. Once buildPkaModel has
// finished, its tables stay in use and the built-in rows are not loaded over them.
void MoleculePkaModel::_loadAdvancedPkaModel()
{
    _Model& model = _model;
    model.advancedAcidPkas.clear();
    model.advancedBasicPkas.clear();
    for (int i = 0; i < advanced_pka_model_size; i++)
    {
        const AdvancedPkaRow& row = advanced_pka_model[i];
        if (row.kind != 0 && row.kind != 1)
            continue;
        putEntry(row.kind == 0 ? model.advancedAcidPkas : model.advancedBasicPkas, row.fingerprint, row.mean,
                 row.deviation);
    }
    model.advancedModelReady = true;
}

// Loads the chosen half of the model if needed, then runs its estimate. Results are appended to
// the four arrays, where entry i of a pKa array belongs to entry i of the site array of its kind.
// The molecule's charges are only read here; changing them is left to the caller.
void MoleculePkaModel::estimate_pKa(Molecule& mol, const IonizeOptions& options, Array<int>& acid_sites,
                                    Array<int>& basic_sites, Array<float>& acid_pkas, Array<float>& basic_pkas)
{
    if (options.pkaModel == IonizeOptions::PKA_MODEL_SIMPLE)
    {
        {
            // The flag is tested under the lock, so a second thread waits for a running load and
            // then finds it done. The inner block releases the lock before the estimate starts.
            OsLocker locker(_model.lock);
            if (!_model.simpleModelReady)
                _loadSimplePkaModel();
        }
        _estimate_pKa_Simple(mol, acid_sites, basic_sites, acid_pkas, basic_pkas);
    }
    else if (options.pkaModel == IonizeOptions::PKA_MODEL_ADVANCED)
    {
        {
            OsLocker locker(_model.lock);
            if (!_model.advancedModelReady)
                _loadAdvancedPkaModel();
        }
        _estimate_pKa_Advanced(mol, options, acid_sites, basic_sites, acid_pkas, basic_pkas);
    }
    else
        throw Error("Unsupported pKa model: %d", options.pkaModel);
}

// Matches all acid patterns and then all basic ones against the molecule. Both passes see the same
// charges, so a site found as an acid does not alter what the basic patterns find.
void MoleculePkaModel::_estimate_pKa_Simple(Molecule& mol, Array<int>& acid_sites, Array<int>& basic_sites,
                                            Array<float>& acid_pkas, Array<float>& basic_pkas)
{
    // Patterns with "c", "n" or "a" match only aromatic atoms, so a molecule in Kekule form is
    // aromatized first. This changes the caller's molecule.
    if (!mol.isAromatized())
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));

    // One cache of recursive-fragment results for all patterns of both
    // passes: the patterns share most of their fragments.
    MoleculeSubstructureMatcher::FragmentMatchCache cache;
    // The matcher keeps a pointer to the cache, which is declared before it and so outlives it.
    MoleculeSubstructureMatcher matcher(mol);
    matcher.aromaticityMatching = true;
    matcher.fragmentCache = &cache;

    // Emptied at the start of each pass, so one atom can be an acid site and a basic site, but
    // within a pass an earlier row shuts out the later ones. An amide nitrogen with a hydrogen is
    // taken at 22.0 and is no longer there for the general nitrogen row of 32.5.
    POOLED_LOCAL(Array<int>, taken);
    for (int pass = 0; pass < 2; pass++)
    {
        ObjArray<QueryMolecule>& patterns = pass == 0 ? _model.acidPatterns : _model.basicPatterns;
        const Array<float>& pkas = pass == 0 ? _model.acidPkas : _model.basicPkas;
        Array<int>& sites = pass == 0 ? acid_sites : basic_sites;
        Array<float>& values = pass == 0 ? acid_pkas : basic_pkas;

        // An atom taken by an earlier row is invisible to the later ones, so
        // the first row that fits an atom decides its pKa.
        taken.clear();
        for (int i = 0; i < patterns.size(); i++)
        {
            QueryMolecule& pattern = patterns[i];
            if (pattern.vertexCount() == 0)
                continue;
            matcher.setQuery(pattern);
            // The taken atoms are handed over after setQuery for every pattern. Atoms found by the
            // current pattern are hidden only from the next one on.
            for (int k = 0; k < taken.size(); k++)
                matcher.ignoreTargetAtom(taken[k]);
            // Every pattern names its site by its first atom; the further
            // atoms of a pattern ("[O-]a") only describe the surroundings.
            int site_atom = pattern.vertexBegin();
            for (bool found = matcher.find(); found; found = matcher.findNext())
            {
                int target = matcher.getQueryMapping()[site_atom];
                if (target < 0)
                    continue;
                sites.push(target);
                values.push(pkas[i]);
                taken.push(target);
            }
        }
    }
}

// Treats every atom with a hydrogen as an acid site and every atom with a lone pair as a basic
// one, so an atom can be both. Atoms without a known fingerprint are listed too, with a pKa so
// extreme that no ordinary pH changes their charge.
void MoleculePkaModel::_estimate_pKa_Advanced(Molecule& mol, const IonizeOptions& options, Array<int>& acid_sites,
                                              Array<int>& basic_sites, Array<float>& acid_pkas,
                                              Array<float>& basic_pkas)
{
    int level = options.level;
    int min_level = options.minLevel;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        int lone_pairs = 0;
        mol.getVacantPiOrbitals(i, mol.getAtomConnectivity(i), &lone_pairs);
        int hydrogens = mol.getAtomTotalH(i);
        if (hydrogens > 0)
        {
            acid_sites.push(i);
            acid_pkas.push(getAcidPkaValue(mol, i, level, min_level));
        }
        if (lone_pairs > 0)
        {
            basic_sites.push(i);
            basic_pkas.push(getBasicPkaValue(mol, i, level, min_level));
        }
    }
}

// Reads the fingerprint tables as they stand and does not load them. Until an advanced estimate or
// a build has filled them, every atom gets the fallback value.
float MoleculePkaModel::getAcidPkaValue(Molecule& mol, int idx, int level, int min_level)
{
    return _getPkaValue(mol, idx, level, min_level, true);
}

float MoleculePkaModel::getBasicPkaValue(Molecule& mol, int idx, int level, int min_level)
{
    return _getPkaValue(mol, idx, level, min_level, false);
}

// Looks up the fingerprint of the full level, then ever shorter ones. For "A|B|C" and min_level 0
// it tries "A|B|C", "A|B" and "A"; with min_level 1 it stops after "A|B". The first hit gives its
// mean.
float MoleculePkaModel::_getPkaValue(Molecule& mol, int idx, int level, int min_level, bool acid)
{
    // The fallbacks keep an unknown atom uncharged: at pH 7 an acid of pKa 100 keeps its proton
    // and a base of pKa -100 takes none, unless the tolerance is huge.
    float result = acid ? 100.0f : -100.0f;
    if (mol.getAtomNumber(idx) == 1)
        return result;

    const RedBlackStringObjMap<Array<float>>& map = acid ? _model.advancedAcidPkas : _model.advancedBasicPkas;
    POOLED_LOCAL(Array<char>, fp);
    getAtomLocalFingerprint(mol, idx, fp, level);
    if (map.find(fp.ptr()))
        return map.at(fp.ptr())[0];

    // Drop the deepest remaining level until a known fingerprint is left or
    // the lowest allowed level has been tried.
    POOLED_LOCAL(Array<int>, bars);
    // The last character is the terminating zero and is left out. Entry i of bars is the bar that
    // opens section i + 1, so cutting there leaves the fingerprint of level i.
    for (int i = 1; i < fp.size() - 1; i++)
        if (fp[i] == '|')
            bars.push(i);
    int lowest = min_level < 0 ? 0 : min_level;
    for (int lvl = bars.size() - 1; lvl >= lowest; lvl--)
    {
        // Cuts the text in place. Going from the last bar to the first, each cut lies before the
        // one made earlier.
        fp[bars[lvl]] = 0;
        if (map.find(fp.ptr()))
            return map.at(fp.ptr())[0];
    }
    return result;
}

// Fills the numbers that describe one atom. A hydrogen returns false and leaves features as it
// was; a pseudo atom, template atom or R-site has no such numbers and throws.
bool MoleculePkaModel::getAtomLocalFeatureSet(BaseMolecule& mol, int idx, Array<int>& features)
{
    if (mol.isPseudoAtom(idx) || mol.isRSite(idx) || mol.isTemplateAtom(idx))
    {
        // An R-site has no element symbol to describe it by: its label
        // ("R1") stands in.
        POOLED_LOCAL(Array<char>, description);
        if (mol.isRSite(idx))
            mol.getAtomSymbol(idx, description);
        else
            mol.getAtomDescription(idx, description);
        throw Error("pKa model can't used with atom : %s", description.ptr());
    }

    int number = mol.getAtomNumber(idx);
    if (number == 1)
        return false;

    int valence = mol.getAtomValence(idx);
    int charge = mol.getAtomCharge(idx);
    int radical = mol.getAtomRadical(idx);
    int isotope = mol.getAtomIsotope(idx);
    int aromaticity = mol.getAtomAromaticity(idx);
    int connectivity = mol.getAtomConnectivity(idx);

    // Stays -1 when the lone pairs cannot be worked out, whether the call reports that by a
    // negative result or by an exception, so such an atom still gets a key.
    int lone_pairs = -1;
    try
    {
        int pairs = 0;
        if (BaseMolecule::getVacantPiOrbitals(Element::group(number), charge, radical, connectivity, &pairs) >= 0)
            lone_pairs = pairs;
    }
    catch (Exception&)
    {
        lone_pairs = -1;
    }

    int counts[5] = {0, 0, 0, 0, 0}; // by order 0 to 4
    const Vertex& vertex = mol.getVertex(idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = mol.getBondOrder(vertex.neiEdge(i));
        // Bonds of any other order are not counted, which also keeps the index within the array.
        if (order >= 0 && order <= 4)
            counts[order]++;
    }

    // The slot order is the order of the numbers in the key, and so part of the format of the
    // stored fingerprints.
    features.clear_resize(FEATURE_COUNT);
    features[FEATURE_NUMBER] = number;
    features[FEATURE_VALENCE] = valence;
    features[FEATURE_CHARGE] = charge;
    features[FEATURE_RADICAL] = radical;
    features[FEATURE_ISOTOPE] = isotope;
    features[FEATURE_AROMATICITY] = aromaticity;
    features[FEATURE_LONE_PAIRS] = lone_pairs;
    features[FEATURE_CONNECTIVITY] = connectivity;
    features[FEATURE_SINGLE_BONDS] = counts[1];
    features[FEATURE_DOUBLE_BONDS] = counts[2];
    features[FEATURE_AROMATIC_BONDS] = counts[4];
    features[FEATURE_TRIPLE_BONDS] = counts[3];
    features[FEATURE_ZERO_BONDS] = counts[0];
    return true;
}

// Appends the atom's features to the text already in key: the old terminating zero is taken off
// and a new one set, so repeated calls chain the keys. A hydrogen adds nothing, but the text is
// still terminated. The numbers follow each other without separators.
void MoleculePkaModel::getAtomLocalKey(Molecule& mol, int idx, Array<char>& key)
{
    POOLED_LOCAL(Array<int>, features);
    if (key.size() > 0 && key.top() == 0)
        key.pop();
    if (getAtomLocalFeatureSet(mol, idx, features))
    {
        // Room for the longest int, 11 characters with its sign, and the zero.
        char text[16];
        for (int i = 0; i < features.size(); i++)
        {
            int n = std::snprintf(text, sizeof(text), "%d", features[i]);
            key.concat(text, n);
        }
    }
    key.push(0);
}

// Orders atoms by their keys as text, not as numbers: a sulfur key, starting with "16", comes
// before a carbon key, starting with "6". The context must be the molecule that holds both atoms.
int MoleculePkaModel::_asc_cmp_cb(int a, int b, void* context)
{
    Molecule& mol = *(Molecule*)context;
    POOLED_LOCAL(Array<char>, key_a);
    POOLED_LOCAL(Array<char>, key_b);
    getAtomLocalKey(mol, a, key_a);
    getAtomLocalKey(mol, b, key_b);
    int diff = std::strcmp(key_a.ptr(), key_b.ptr());
    if (diff != 0)
        return diff;

    // Equal atoms are told apart by their neighbours' keys.
    const Vertex& va = mol.getVertex(a);
    // The neighbours' keys are appended to the atom's own. The own keys are equal at this point,
    // so the second comparison is decided by the neighbours alone, in the order the molecule
    // stores them.
    for (int i = va.neiBegin(); i != va.neiEnd(); i = va.neiNext(i))
        getAtomLocalKey(mol, va.neiVertex(i), key_a);
    const Vertex& vb = mol.getVertex(b);
    for (int i = vb.neiBegin(); i != vb.neiEnd(); i = vb.neiNext(i))
        getAtomLocalKey(mol, vb.neiVertex(i), key_b);
    return std::strcmp(key_a.ptr(), key_b.ptr());
}

// Writes the atom's own key and then one section per bond distance up to level. For the oxygen of
// ethanol at level 2, with letters for the keys, this gives "O|C|CO": the last section holds the
// methyl carbon and the start atom again. Level 0 is the own key alone.
void MoleculePkaModel::getAtomLocalFingerprint(Molecule& mol, int idx, Array<char>& fp, int level)
{
    fp.clear();
    getAtomLocalKey(mol, idx, fp);
    if (level == 0)
        return;

    // Breadth-first walk. The start atom is not marked as included, so a
    // depth-1 atom reaches it again and its key stands in the depth-2
    // section: the stored tables are built with this walk.
    POOLED_LOCAL(Array<int>, queue_atoms);
    POOLED_LOCAL(Array<int>, queue_depths);
    POOLED_LOCAL(Array<char>, included);
    POOLED_LOCAL(Array<int>, neighbours);
    // Sized by vertexEnd, not by the number of atoms, because atom indices can have gaps.
    included.clear_resize(mol.vertexEnd());
    included.zerofill();

    fp.pop();
    fp.push('|');
    fp.push(0);
    queue_atoms.push(idx);
    queue_depths.push(0);
    int deepest = 0;
    for (int head = 0; head < queue_atoms.size(); head++)
    {
        int v = queue_atoms[head];
        int d = queue_depths[head];
        // Atoms at the last depth have already written their keys when they were queued; they are
        // not expanded further.
        if (d == level)
            continue;
        // The first atom of a new depth opens the next section. The queue runs by depth, so by
        // then all keys of the section before it are written.
        if (d > deepest)
        {
            deepest = d;
            fp.pop();
            fp.push('|');
            fp.push(0);
        }
        neighbours.clear();
        const Vertex& vertex = mol.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            neighbours.push(vertex.neiVertex(i));
        // Sorting makes the section depend on the neighbours' keys rather than on the order in
        // which the bonds are stored.
        neighbours.qsort(_asc_cmp_cb, &mol);
        for (int i = 0; i < neighbours.size(); i++)
        {
            int n = neighbours[i];
            if (included[n] != 0)
                continue;
            included[n] = 1;
            queue_atoms.push(n);
            queue_depths.push(d + 1);
            getAtomLocalKey(mol, n, fp);
        }
    }

    // A section that stayed empty leaves a bar at the end. The carbon of methane gives "key|" at
    // level 1, which is cut back to "key", the same text as at level 0.
    if (fp.size() >= 2 && fp[fp.size() - 2] == '|')
    {
        fp.pop();
        fp.top() = 0;
    }
}

int MoleculePkaModel::getBuiltLevel()
{
    return _model.builtLevel;
}

void MoleculePkaModel::getLevelDeviations(Array<float>& out)
{
    out.copy(_model.levelDeviations);
}

// An explicit hydrogen is a neighbour and would add to the single-bond count, so the same atom
// drawn with and without it would get two different keys. The atoms are collected first and
// removed in one call, which keeps the walk over the molecule undisturbed.
void MoleculePkaModel::_removeExtraHydrogens(Molecule& mol)
{
    POOLED_LOCAL(Array<int>, hydrogens);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.convertableToImplicitHydrogen(i))
            hydrogens.push(i);
    if (hydrogens.size() > 0)
        mol.removeAtoms(hydrogens);
}

// Builds destination from the atoms of source in canonical order and returns that order. Source
// itself loses its convertible hydrogens, and the mask is sized only after that; being all zero,
// it excludes no atom.
void MoleculePkaModel::_checkCanonicalOrder(Molecule& source, Molecule& destination, Array<int>& order)
{
    _removeExtraHydrogens(source);

    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(source.vertexEnd());
    ignored.zerofill();

    MoleculeAutomorphismSearch search;
    search.find_canonical = true;
    search.find_invalid_stereocenters = false;
    search.find_invalid_cis_trans = false;
    search.ignore_mask = ignored.ptr();
    search.process(source);
    search.getCanonicalNumbering(order);

    destination.makeSubmolecule(source, order, nullptr, 0);
}

namespace
{

typedef RedBlackStringObjMap<Array<float>> PkaCollection;

// Reads the site numbers and values of one kind from the record's data items
// into the collection, under the site's fingerprint of the given level. A
// record with more than one site of the kind contributes nothing to it.
void collectSites(Molecule& mol, const PropertiesMap& properties, const char* sites_item, const char* values_item,
                  int level, PkaCollection& collection)
{
    // A record without sites of this kind is normal and passed over, but sites without their
    // values item are an error.
    if (!properties.contains(sites_item))
        return;

    POOLED_LOCAL(Array<int>, sites);
    POOLED_LOCAL(Array<float>, values);
    {
        BufferScanner scanner(properties.at(sites_item));
        scanner.skipSpace();
        while (!scanner.isEOF())
        {
            // The record counts atoms from 1, the molecule from 0.
            sites.push(scanner.readInt1() - 1);
            scanner.skipSpace();
        }
    }
    {
        if (!properties.contains(values_item))
            throw MoleculePkaModel::Error("record has \"%s\" without \"%s\"", sites_item, values_item);
        BufferScanner scanner(properties.at(values_item));
        scanner.skipSpace();
        while (!scanner.isEOF())
        {
            values.push(scanner.readFloat());
            scanner.skipSpace();
        }
    }
    if (sites.size() != 1)
        return;
    int site = sites[0];
    // The range is tested before hasVertex is asked, and the message gives the number as the
    // record has it.
    if (site < 0 || site >= mol.vertexEnd() || !mol.hasVertex(site))
        throw MoleculePkaModel::Error("pKa site %d is not an atom of the molecule", site + 1);
    if (values.size() < 1)
        throw MoleculePkaModel::Error("no pKa value for site %d", site + 1);

    POOLED_LOCAL(Array<char>, fp);
    MoleculePkaModel::getAtomLocalFingerprint(mol, site, fp, level);
    // Only the terminating zero is left, as for a hydrogen at level 0, so there is no key to file
    // the value under.
    if (fp.size() <= 1)
        return;
    // Sites with equal fingerprints, from whatever record, gather their values in one array.
    collection.value(collection.findOrInsert(fp.ptr())).push(values[0]);
}

} // namespace

// Files the measured values under fingerprints of level 0 and goes one level deeper as long as
// some fingerprint's values spread by more than the threshold. Entries of the shallower levels
// stay in the maps, because _getPkaValue falls back to them. Returns the level reached, or -1 if
// max_level was still too coarse; the tables are filled and used in that case too.
int MoleculePkaModel::buildPkaModel(int max_level, float threshold, const char* path)
{
    _Model& model = _model;
    OsLocker locker(model.lock);

    int level = 0;
    model.advancedAcidPkas.clear();
    model.advancedBasicPkas.clear();
    model.levelDeviations.clear();

    PkaCollection acid;
    PkaCollection basic;
    for (;;)
    {
        // Each level gathers its measurements afresh, as the same sites now fall under longer
        // fingerprints.
        acid.clear();
        basic.clear();
        {
            // Opened again for each level, since the reader has run to the end of the file.
            FileScanner file("%s", path);
            SdfLoader sdf(file);
            while (!sdf.isEOF())
            {
                sdf.readNext();
                Molecule mol;
                {
                    BufferScanner record(sdf.data);
                    MolfileLoader loader(record);
                    // The features hold no stereochemistry, so a record with faulty stereo marks
                    // is still usable.
                    loader.stereochemistry_options.ignore_errors = true;
                    loader.loadMolecule(mol);
                }
                // Must come before collectSites, which writes the fingerprints from the molecule
                // as it is then.
                _removeExtraHydrogens(mol);
                collectSites(mol, sdf.properties, "ACID PKA SITES", "ACID PKA VALUES", level, acid);
                collectSites(mol, sdf.properties, "BASIC PKA SITES", "BASIC PKA VALUES", level, basic);
            }
        }

        bool ok = true;
        float worst = 0;
        for (int kind = 0; kind < 2; kind++)
        {
            PkaCollection& collection = kind == 0 ? acid : basic;
            for (int node = collection.begin(); node != collection.end(); node = collection.next(node))
            {
                const Array<float>& values = collection.value(node);
                // The start values assume that measured pKa values lie between -100 and 100.
                float sum = 0, minimum = 100, maximum = -100;
                for (int i = 0; i < values.size(); i++)
                {
                    sum += values[i];
                    if (values[i] < minimum)
                        minimum = values[i];
                    if (values[i] > maximum)
                        maximum = values[i];
                }
                // Every entry was created together with its first value, so the size is at least
                // 1. Values 4, 5 and 9 give a mean of 6 and a deviation of 3, the larger of 9 - 6
                // and 6 - 4.
                float mean = sum / values.size();
                float deviation = (maximum - mean > mean - minimum) ? maximum - mean : mean - minimum;
                if (deviation > worst)
                    worst = deviation;
                putEntry(kind == 0 ? model.advancedAcidPkas : model.advancedBasicPkas, collection.key(node), mean,
                         deviation);
                // A deviation equal to the threshold still passes. Without any usable site ok
                // stays true, and the build ends at level 0 with empty tables.
                if (deviation > threshold)
                    ok = false;
            }
        }

        if (ok)
        {
            model.builtLevel = level;
            break;
        }
        // Tested after the level has been worked through, so level 0 is tried even when max_level
        // is 0 or less.
        if (level >= max_level)
        {
            model.builtLevel = -1;
            break;
        }
        level++;
        // Reached only when a deeper level follows, so a build that ends at level 2 leaves two
        // entries.
        model.levelDeviations.push(worst);
    }
    // Keeps later estimates from loading the built-in rows over the tables just built.
    model.advancedModelReady = true;
    return model.builtLevel;
}

} // namespace tarvic
