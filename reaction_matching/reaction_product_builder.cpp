// ReactionEnumeratorState: the product side. The merged product templates
// become a concrete molecule whose atom properties come from the template,
// the monomer atom with the same mapping number or a default; the template
// stereo is made to follow the monomers; the covered monomer parts are
// removed and the rest is joined to the product at the attachment points.
#include "reaction_matching/reaction_enumerator_state.h"

#include <utility>

#include "base/reusable_variables_pool.h"
#include "graph/dfs_walk.h"
#include "molecule/element.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"
#include "reaction/query_reaction.h"

namespace tarvic
{

namespace
{

// Builds one concrete product from the merged template and the monomer fragments. _cistransUpdate
// and _stereocentersUpdate edit the template's stereo and have to run before _attachFragments,
// because _buildMolProduct copies that stereo into the new molecule. _attachFragments then builds
// the template atoms and bonds, merges the cleaned fragments beside them, joins the two at
// _att_points and repairs stereo lost on the way. Mapping numbers in _product_aam_array and
// _fragments_aam_array tie template atoms to fragment atoms, with 0 for unnumbered. Index maps
// carry atoms from one molecule to the next, with -1 for no counterpart.
const int ELEM_H = 1;
const int BOND_SINGLE = 1;
const int BOND_DOUBLE = 2;
const int BOND_TRIPLE = 3;
const int BOND_AROMATIC = 4;

// A bounds-checked read: a negative index or one past the end gives the fallback, so an atom
// beyond the end of a mapping-number array counts as unnumbered when the fallback is 0.
int entryOr(const Array<int>& array, int index, int fallback)
{
    return index >= 0 && index < array.size() ? array[index] : fallback;
}

// The parity sign of a query bond on a target bond; a query bond without
// parity has no substituents to compare (its stored ones may be missing).
int paritySign(BaseMolecule& query, BaseMolecule& target, int bond, const int* mapping)
{
    if (query.cis_trans.getParity(bond) == 0)
        return 0;
    return MoleculeCisTrans::getMappingParitySign(query, target, bond, mapping);
}

// One of the three atom properties that may come from the template, the
// monomer or a default.
struct AtomProperty
{
    int code;
    // The value meaning that a template leaves the property open. Charge needs -100 because -1 is
    // a real charge; isotope and radical can use -1.
    int open;
    // Taken from BaseMolecule so that the same pointer reads both the query template and the
    // concrete fragments.
    int (BaseMolecule::*get)(int);
    void (Molecule::*set)(int, int);
};

// A row's position is also its index in ProductAtom::fixed and reactant_fixed, and the loops in
// _buildProductAtom count to 3, so the rows and those arrays have to change together.
const AtomProperty ATOM_PROPERTIES[] = {
    {QueryMolecule::ATOM_CHARGE, -100, &BaseMolecule::getAtomCharge, &Molecule::setAtomCharge},
    {QueryMolecule::ATOM_ISOTOPE, -1, &BaseMolecule::getAtomIsotope, &Molecule::setAtomIsotope},
    {QueryMolecule::ATOM_RADICAL, -1, &BaseMolecule::getAtomRadical, &Molecule::setAtomRadical},
};

} // namespace

// Searches the reactant templates in pool order and returns the first atom with this number, or
// null when none has it. The number must not be 0, which would match an unnumbered atom.
QueryMolecule::Atom* ReactionEnumeratorState::_getReactantAtom(int aam)
{
    for (int i = _reaction.reactantBegin(); i != _reaction.reactantEnd(); i = _reaction.reactantNext(i))
    {
        int atom = _reaction.getAAMArray(i).find(aam);
        if (atom != -1)
            return &_reaction.getQueryMolecule(i).getAtom(atom);
    }
    return nullptr;
}

// Inverts the numbering: if template atom 2 and fragment atom 7 both carry number 5, mapping[7]
// becomes 2. Fragment atoms without a template counterpart stay -1. When two template atoms share
// a number, the later one overwrites the earlier.
void ReactionEnumeratorState::_findFragments2ProductMapping(Array<int>& mapping)
{
    mapping.clear_resize(_fragments.vertexEnd());
    mapping.fffill();
    for (int i = _full_product->vertexBegin(); i != _full_product->vertexEnd(); i = _full_product->vertexNext(i))
    {
        int number = entryOr(_product_aam_array, i, 0);
        if (number <= 0)
            continue;
        int f = _fragments_aam_array.find(number);
        if (f != -1)
            mapping[f] = i;
    }
}

// Turns the exception raised for an impossible valence into false, so callers can test an atom
// without handling errors. Pseudo-atoms have no element to compute a valence from and pass at
// once.
bool ReactionEnumeratorState::_checkValence(Molecule& mol, int atom)
{
    if (mol.isPseudoAtom(atom))
        return true;
    try
    {
        mol.getAtomValence(atom);
    }
    catch (Element::Error&)
    {
        return false;
    }
    return true;
}

// Fills mapping from template index to mol_product index while it adds the atoms, then uses it for
// the bonds, so the atom loop has to finish first. A contradiction between template and monomer
// leaves by exception, with mol_product partly built.
void ReactionEnumeratorState::_buildMolProduct(QueryMolecule& product, Molecule& mol_product,
                                               Molecule& uncleaned_fragments, Array<int>& all_forbidden_atoms,
                                               Array<int>& mapping)
{
    mol_product.clear();
    mapping.clear_resize(product.vertexEnd());
    mapping.fffill();

    for (int i = product.vertexBegin(); i != product.vertexEnd(); i = product.vertexNext(i))
        mapping[i] = _buildProductAtom(product, i, mol_product, uncleaned_fragments, all_forbidden_atoms);

    for (int e = product.edgeBegin(); e != product.edgeEnd(); e = product.edgeNext(e))
    {
        const Edge& edge = product.getEdge(e);
        int order = _productBondOrder(product, e, uncleaned_fragments);
        mol_product.addBond(mapping[edge.beg], mapping[edge.end], order);
    }

    // Stereo and S-groups are copied last because they refer to atoms and bonds of the new
    // molecule, which have to exist by then.
    mol_product.stereocenters.buildOnSubmolecule(product.stereocenters, mapping.ptr());
    mol_product.cis_trans.buildOnSubmolecule(product, mapping.ptr());
    mol_product.mergeSGroupsWithSubmolecule(product, mapping);
}

// The fragment atom carrying a template atom's mapping number; -1 for an
// unnumbered atom.
int ReactionEnumeratorState::_fragmentAtomOf(int number)
{
    if (number == 0)
        return -1;
    int f = _fragments_aam_array.find(number);
    // A numbered template atom without a fragment atom is an error, so callers can read a returned
    // -1 as exactly "unnumbered".
    if (f == -1)
        throw Error("Incorrect AAM");
    return f;
}

// Settles the element first, then charge, isotope and radical, then the position and use count.
// Returns the new atom's index in mol_product, which can differ from the template index i when the
// template has gaps.
int ReactionEnumeratorState::_buildProductAtom(QueryMolecule& product, int i, Molecule& mol_product,
                                               Molecule& fragments, Array<int>& all_forbidden_atoms)
{
    int number = entryOr(_product_aam_array, i, 0);
    int f = _fragmentAtomOf(number);
    // Read from the templates once per run, when the driver keeps templates.
    PreparedTemplates::ProductAtom facts;
    // The cached facts depend on the templates alone and can therefore serve other monomer
    // combinations. Whatever depends on the fragment atom f is worked out below and must stay out
    // of the cache.
    const PreparedTemplates::ProductAtom* known =
        prepared_templates != nullptr ? prepared_templates->findProductAtom(i) : nullptr;
    if (known != nullptr)
        facts = *known;
    else
    {
        facts.element = product.getAtomNumber(i);
        QueryMolecule::Atom* reactant_atom = number != 0 ? _getReactantAtom(number) : nullptr;
        facts.pseudo = product.isPseudoAtom(i);
        facts.rsite = product.isRSite(i);
        for (int k = 0; k < 3; k++)
        {
            const AtomProperty& property = ATOM_PROPERTIES[k];
            facts.fixed[k] = (product.*property.get)(i);
            facts.reactant_fixed[k] = property.open;
            // When the reactant template has no certain value, the slot is set back to open,
            // whatever the failed query left in it.
            if (reactant_atom != nullptr && !reactant_atom->sureValue(property.code, facts.reactant_fixed[k]))
                facts.reactant_fixed[k] = property.open;
        }
        if (prepared_templates != nullptr)
            prepared_templates->keepProductAtom(i, facts);
    }
    int element = facts.element;
    // When the template names another element than the monomer has, the monomer's properties no
    // longer fit. A charged oxygen of -1 that becomes nitrogen gets charge 0 unless the product
    // template fixes a charge.
    bool element_changed = f != -1 && element != -1 && fragments.getAtomNumber(f) != element;
    bool pseudo = facts.pseudo;
    bool rsite = facts.rsite;

    int a;
    // The template leaves the element open here, so the monomer has to supply it, and a template
    // atom without a fragment atom cannot be built.
    if (element == -1 && !pseudo && !rsite)
    {
        if (f == -1)
            throw Error("Incorrect AAM");
        int monomer_element = fragments.getAtomNumber(f);
        // The monomer's element still has to satisfy the product template's own constraint, such
        // as a list of allowed elements.
        if (!product.getAtom(i).possibleValue(QueryMolecule::ATOM_NUMBER, monomer_element))
            throw Error("product atom's impossible number");
        a = mol_product.addAtom(monomer_element);
    }
    else if (rsite)
        // A placeholder that the attachment step replaces by the attached
        // fragment atoms.
        a = mol_product.addAtom(Molecule::ELEM_RSITE);
    else if (pseudo)
    {
        a = mol_product.addAtom(Molecule::ELEM_PSEUDO);
        mol_product.setPseudoAtom(a, product.getPseudoAtom(i));
    }
    else
        a = mol_product.addAtom(element);

    // R-sites and pseudo-atoms keep their defaults. If the monomer atom is a pseudo-atom, even
    // values fixed by the template are skipped.
    if (!pseudo && !rsite && !(f != -1 && fragments.isPseudoAtom(f)))
        for (int k = 0; k < 3; k++)
        {
            const AtomProperty& property = ATOM_PROPERTIES[k];
            int open = property.open;
            int fixed = facts.fixed[k];
            int reactant_fixed = facts.reactant_fixed[k];
            // For charge: with both templates open and a monomer charge of -1 the product gets -1;
            // with the reactant template fixing +1 and the product open it gets 0; with the
            // product fixing +1 it gets +1.
            if (fixed == open && !element_changed)
            {
                // Neither template fixes it: the monomer's value; only the
                // reactant template fixes it: reset.
                if (reactant_fixed != open)
                    (mol_product.*property.set)(a, 0);
                else if (f != -1)
                {
                    // A monomer value that cannot be read or set is not an error: the new atom
                    // keeps its default.
                    try
                    {
                        (mol_product.*property.set)(a, (fragments.*property.get)(f));
                    }
                    catch (Exception&)
                    {
                    }
                }
            }
            else
                (mol_product.*property.set)(a, fixed == open ? 0 : fixed);
        }

    // A simple transformation takes coordinates from the fragment atom, so an unnumbered template
    // atom has no position and is refused before the lookup.
    if (_is_simple_transform != 0 && f == -1)
        throw Error("Incorrect AAM");
    mol_product.setAtomXyz(a, _is_simple_transform != 0 ? fragments.getAtomXyz(f) : product.getAtomXyz(i));

    // Atoms the template makes are never matched again by a transformation;
    // carried atoms count one use more.
    if (f == -1 || f >= _monomer_forbidden_atoms.size())
        all_forbidden_atoms[a] = max_reuse_count;
    else
        all_forbidden_atoms[a] += _monomer_forbidden_atoms[f];
    return a;
}

// Tries three sources in turn: a definite order in the template, the order of the monomer bond
// between the same two atoms, and last what the template's bond constraint allows. If none settles
// it, the product is given up by exception.
int ReactionEnumeratorState::_productBondOrder(QueryMolecule& product, int bond, Molecule& fragments)
{
    int order = product.getBondOrder(bond);
    if (order != -1)
        return order;

    const Edge& edge = product.getEdge(bond);
    int fb = _fragmentAtomOf(entryOr(_product_aam_array, edge.beg, 0));
    int fc = _fragmentAtomOf(entryOr(_product_aam_array, edge.end, 0));
    // Through an R-site: its first attachment, or the second when the first
    // is not bonded to the mapped end; a missing attachment is no bond.
    auto through_rsite = [&](int mapped, int rsite) {
        const Array<int>& points = _att_points[rsite];
        // With points {4, 9} and mapped atom 3, the result is 4 if 3 and 4 are bonded, otherwise 9
        // without a check. The edge search below then decides whether 9 really supplies an order.
        for (int k = 0; k < points.size() && k < 2; k++)
            if (k == 1 || fragments.findEdgeIndex(mapped, points[0]) != -1)
                return points[k];
        return -1;
    };
    // Applies when exactly one end is mapped and the other is an R-site. With both ends unmapped
    // there is no fragment atom to start from, and the bond constraint has to decide.
    if (fb != -1 && fc == -1 && product.isRSite(edge.end))
        fc = through_rsite(fb, edge.end);
    else if (fc != -1 && fb == -1 && product.isRSite(edge.beg))
        fb = through_rsite(fc, edge.beg);
    if (fb != -1 && fc != -1)
    {
        int monomer_bond = fragments.findEdgeIndex(fb, fc);
        if (monomer_bond != -1)
            return fragments.getBondOrder(monomer_bond);
    }

    const QueryMolecule::Bond& tree = product.getBond(bond);
    bool aromatic = tree.possibleValue(QueryMolecule::BOND_ORDER, BOND_AROMATIC);
    bool single = tree.possibleValue(QueryMolecule::BOND_ORDER, BOND_SINGLE);
    bool other = tree.possibleValue(QueryMolecule::BOND_ORDER, BOND_DOUBLE) ||
                 tree.possibleValue(QueryMolecule::BOND_ORDER, BOND_TRIPLE);
    // Single alone gives 1 and single-or-aromatic gives 4. Single-or-double stays ambiguous and
    // throws, because nothing here could justify either choice.
    if (single && !other)
        return aromatic ? BOND_AROMATIC : BOND_SINGLE;
    throw Error("There is no information about products bond #%d", bond);
}

// ---- stereo carried into products ----

void ReactionEnumeratorState::_cistransUpdate(QueryMolecule& reactant, Molecule& monomer,
                                              const Array<int>& rp_mapping, int* core_sub)
{
    // rp_mapping leads from reactant template atoms to product template atoms and core_sub from
    // the same atoms to monomer atoms. Comparing the reactant bond with both shows whether the
    // product template's geometry has to be flipped for this monomer.
    for (int e = reactant.edgeBegin(); e != reactant.edgeEnd(); e = reactant.edgeNext(e))
    {
        if (!MoleculeCisTrans::isGeomStereoBond(reactant, e, nullptr, false))
            continue;
        // Without a parity of its own the bond neither flips nor stops the
        // update (its signs are 0).
        if (reactant.cis_trans.getParity(e) == 0)
            continue;
        const Edge& edge = reactant.getEdge(e);
        int b = edge.beg, c = edge.end;
        if (rp_mapping[b] == -1 || rp_mapping[c] == -1)
            continue;

        const int* subst = reactant.cis_trans.getSubstituents(e);
        // Slots 0 and 1 hold the substituents of the bond's first atom, slots 2 and 3 those of the
        // second. If a mapped substituent is no longer bonded to its end in the product, the
        // geometries cannot be compared, and the return ends the update for the remaining bonds
        // too.
        for (int j = 0; j < 2; j++)
        {
            int ends[2][2] = {{subst[j], b}, {subst[j + 2], c}};
            for (auto& pair : ends)
                if (pair[0] != -1 && rp_mapping[pair[0]] != -1 &&
                    _full_product->findEdgeIndex(rp_mapping[pair[0]], rp_mapping[pair[1]]) == -1)
                    return;
        }

        int sign_m = paritySign(reactant, monomer, e, core_sub);
        int sign_p = paritySign(reactant, *_full_product, e, rp_mapping.ptr());
        if (sign_p > 0)
            continue;
        int pe = Graph::findMappedEdge(reactant, *_full_product, e, rp_mapping.ptr());
        // Positive signs of the product have already been skipped, so the signs multiply to more
        // than 0 just when both are -1. With sign_m 1 and sign_p -1 the result is -1 and the
        // template stays as drawn; a zero sign also leaves it alone.
        if (pe == -1 || _full_product->bondStereoCare(pe) || sign_m * sign_p <= 0)
            continue;
        int parity = _full_product->cis_trans.getParity(pe);
        _editFullProduct().cis_trans.setParity(pe, parity == MoleculeCisTrans::CIS ? MoleculeCisTrans::TRANS
                                                                           : MoleculeCisTrans::CIS);
        int me = Graph::findMappedEdge(reactant, monomer, e, core_sub);
        if (me != -1)
            _invertStereocenters(monomer, me);
    }
}

// Inverts the stereocentres reachable from the bond's second atom away from
// the bond, each branch walked until it meets an atom already handled.
void ReactionEnumeratorState::_invertStereocenters(Molecule& mol, int bond)
{
    const Edge& edge = mol.getEdge(bond);
    int b = edge.beg, c = edge.end;
    POOLED_LOCAL(Array<int>, was_atoms);
    was_atoms.clear_resize(mol.vertexEnd());
    was_atoms.zerofill();
    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(mol.vertexEnd());
    ignored.zerofill();
    // Blocking the bond's second atom keeps a walk from returning through it into the other
    // branches or across the bond.
    ignored[c] = 1;
    POOLED_LOCAL(Array<int>, ranks);
    ranks.clear_resize(mol.vertexEnd());

    const Vertex& vertex = mol.getVertex(c);
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
    {
        int n = vertex.neiVertex(j);
        if (n == b)
            continue;
        ranks.zerofill();
        // Ranking this neighbour below the zeros of the others makes the walk start from it.
        ranks[n] = -1;
        DfsWalk walk(mol);
        walk.ignored_vertices = ignored.ptr();
        walk.vertex_ranks = ranks.ptr();
        walk.walk();
        const Array<DfsWalk::SeqElem>& steps = walk.getSequence();
        for (int k = 0; k < steps.size(); k++)
        {
            // A later step without a parent is the root of another, unconnected part, so the
            // branch is finished.
            if (k > 0 && steps[k].parent_vertex == -1)
                break;
            int v = steps[k].vertex;
            // Branches that close into a ring reach the same atoms. Inverting a pyramid twice
            // would restore it, so a visited atom ends the branch.
            if (was_atoms[v] != 0)
                break;
            if (mol.stereocenters.exists(v))
                mol.stereocenters.invertPyramid(v);
            was_atoms[v] = 1;
        }
    }
}

// Rewrites a monomer's stereocentre in product template atoms and stores it in the template,
// inverted when the two templates show opposite arrangements. Needs core_sub, from reactant to
// monomer atoms, and core_super, its reverse, to describe the same match.
void ReactionEnumeratorState::_stereocentersUpdate(QueryMolecule& reactant, Molecule& monomer,
                                                   const Array<int>& rp_mapping, int* core_sub, int* core_super)
{
    POOLED_LOCAL(Array<int>, mp_mapping);
    mp_mapping.clear_resize(monomer.vertexEnd());
    // Chains two maps: monomer atom 7 matched to reactant atom 2, which maps to product atom 5,
    // gives mp_mapping[7] = 5. Monomer atoms outside the match get -1.
    for (int v = 0; v < monomer.vertexEnd(); v++)
        mp_mapping[v] = core_super[v] >= 0 ? rp_mapping[core_super[v]] : -1;

    for (int a = reactant.vertexBegin(); a != reactant.vertexEnd(); a = reactant.vertexNext(a))
    {
        if (reactant.isRSite(a))
            continue;
        int p = rp_mapping[a];
        int k = core_sub[a];
        // The signs say whether a template draws a centre at this atom, 1 for yes and -1 for no,
        // so a negative product later means that just one of them does.
        int sign_r = reactant.stereocenters.exists(a) ? 1 : -1;
        int sign_t = p != -1 && _full_product->stereocenters.exists(p) ? 1 : -1;
        if (!monomer.stereocenters.exists(k) || p == -1 || _full_product->getVertex(p).degree() < 3)
            continue;

        int type, group, pyramid[4];
        monomer.stereocenters.get(k, type, group, pyramid);
        for (int& atom : pyramid)
            atom = atom == -1 ? -1 : mp_mapping[atom];
        MoleculeStereocenters::moveMinimalToEnd(pyramid);
        // One missing neighbour is allowed and sits last: {4, -1, 6, 9} passes once the -1 is at
        // the end, while two missing ones leave a -1 among the first three. When just one template
        // draws a centre, the product template keeps its own state.
        if (pyramid[0] == -1 || pyramid[1] == -1 || pyramid[2] == -1 || sign_r * sign_t < 0)
            continue;

        if (sign_r < 0 && sign_t < 0)
        {
            // Neither template draws a centre here: the monomer's passes on.
            _editFullProduct().stereocenters.add(p, type, group, pyramid);
            continue;
        }

        int reactant_type = reactant.stereocenters.getType(a);
        int product_type = _full_product->stereocenters.getType(p);
        int product_group = _full_product->stereocenters.getGroup(p);
        // An absolute centre in the product template stands as drawn, and an undefined one in
        // either template gives no arrangement to transfer.
        if (reactant_type == MoleculeStereocenters::STEREO_ANY || product_type == MoleculeStereocenters::STEREO_ANY ||
            product_type == MoleculeStereocenters::STEREO_ABS)
            continue;
        // An OR centre of the product template keeps its own type and group; for the other types
        // handled here both come from the monomer.
        if (product_type != MoleculeStereocenters::STEREO_OR)
        {
            product_type = type;
            product_group = group;
        }
        int pyramid_mapping[4];
        MoleculeStereocenters::getPyramidMapping(reactant.stereocenters, _full_product->stereocenters, a,
                                                 rp_mapping.ptr(), pyramid_mapping, false);
        QueryMolecule& full_product = _editFullProduct();
        full_product.stereocenters.remove(p);
        full_product.stereocenters.add(p, product_type, product_group, pyramid);
        if (!MoleculeStereocenters::isPyramidMappingRigid(pyramid_mapping))
        {
            // The reaction inverts the centre.
            full_product.stereocenters.invertPyramid(p);
            // Clearing drops the drawn directions of the whole molecule, so both tetrahedral and
            // allene centres have to be marked again from their current pyramids.
            full_product.clearBondDirections();
            full_product.stereocenters.markBonds();
            full_product.allene_stereo.markBonds();
        }
    }
}

// Double bonds of carried monomer parts whose stereo went with a removed
// substituent get it back, the removed substituent replaced by the product
// atom with its mapping number.
void ReactionEnumeratorState::_completeCisTrans(Molecule& product, Molecule& uncleaned_fragments,
                                                Array<int>& frags_mapping)
{
    for (int e = _fragments.edgeBegin(); e != _fragments.edgeEnd(); e = _fragments.edgeNext(e))
    {
        // The same edge index is used in the cleaned and the uncleaned fragments, so both have to
        // keep their numbering. A parity missing here but present there shows that the clean-up
        // lost it.
        if (_fragments.getBondOrder(e) != BOND_DOUBLE || _fragments.cis_trans.getParity(e) != 0)
            continue;
        int parity = uncleaned_fragments.cis_trans.getParity(e);
        if (parity == 0)
            continue;

        const int* subst = uncleaned_fragments.cis_trans.getSubstituents(e);
        int placed[4];
        bool complete = true;
        for (int k = 0; k < 4 && complete; k++)
        {
            // A lost hydrogen can be written as -1, meaning implicit. Another lost substituent
            // needs a numbered replacement, or the bond is skipped, since its parity would have no
            // reference atom.
            int s = subst[k];
            if (s == -1)
                placed[k] = -1;
            else if (frags_mapping[s] != -1)
                placed[k] = frags_mapping[s];
            else if (uncleaned_fragments.getAtomNumber(s) == ELEM_H)
                placed[k] = -1;
            else
            {
                int number = _fragments_aam_array[s];
                placed[k] = number == 0 ? -1 : _product_aam_array.find(number);
                complete = placed[k] != -1;
            }
        }
        if (!complete)
            continue;

        const Edge& edge = _fragments.getEdge(e);
        int beg = frags_mapping[edge.beg], end = frags_mapping[edge.end];
        int pe = product.findEdgeIndex(beg, end);
        // No product bond between the two atoms: that bond has no stereo.
        if (pe == -1)
            continue;
        // The first two slots belong to the edge's first atom. If the product stores the bond the
        // other way round, {a, b, c, d} has to become {c, d, a, b}; the parity itself stays the
        // same.
        if (product.getEdge(pe).end == beg)
        {
            std::swap(placed[0], placed[2]);
            std::swap(placed[1], placed[3]);
        }
        product.cis_trans.add(pe, placed, parity);
    }
}

// ---- assembly ----

bool ReactionEnumeratorState::_attachFragments(Molecule& product, Array<int>& frag_mapping)
{
    // Four index maps meet here: frags2product_mapping goes from fragment to template atoms,
    // mapping from template to mol_product, frags_mapping from fragments to mol_product, and
    // out_mapping from mol_product to the final product.
    POOLED_LOCAL(Array<int>, frags2product_mapping);
    POOLED_LOCAL(Molecule, uncleaned_fragments);
    POOLED_LOCAL(Molecule, mol_product);
    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<int>, all_forbidden_atoms);
    POOLED_LOCAL(Array<int>, frags_mapping);
    POOLED_LOCAL(Array<int>, out_mapping);

    // Fragments read in place are the uncleaned ones; the clean-up works on
    // a copy of them.
    Molecule* borrowed = _borrowed_fragments;
    _ownFragments();
    // A borrowed original is not touched by the clean-up and needs no second copy. Otherwise the
    // clone has to keep its indices, because later steps use one atom number for both versions.
    if (borrowed == nullptr)
        uncleaned_fragments.clone_KeepIndices(_fragments, 0);
    Molecule& uncleaned = borrowed != nullptr ? *borrowed : uncleaned_fragments;
    _findFragments2ProductMapping(frags2product_mapping);
    all_forbidden_atoms.clear_resize(_full_product->vertexEnd() + _fragments.vertexCount());
    all_forbidden_atoms.zerofill();
    for (int i = _full_product->vertexBegin(); i != _full_product->vertexEnd(); i = _full_product->vertexNext(i))
        all_forbidden_atoms[i] = 1;

    // Gets the uncleaned fragments because covered monomer atoms, whose properties and bonds the
    // template may need, are removed from _fragments by the next call.
    _buildMolProduct(*_full_product, mol_product, uncleaned, all_forbidden_atoms, mapping);
    _cleanFragments();

    mol_product.mergeWithMolecule(_fragments, &frags_mapping, 0);
    // Pads the map to the full index range so that later lookups by fragment index stay in bounds
    // and removed atoms read as -1.
    frags_mapping.expandFill(_fragments.vertexEnd(), -1);
    // Fragment atoms left outside the template keep their earlier use count; this step does not
    // make them more used.
    for (int v = _fragments.vertexBegin(); v != _fragments.vertexEnd(); v = _fragments.vertexNext(v))
        if (v < _monomer_forbidden_atoms.size() && _monomer_forbidden_atoms[v] != 0)
            all_forbidden_atoms[frags_mapping[v]] = _monomer_forbidden_atoms[v];

    for (int i = _full_product->vertexBegin(); i != _full_product->vertexEnd(); i = _full_product->vertexNext(i))
    {
        if (_att_points[i].size() == 0)
            continue;
        if (_is_rg_exist)
        {
            // A refused attachment drops this combination before anything is written to product.
            if (!_replacePlaceholder(i, mol_product, mapping, frags_mapping))
                return false;
        }
        else
            _mergeAttachmentPoints(i, mol_product, mapping, frags_mapping);
        // Runs after the join because merging redirects frags_mapping to the template atom, which
        // is where the centre has to be placed.
        _carryStereocentersAcross(i, mol_product, uncleaned, mapping, frags_mapping, frags2product_mapping);
    }

    _completeCisTrans(mol_product, uncleaned, frags_mapping);

    // Moves the result into the caller's molecule. Indexes of mol_product are no use there, so
    // whatever is still kept in that numbering goes through out_mapping afterwards.
    product.clone(mol_product, nullptr, &out_mapping, 0);

    _product_forbidden_atoms.clear_resize(product.vertexEnd());
    _product_forbidden_atoms.zerofill();
    if (transform_mode)
        _carryTransformationMarks(mol_product, all_forbidden_atoms, frags_mapping, out_mapping);

    _mapFragmentsToProduct(uncleaned, frag_mapping, mapping, frags_mapping, frags2product_mapping,
                           out_mapping);

    // The callback sees the finished product and the completed frag_mapping, and its answer
    // decides whether the product is accepted.
    if (refine_proc != nullptr)
        return refine_proc(uncleaned, product, frag_mapping, userdata);
    return true;
}

// An R-group placeholder gives way to the fragment atoms attached to it,
// its j-th neighbour (in ascending mapping-number order) joining the j-th
// attachment point.
bool ReactionEnumeratorState::_replacePlaceholder(int i, Molecule& mol_product, Array<int>& mapping,
                                                  Array<int>& frags_mapping)
{
    int p = mapping[i];
    // The neighbours are listed beforehand because flipBond changes the very neighbour list that
    // would be walked.
    POOLED_LOCAL(Array<int>, pr_neibours);
    const Vertex& vertex = mol_product.getVertex(p);
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        pr_neibours.push(vertex.neiVertex(j));

    if (pr_neibours.size() > 2)
        throw Error("RGroup atom can't have more than two neighbors");
    if (pr_neibours.size() == 2)
    {
        int first = entryOr(_product_aam_array, pr_neibours[0], 0);
        int second = entryOr(_product_aam_array, pr_neibours[1], 0);
        if (first == 0 || second == 0)
            throw Error("There are no AAM on RGroups attachment points");
        if (first > second)
            pr_neibours.swap(0, 1);
    }
    const Array<int>& points = _att_points[i];
    // Spare attachment points are tolerated, but a neighbour without a point would have nothing to
    // bond to.
    if (pr_neibours.size() > points.size())
        throw Error("RGroup atom has fewer attachment points than neighbors");

    for (int j = 0; j < pr_neibours.size(); j++)
    {
        int n = pr_neibours[j];
        int f = frags_mapping[points[j]];
        // Moving the bond would give the two atoms a second one, so the combination is refused.
        if (mol_product.findEdgeIndex(n, f) != -1)
            return false;
        if (mol_product.stereocenters.exists(p) && mol_product.stereocenters.getPyramid(p)[3] == -1)
            return false;
        // A last pyramid entry other than -1 means that the attached atom already has four
        // explicit neighbours and no room for another bond.
        if (mol_product.stereocenters.exists(f) && mol_product.stereocenters.getPyramid(f)[3] != -1)
            return false;
        mol_product.flipBond(n, p, f);
    }
    mol_product.removeAtom(p);
    return true;
}

// Without R-sites each attached fragment atom is merged into the template
// atom carrying its mapping number; a bond the template atom already has
// goes with the fragment atom.
void ReactionEnumeratorState::_mergeAttachmentPoints(int i, Molecule& mol_product, Array<int>& mapping,
                                                     Array<int>& frags_mapping)
{
    int p = mapping[i];
    const Array<int>& points = _att_points[i];
    POOLED_LOCAL(Array<int>, neighbours);
    for (int k = 0; k < points.size(); k++)
    {
        int a = points[k];
        int f = frags_mapping[a];
        const Vertex& vertex = mol_product.getVertex(f);
        neighbours.clear();
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int bond = vertex.neiEdge(j);
            if (MoleculeCisTrans::isGeomStereoBond(mol_product, bond, nullptr, false))
                mol_product.cis_trans.setParity(bond, 0);
            neighbours.push(vertex.neiVertex(j));
        }
        // The centre goes before its bonds move; _carryStereocentersAcross can rebuild it on the
        // template atom from the uncleaned fragments.
        if (mol_product.stereocenters.exists(f))
            mol_product.stereocenters.remove(f);
        for (int j = 0; j < neighbours.size(); j++)
        {
            int n = neighbours[j];
            // Skips the template atom itself, which would be bonded to itself, and neighbours it
            // already holds, which would be bonded twice. Those bonds disappear with the fragment
            // atom.
            if (n != p && mol_product.findEdgeIndex(n, p) == -1)
                mol_product.flipBond(n, f, p);
        }
        // From here on the fragment atom stands for the template atom, so the stereo and mapping
        // steps that follow find a living atom instead of the removed one.
        frags_mapping[a] = p;
        mol_product.removeAtom(f);
    }
}

// A stereocentre of an attachment atom is restored on its product atom when
// every pyramid atom survives, a covered one standing for its template atom.
void ReactionEnumeratorState::_carryStereocentersAcross(int i, Molecule& mol_product, Molecule& uncleaned_fragments,
                                                        Array<int>& mapping, Array<int>& frags_mapping,
                                                        Array<int>& frags2product_mapping)
{
    const Array<int>& points = _att_points[i];
    for (int k = 0; k < points.size(); k++)
    {
        int a = points[k];
        int target = frags_mapping[a];
        // A centre already present on the target wins, whether it came from the template or from
        // an earlier attachment point.
        if (!uncleaned_fragments.stereocenters.exists(a) || target == -1 || mol_product.stereocenters.exists(target))
            continue;
        int type, group, pyramid[4];
        uncleaned_fragments.stereocenters.get(a, type, group, pyramid);
        bool complete = true;
        for (int& q : pyramid)
        {
            if (q == -1)
                continue;
            // Kept atoms are found through frags_mapping, covered ones through their template
            // atom. If kept atom 5 became 20 and covered atom 6 stands for template atom 2, built
            // as 2, then {5, 6, ...} becomes {20, 2, ...}. An original -1 stays implicit.
            if (_is_needless_atom[q] == 0)
                q = frags_mapping[q];
            else
                q = frags2product_mapping[q] == -1 ? -1 : mapping[frags2product_mapping[q]];
            if (q == -1)
                complete = false;
        }
        if (complete)
            mol_product.stereocenters.add(target, type, group, pyramid);
    }
}

// Transformation mode: the use counts of the product atoms and the kept
// hydrogens that survived, in product numbering.
void ReactionEnumeratorState::_carryTransformationMarks(Molecule& mol_product, Array<int>& all_forbidden_atoms,
                                                        Array<int>& frags_mapping, Array<int>& out_mapping)
{
    for (int v = mol_product.vertexBegin(); v != mol_product.vertexEnd(); v = mol_product.vertexNext(v))
        if (out_mapping[v] != -1 && v < all_forbidden_atoms.size() && all_forbidden_atoms[v] != 0)
            _product_forbidden_atoms[out_mapping[v]] = all_forbidden_atoms[v];

    POOLED_LOCAL(Array<int>, temp_orig_hydr);
    for (int k = 0; k < _kept_hydrogens.size(); k++)
    {
        int h = _kept_hydrogens[k];
        // A hydrogen has to survive both the merge and the final clone; otherwise it leaves the
        // list.
        int in_product = entryOr(frags_mapping, h, -1);
        if (in_product != -1 && out_mapping[in_product] != -1)
            temp_orig_hydr.push(out_mapping[in_product]);
    }
    _kept_hydrogens.copy(temp_orig_hydr);
}

// Per fragment atom its product atom (a covered monomer atom stands for its
// template atom); _monomer_mapping becomes the mapping of the monomer atoms,
// or in transformation mode of the input molecule's atoms, onto the product.
void ReactionEnumeratorState::_mapFragmentsToProduct(Molecule& uncleaned_fragments, Array<int>& frag_mapping,
                                                     Array<int>& mapping, Array<int>& frags_mapping,
                                                     Array<int>& frags2product_mapping, Array<int>& out_mapping)
{
    // Copied first because _monomer_mapping is both the input and the result of this step.
    POOLED_LOCAL(Array<int>, old_mapping);
    old_mapping.copy(_monomer_mapping);
    frag_mapping.clear_resize(_fragments.vertexEnd());
    frag_mapping.fffill();
    // One entry per input atom: a transformation that removed atoms leaves
    // fewer fragment atoms than the input had.
    _monomer_mapping.clear_resize(old_mapping.size() > 0 ? old_mapping.size() : _fragments.vertexEnd());
    _monomer_mapping.fffill();

    for (int v = 0; v < uncleaned_fragments.vertexEnd(); v++)
    {
        int t = entryOr(frags_mapping, v, -1);
        // A covered atom was removed from the fragments and has no place of its own, so the
        // template atom with its number answers for it.
        if (t == -1 && frags2product_mapping[v] != -1)
            t = mapping[frags2product_mapping[v]];
        if (t == -1)
            continue;
        frag_mapping[v] = out_mapping[t];
        if (old_mapping.size() == 0)
            _monomer_mapping[v] = frag_mapping[v];
        else
        {
            // The old map goes from input atom to fragment atom and is searched in reverse: with
            // {4, 2}, fragment atom 2 is found at position 1, so entry 1 receives the product
            // index. Input atoms without a surviving counterpart stay -1.
            int k = old_mapping.find(v);
            if (k != -1 && k < _monomer_mapping.size())
                _monomer_mapping[k] = frag_mapping[v];
        }
    }
}

} // namespace tarvic
