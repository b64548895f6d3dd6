// Exact matching of two molecules under condition flags, the option words
// that set the flags, and the atom and bond equality of exact comparisons.
#include "matching/molecule_exact_matcher.h"

#include <string.h>

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/graph_affine_matcher.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "molecule/molecule_allene_stereo.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

namespace
{

const int ATOM_AROMATIC = 1;

struct ConditionWord
{
    const char* word;
    int value;
};

// Searched in this order; the first entry that applies to a word wins.
const ConditionWord CONDITION_WORDS[] = {
    {"NONE", MoleculeExactMatcher::CONDITION_NONE},      {"ELE", MoleculeExactMatcher::CONDITION_ELECTRONS},
    {"MAS", MoleculeExactMatcher::CONDITION_ISOTOPES},   {"STE", MoleculeExactMatcher::CONDITION_STEREO},
    {"FRA", MoleculeExactMatcher::CONDITION_FRAGMENTS},  {"ALL", MoleculeExactMatcher::CONDITION_ALL},
};

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

bool sameWordIgnoreCase(const char* a, int length, const char* word)
{
    if ((int)strlen(word) != length)
        return false;
    for (int i = 0; i < length; i++)
        if (asciiUpper(a[i]) != word[i])
            return false;
    return true;
}

} // namespace

MoleculeExactMatcher::MoleculeExactMatcher(BaseMolecule& query, BaseMolecule& target)
    : flags(0), rmsThreshold(0), _query(query), _target(target), _enumerator(target), _compareHydrogens(false)
{
    _enumerator.cb_match_vertex = _matchAtoms;
    _enumerator.cb_match_edge = _matchBonds;
    _enumerator.cb_embedding = _embedding;
    _enumerator.userdata = this;
    _enumerator.setSubgraph(query);
}

bool MoleculeExactMatcher::needCoords() const
{
    return (flags & CONDITION_3D) != 0;
}

void MoleculeExactMatcher::ignoreQueryAtom(int idx)
{
    _enumerator.ignoreSubgraphVertex(idx);
}

void MoleculeExactMatcher::ignoreTargetAtom(int idx)
{
    _enumerator.ignoreSupergraphVertex(idx);
}

const int* MoleculeExactMatcher::getQueryMapping()
{
    return _enumerator.getSubgraphMapping();
}

const int* MoleculeExactMatcher::getTargetMapping()
{
    return _enumerator.getSupergraphMapping();
}

void MoleculeExactMatcher::parseConditions(const char* params, int& flags, float& rms_threshold)
{
    if (params == nullptr)
        throw Error("zero pointer passed to parseConditions()");

    flags = 0;
    rms_threshold = 0;

    const char* p = params;
    while (*p != 0 && isAsciiSpace(*p))
        p++;
    if (*p == 0)
    {
        flags = CONDITION_ALL;
        return;
    }

    POOLED_LOCAL(Array<char>, word);
    while (*p != 0)
    {
        const char* start = p;
        while (*p != 0 && !isAsciiSpace(*p))
            p++;
        int length = (int)(p - start);
        while (*p != 0 && isAsciiSpace(*p))
            p++;
        if (length == 0)
            throw Error("internal error on token reading");

        bool known = false;
        for (const ConditionWord& entry : CONDITION_WORDS)
        {
            if (sameWordIgnoreCase(start, length, entry.word))
            {
                flags |= entry.value;
                known = true;
                break;
            }
            if (start[0] == '-' && sameWordIgnoreCase(start + 1, length - 1, entry.word))
            {
                flags &= ~entry.value;
                known = true;
                break;
            }
        }
        if (known)
            continue;

        word.copy(start, length);
        word.push(0);
        BufferScanner scanner(start, length);
        float value;
        if (!scanner.tryReadFloat(value))
            throw Error("parseConditions(): unknown token %s", word.ptr());
        // The threshold ends the conditions: what follows is not read.
        rms_threshold = value;
        flags |= CONDITION_3D;
        return;
    }
}

bool MoleculeExactMatcher::matchAtoms(BaseMolecule& query, BaseMolecule& target, int sub_idx, int super_idx, int flags)
{
    bool query_rsite = query.isRSite(sub_idx);
    bool target_rsite = target.isRSite(super_idx);
    if (query_rsite && target_rsite)
        return query.getRSiteBits(sub_idx) == target.getRSiteBits(super_idx);
    if (query_rsite || target_rsite)
        return false;

    bool query_pseudo = query.isPseudoAtom(sub_idx);
    bool query_template = query.isTemplateAtom(sub_idx);
    if (query_pseudo && target.isPseudoAtom(super_idx))
    {
        if (strcmp(query.getPseudoAtom(sub_idx), target.getPseudoAtom(super_idx)) != 0)
            return false;
    }
    else if (query_template && target.isTemplateAtom(super_idx))
    {
        if (strcmp(query.getTemplateAtom(sub_idx), target.getTemplateAtom(super_idx)) != 0)
            return false;
    }
    else if (query_pseudo || query_template || target.isPseudoAtom(super_idx) || target.isTemplateAtom(super_idx))
        return false;
    else if (query.getAtomNumber(sub_idx) != target.getAtomNumber(super_idx))
        return false;

    if ((flags & CONDITION_ISOTOPES) && query.getAtomIsotope(sub_idx) != target.getAtomIsotope(super_idx))
        return false;

    if (flags & CONDITION_ELECTRONS)
    {
        int query_charge = query.getAtomCharge(sub_idx);
        int target_charge = target.getAtomCharge(super_idx);
        if (query_charge == -100)
            query_charge = 0;
        if (target_charge == -100)
            target_charge = 0;
        if (query_charge != target_charge)
            return false;

        if (!query_pseudo && !query_template && !query.isQueryMolecule() && !target.isQueryMolecule())
        {
            int query_valence = query.getAtomValence_NoThrow(sub_idx, -1);
            int target_valence = target.getAtomValence_NoThrow(super_idx, -1);
            if (query_valence != -1 && target_valence != -1)
            {
                // Two aromatic atoms with the same bonds, charge, radical
                // and hydrogens have one valence; the numbers may still
                // differ, as that of an atom read aromatic comes from the
                // rule for aromatic atoms and that of one read Kekule from
                // its Kekule form (the tellurium of c1cc[te]c1 and of
                // C1=CC=C[Te]1), so theirs are not compared.
                bool aromatic = query.getAtomAromaticity(sub_idx) == ATOM_AROMATIC &&
                                target.getAtomAromaticity(super_idx) == ATOM_AROMATIC;
                if (!aromatic && query_valence != target_valence)
                    return false;
                int query_radical = query.getAtomRadical_NoThrow(sub_idx, -1);
                int target_radical = target.getAtomRadical_NoThrow(super_idx, -1);
                if (query_radical == -1)
                    query_radical = 0;
                if (target_radical == -1)
                    target_radical = 0;
                if (query_radical != target_radical)
                    return false;
            }
        }
    }

    if ((flags & CONDITION_STEREO) &&
        query.stereocenters.getType(sub_idx) != target.stereocenters.getType(super_idx))
        return false;
    return true;
}

namespace
{

// The hydrogens of a plain atom, -1 where its count can not be derived.
int totalHydrogens(BaseMolecule& mol, int idx)
{
    try
    {
        return mol.getAtomTotalH(idx);
    }
    catch (Exception&)
    {
        return -1;
    }
}

// The mark of an atom whose hydrogens the matcher has not read yet.
const int HYDROGENS_UNREAD = -2;

bool isSpecialAtom(BaseMolecule& mol, int idx)
{
    return mol.isPseudoAtom(idx) || mol.isTemplateAtom(idx) || mol.isRSite(idx);
}

} // namespace

// A count that can not be derived (an aromatic atom whose hydrogens no
// Kekule form has given yet) is not compared, as an unknown valence; nor
// are those of special atoms, which carry none.
bool MoleculeExactMatcher::matchHydrogens(BaseMolecule& query, BaseMolecule& target, int sub_idx, int super_idx,
                                          int flags)
{
    if (!(flags & CONDITION_ELECTRONS) || query.isQueryMolecule() || target.isQueryMolecule())
        return true;
    if (isSpecialAtom(query, sub_idx) || isSpecialAtom(target, super_idx))
        return true;
    int query_h = totalHydrogens(query, sub_idx);
    int target_h = totalHydrogens(target, super_idx);
    return query_h < 0 || target_h < 0 || query_h == target_h;
}

// The sum of the atom's implicit hydrogens and its neighbours, read on the
// atom's first comparison; -1 where it has no count. Where a whole match
// pairs two atoms their matched neighbours are as many, so that the sums
// agree just where the hydrogens drawn as atoms and left out of the match,
// together with the implicit ones, do (as matchHydrogens compares them).
// The caller has compared the atoms with matchAtoms, which derived their
// valence and with it the hydrogens, and found them alike: one special atom
// (which has no count) stands against another.
int MoleculeExactMatcher::_hydrogens(BaseMolecule& mol, Array<int>& read, int idx)
{
    int value = read[idx];
    if (value != HYDROGENS_UNREAD)
        return value;
    value = -1;
    // Both molecules are plain ones (find checked): a special atom has its
    // own number.
    Molecule& plain = static_cast<Molecule&>(mol);
    if (plain.Molecule::getAtomNumber(idx) < Molecule::ELEM_PSEUDO)
    {
        int implicit_h = plain.getImplicitH_NoThrow(idx, -1);
        if (implicit_h >= 0)
            value = implicit_h + plain.getVertex(idx).degree();
    }
    read[idx] = value;
    return value;
}

bool MoleculeExactMatcher::matchBonds(BaseMolecule& query, BaseMolecule& target, int sub_idx, int super_idx, int flags)
{
    if (flags & CONDITION_ELECTRONS)
        return query.getBondOrder(sub_idx) == target.getBondOrder(super_idx);
    return true;
}

bool MoleculeExactMatcher::_matchAtoms(Graph& /*subgraph*/, Graph& /*supergraph*/, const int* /*core_sub*/,
                                       int sub_idx, int super_idx, void* userdata)
{
    MoleculeExactMatcher& self = *static_cast<MoleculeExactMatcher*>(userdata);

    if (!(self.flags & CONDITION_FRAGMENTS))
    {
        const GraphDecomposer& query_parts = self._queryDecomposer.ref();
        const GraphDecomposer& target_parts = self._targetDecomposer.ref();
        int query_part = query_parts.getComponent(sub_idx);
        int target_part = target_parts.getComponent(super_idx);
        if (query_part < 0 || target_part < 0)
            return false;
        if (query_parts.getComponentVerticesCount(query_part) != target_parts.getComponentVerticesCount(target_part) ||
            query_parts.getComponentEdgesCount(query_part) != target_parts.getComponentEdgesCount(target_part))
            return false;
    }
    if (!matchAtoms(self._query, self._target, sub_idx, super_idx, self.flags))
        return false;
    // matchHydrogens, with each atom's count read once per find: the
    // enumeration compares an atom again and again (and a count that
    // differs turns a wrong pair away early).
    if (self._compareHydrogens)
    {
        int query_h = _hydrogens(self._query, self._queryHydrogens, sub_idx);
        int target_h = _hydrogens(self._target, self._targetHydrogens, super_idx);
        if (query_h >= 0 && target_h >= 0 && query_h != target_h)
            return false;
    }
    return true;
}

bool MoleculeExactMatcher::_matchBonds(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx, int super_idx,
                                       void* userdata)
{
    MoleculeExactMatcher& self = *static_cast<MoleculeExactMatcher*>(userdata);
    return matchBonds(self._query, self._target, sub_idx, super_idx, self.flags);
}

int MoleculeExactMatcher::_embedding(Graph& /*subgraph*/, Graph& /*supergraph*/, int* core_sub, int* core_super,
                                     void* userdata)
{
    MoleculeExactMatcher& self = *static_cast<MoleculeExactMatcher*>(userdata);
    BaseMolecule& query = self._query;
    BaseMolecule& target = self._target;

    if (self.flags & CONDITION_STEREO)
    {
        bool reset_h_isotopes = !(self.flags & CONDITION_ISOTOPES);
        if (!MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, core_sub, reset_h_isotopes))
            return 1;
        if (!MoleculeStereocenters::checkSub(target.stereocenters, query.stereocenters, core_super, reset_h_isotopes))
            return 1;
        if (!MoleculeCisTrans::checkSub(query, target, core_sub))
            return 1;
        if (!MoleculeAlleneStereo::checkSub(query, target, core_sub))
            return 1;
        if (!MoleculeAlleneStereo::checkSub(target, query, core_super))
            return 1;
    }

    if (self.flags & CONDITION_3D)
    {
        GraphAffineMatcher fit(query, target, core_sub);
        fit.cb_get_xyz = MoleculeSubstructureMatcher::getAtomPos;
        if (!fit.match(self.rmsThreshold))
            return 1;
    }
    return 0;
}

bool MoleculeExactMatcher::_isIgnorableHydrogen(BaseMolecule& mol, int atom) const
{
    if (mol.getAtomNumber(atom) != 1)
        return false;
    const Vertex& vertex = mol.getVertex(atom);
    if (vertex.degree() != 1)
        return false;
    if (mol.getAtomNumber(vertex.neiVertex(vertex.neiBegin())) == 1)
        return false;
    return !(mol.getAtomIsotope(atom) != 0 && (flags & CONDITION_ISOTOPES));
}

void MoleculeExactMatcher::_collectConnectedComponentsInfo()
{
    Filter query_filter(_enumerator.getSubgraphMapping(), Filter::NEQ, -3);
    _queryDecomposer.create(_query).decompose(&query_filter);
    Filter target_filter(_enumerator.getSupergraphMapping(), Filter::NEQ, -3);
    _targetDecomposer.create(_target).decompose(&target_filter);
}

bool MoleculeExactMatcher::find()
{
    if ((flags & CONDITION_3D) && !BaseMolecule::hasCoord(_query))
        throw Error("cannot do 3D match without XYZ in the query");

    // Only plain molecules state their hydrogens (a query or a layered
    // molecule has none to compare).
    _compareHydrogens = (flags & CONDITION_ELECTRONS) != 0 && dynamic_cast<Molecule*>(&_query) != nullptr &&
                        dynamic_cast<Molecule*>(&_target) != nullptr;
    if (_compareHydrogens)
    {
        _queryHydrogens.clear_resize(_query.vertexEnd());
        _queryHydrogens.fill(HYDROGENS_UNREAD);
        _targetHydrogens.clear_resize(_target.vertexEnd());
        _targetHydrogens.fill(HYDROGENS_UNREAD);
    }

    for (int i = _query.vertexBegin(); i != _query.vertexEnd(); i = _query.vertexNext(i))
        if (_isIgnorableHydrogen(_query, i))
            _enumerator.ignoreSubgraphVertex(i);
    for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
        if (_isIgnorableHydrogen(_target, i))
            _enumerator.ignoreSupergraphVertex(i);

    if (flags & CONDITION_FRAGMENTS)
    {
        if (_enumerator.countUnmappedSubgraphVertices() != _enumerator.countUnmappedSupergraphVertices() ||
            _enumerator.countUnmappedSubgraphEdges() != _enumerator.countUnmappedSupergraphEdges())
            return false;
    }
    else
    {
        _collectConnectedComponentsInfo();
        if (_queryDecomposer->getComponentsCount() > _targetDecomposer->getComponentsCount())
            return false;
    }
    return _enumerator.process() == 0;
}

} // namespace tarvic
