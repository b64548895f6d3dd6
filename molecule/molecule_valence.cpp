// How a Molecule derives connectivity, valence, radicals and implicit and
// total hydrogens from its atoms and bonds with the element rules, which
// inferences it draws from values a reader gave, and which failures the
// ignore-bad-valence flag softens.
#include <cstdlib>

#include "graph/graph.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_dearomatizer.h"

namespace tarvic
{

void Molecule::_refuseSpecialAtom(int idx, const char* operation)
{
    switch (_atoms[idx].number)
    {
    case ELEM_PSEUDO: throw Error("%s() does not work on pseudo-atoms", operation);
    case ELEM_TEMPLATE: throw Error("%s() does not work on template atoms", operation);
    case ELEM_RSITE: throw Error("%s() does not work on R-sites", operation);
    default: break;
    }
}

int Molecule::_attachmentListings(int idx)
{
    int count = 0;
    for (int order = 1; order <= attachmentPointCount(); order++)
    {
        int atom;
        for (int j = 0; (atom = getAttachmentPoint(order, j)) != -1; j++)
            if (atom == idx)
                count++;
    }
    return count;
}

// ---- connectivity and aromaticity ----

int Molecule::calcAtomConnectivity_noImplH(int idx)
{
    const Vertex& vertex = getVertex(idx);
    int conn = 0;

    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = _bondOrders[vertex.neiEdge(i)];
        if (order == 4)
            return -1;
        if (order > 0)
            conn += order;
    }
    return conn + _attachmentListings(idx);
}

int Molecule::getAtomConnectivity_noImplH(int idx)
{
    int conn = _cacheRead(_connectivity, idx);
    if (conn >= 0)
        return conn;
    conn = calcAtomConnectivity_noImplH(idx);
    _cacheWrite(_connectivity, idx, conn);
    return conn;
}

void Molecule::calcAromaticAtomConnectivity(int idx, int& n_arom, int& min_conn)
{
    const Vertex& vertex = getVertex(idx);
    n_arom = 0;
    min_conn = 0;

    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = _bondOrders[vertex.neiEdge(i)];
        if (order == 4)
        {
            n_arom++;
            min_conn++;
        }
        else if (order > 0)
            min_conn += order;
    }

    int given_h = _cacheRead(_implicitH, idx);
    if (_atoms[idx].implicitHGiven && given_h >= 0)
        min_conn += given_h;
}

int Molecule::getAtomConnectivity(int idx)
{
    int conn = getAtomConnectivity_noImplH(idx);
    if (conn < 0)
        return -1;
    return conn + getImplicitH(idx);
}

int Molecule::getAtomConnectivity_NoThrow(int idx, int fallback)
{
    try
    {
        return getAtomConnectivity(idx);
    }
    catch (Element::Error&)
    {
        return fallback;
    }
}

int Molecule::getAtomTotalBondOrder(int idx)
{
    int conn = getAtomConnectivity_noImplH(idx);
    if (conn < 0)
        conn = _kekuleConnectivity_noImplH(idx);
    if (conn < 0)
        return -1;
    return conn + getImplicitH(idx);
}

int Molecule::getAtomTotalBondOrder_NoThrow(int idx, int fallback)
{
    try
    {
        return getAtomTotalBondOrder(idx);
    }
    catch (Element::Error&)
    {
        return fallback;
    }
}

// A molecule read or stored aromatic keeps no Kekule connectivity: one form
// for all its aromatic atoms is found once per edit revision.
int Molecule::_kekuleConnectivity_noImplH(int idx)
{
    if (_kekuleRevision != getEditRevision())
    {
        try
        {
            MoleculeDearomatizer::kekuleConnectivity(*this, _kekuleConnectivity);
        }
        catch (DearomatizationException&)
        {
            _kekuleConnectivity.clear();
        }
        catch (Element::Error&)
        {
            _kekuleConnectivity.clear();
        }
        _kekuleRevision = getEditRevision();
    }
    int conn = _cacheRead(_kekuleConnectivity, idx);
    return conn < 0 ? -1 : conn + _attachmentListings(idx);
}

int Molecule::getAtomAromaticity(int idx)
{
    int cached = _cacheRead(_aromaticity, idx);
    if (cached >= 0)
        return cached;

    const Vertex& vertex = getVertex(idx);
    int aromaticity = 2;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (_bondOrders[vertex.neiEdge(i)] == 4)
        {
            aromaticity = 1;
            break;
        }
    _cacheWrite(_aromaticity, idx, aromaticity);
    return aromaticity;
}

// ---- valence and radical ----

bool Molecule::_findRadical(int idx, int conn, int& radical, int& valence, int& hyd)
{
    const _Atom& atom = _atoms[idx];
    for (int r = 0; r <= 2; r++)
        if (Element::calcValence(atom.number, atom.charge, r, conn, valence, hyd, false))
        {
            radical = r;
            return true;
        }
    return false;
}

int Molecule::getAtomValence(int idx)
{
    _refuseSpecialAtom(idx, "getAtomValence");

    int cached = _cacheRead(_valence, idx);
    if (cached >= 0)
        return cached;

    if (isNitrogenV5(idx))
    {
        _cacheWrite(_valence, idx, 4);
        return 4;
    }

    int valence = getAtomConnectivity_noImplH(idx) < 0 ? _calcAromaticAtomValence(idx) : _calcValence(idx);
    _cacheWrite(_valence, idx, valence);
    return valence;
}

int Molecule::_calcAromaticAtomValence(int idx)
{
    const _Atom& atom = _atoms[idx];
    int n_arom, min_conn;

    calcAromaticAtomConnectivity(idx, n_arom, min_conn);
    int valence = Element::calcValenceOfAromaticAtom(atom.number, atom.charge, n_arom, min_conn);
    if (valence < 0)
    {
        if (!_ignoreBadValence)
            throw Element::Error("can not calculate valence of %s (%d aromatic bonds, min connectivity %d, charge %d)",
                                 Element::toString(atom.number), n_arom, min_conn, atom.charge);
        valence = min_conn;
    }
    if (atom.implicitHGiven && _cacheRead(_radicals, idx) < 0)
    {
        int radical = _aromaticAtomRadical(idx, n_arom, min_conn);
        if (radical >= 0)
            _cacheWrite(_radicals, idx, radical);
    }
    return valence;
}

// The radical of an aromatic atom whose hydrogens the reader gave is the one
// a reader finds for the atom spelled in a Kekule form: there the atom takes
// a double bond exactly when its connectivity (hydrogens included) is below
// what a form lets it reach, and the radical is the first whose element rule
// gives those hydrogens at the Kekule connectivity. So c1cc[c]cc1 is the
// radical that C1=CC=[C]C=C1 is, and c1cc[n+]cc1 the one of C1=CC=[N+]C=C1,
// while the [n] of pyridine, the [nH] of pyrrole and the [c-] of a
// cyclopentadienide have none. -1 where no radical fits.
int Molecule::_aromaticAtomRadical(int idx, int n_arom, int min_conn)
{
    const _Atom& atom = _atoms[idx];
    int hyd = _cacheRead(_implicitH, idx);
    if (hyd < 0)
        return -1;
    return aromaticAtomRadical(atom.number, atom.charge, n_arom, min_conn, hyd);
}

int Molecule::aromaticAtomRadical(int number, int charge, int n_arom, int min_conn, int hydrogens)
{
    int conn = min_conn - hydrogens;
    if (DearomatizationsGroups::targetConnectivity(number, charge, 0, min_conn, n_arom) > min_conn)
        conn++;
    int valence, found;
    for (int r = 0; r <= 2; r++)
        if (Element::calcValence(number, charge, r, conn, valence, found, false) && found == hydrogens)
            return r;
    return -1;
}

// The valence of an atom without aromatic bonds. A given hydrogen count can
// reveal the radical; a valence found only by trusting that count is marked
// as given, so later cache invalidation keeps it.
int Molecule::_calcValence(int idx)
{
    _Atom& atom = _atoms[idx];
    int conn = getAtomConnectivity_noImplH(idx);
    int radical = _cacheRead(_radicals, idx);
    int implicit_h = _cacheRead(_implicitH, idx);
    bool mark = false;
    int valence, hyd;

    if (implicit_h >= 0)
    {
        if (radical < 0)
        {
            int found = -1;
            for (int r = 0; r <= 2 && found < 0; r++)
                if (Element::calcValence(atom.number, atom.charge, r, conn, valence, hyd, false) && hyd == implicit_h)
                    found = r;
            for (int r = 0; r <= 2 && found < 0; r++)
                if (Element::calcValence(atom.number, atom.charge, r, conn + implicit_h, valence, hyd, false) && hyd == 0)
                {
                    found = r;
                    mark = true;
                }
            if (found < 0 && (atom.number == 6 || (std::abs(atom.charge) == 1 && (atom.number == 7 || atom.number == 8))))
            {
                found = 0;
                mark = true;
            }
            if (found >= 0)
                _cacheWrite(_radicals, idx, found);
            if (found < 0 || mark)
                valence = conn + implicit_h;
        }
        else if (!Element::calcValence(atom.number, atom.charge, radical, conn, valence, hyd, false) || hyd != implicit_h)
        {
            valence = conn + implicit_h;
            mark = true;
        }
    }
    else
    {
        if (radical < 0)
        {
            if (!_findRadical(idx, conn, radical, valence, hyd))
                throw Element::Error("can not calculate valence on %s, charge %d, connectivity %d", Element::toString(atom.number), atom.charge,
                                     conn);
            _cacheWrite(_radicals, idx, radical);
        }
        else
            Element::calcValence(atom.number, atom.charge, radical, conn, valence, hyd, !_ignoreBadValence);
        _cacheWrite(_implicitH, idx, hyd);
    }

    if (mark)
        atom.valenceGiven = true;
    return valence;
}

int Molecule::getAtomRadical(int idx)
{
    _refuseSpecialAtom(idx, "getAtomRadical");

    int radical = _cacheRead(_radicals, idx);
    if (radical >= 0)
        return radical;

    getAtomValence(idx);
    radical = _cacheRead(_radicals, idx);
    if (radical >= 0)
        return radical;

    // Aromatic atoms, and atoms whose radical no rule decided, are
    // radical-free.
    _cacheWrite(_radicals, idx, 0);
    return 0;
}

int Molecule::getExplicitValence(int idx)
{
    if (_atoms[idx].valenceGiven)
        return _cacheRead(_valence, idx);

    int number = _atoms[idx].number;
    if (number == ELEM_PSEUDO || number == ELEM_RSITE || number == ELEM_TEMPLATE)
        return -1;

    try
    {
        getAtomValence(idx);
    }
    catch (Element::Error&)
    {
        return -1;
    }
    return _atoms[idx].valenceGiven ? _cacheRead(_valence, idx) : -1;
}

bool Molecule::isExplicitValenceSet(int idx)
{
    return _atoms[idx].valenceGiven;
}

bool Molecule::isImplicitHSet(int idx)
{
    return _atoms[idx].implicitHGiven;
}

bool Molecule::isNitrogenV5(int idx)
{
    return isNitrogenV5ForConnectivity(idx, getAtomConnectivity_noImplH(idx));
}

bool Molecule::isNitrogenV5ForConnectivity(int idx, int conn)
{
    const _Atom& atom = _atoms[idx];
    if (atom.number != 7 || atom.charge != 0)
        return false;

    int radical = _cacheRead(_radicals, idx);
    int electrons = Element::radicalElectrons(radical < 0 ? 0 : radical);
    return (conn == 5 && electrons == 0) || (conn == 4 && electrons == 1);
}

// ---- hydrogens ----

// Only where the ring drawing leaves no doubt; other aromatic atoms need
// their count given by the reader or restored from a Kekule form.
int Molecule::_aromaticAtomHydrogens(int idx, int radical)
{
    const _Atom& atom = _atoms[idx];
    int graph_degree = getVertex(idx).degree();
    int degree = graph_degree + _attachmentListings(idx);
    int electrons = Element::radicalElectrons(radical);
    int hyd = -1;

    if (atom.number == 6 && atom.charge == 0)
    {
        if (degree == 3)
            hyd = -electrons;
        else if (degree == 2)
            hyd = 1 - electrons;
    }
    else if (atom.number == 8 && atom.charge == 0)
        hyd = 0;
    else if (atom.number == 7 && (atom.charge == 0 || atom.charge == 1) && degree == 3)
        hyd = 0;
    else if (atom.number == 16 && atom.charge == 0 && degree == 3)
        hyd = 0;
    else if (atom.number == 16 && atom.charge == 0)
    {
        // A ring sulfur with two exocyclic double bonds (a sulfone) is
        // six-valent with what is drawn: no hydrogen fits.
        int aromatic_bonds, min_conn;
        calcAromaticAtomConnectivity(idx, aromatic_bonds, min_conn);
        if (min_conn > 4)
            hyd = 0;
    }

    if (hyd < 0)
    {
        if (!_ignoreBadValence)
            throw Element::Error("can not calculate implicit hydrogens on aromatic %s, charge %d, degree %d, %d radical electrons",
                                 Element::toString(atom.number), atom.charge, graph_degree, electrons);
        hyd = 0;
    }
    return hyd;
}

int Molecule::_getImplicitHForConnectivity(int idx, int conn, bool use_cache)
{
    _refuseSpecialAtom(idx, "getImplicitH");

    if (use_cache)
    {
        int cached = _cacheRead(_implicitH, idx);
        if (cached >= 0)
            return cached;
    }

    const _Atom& atom = _atoms[idx];
    int radical = _cacheRead(_radicals, idx);
    int hyd = -1;

    if (conn < 0)
    {
        if (getAtomAromaticity(idx) != 1)
            throw Error("internal: unsure connectivity on an aliphatic atom");
        hyd = _aromaticAtomHydrogens(idx, radical < 0 ? 0 : radical);
    }
    else if (!atom.valenceGiven)
    {
        if (isNitrogenV5(idx))
            hyd = 0;
        else
        {
            int valence;
            if (radical < 0)
            {
                if (!_findRadical(idx, conn, radical, valence, hyd))
                    throw Element::Error("can not calculate valence on %s, charge %d, connectivity %d", Element::toString(atom.number),
                                         atom.charge, conn);
                if (use_cache)
                    _cacheWrite(_radicals, idx, radical);
            }
            else
                Element::calcValence(atom.number, atom.charge, radical, conn, valence, hyd, !_ignoreBadValence);
        }
    }
    else
    {
        // Only the drawn bond orders count against a given valence.
        int valence = _cacheRead(_valence, idx);
        hyd = valence - Element::calcValenceMinusHyd(atom.number, 0, 0, conn);
        if (hyd < 0)
        {
            if (!_ignoreBadValence)
                throw Element::Error("explicit valence %d specified on %s, but %d bonds are drawn", valence, Element::toString(atom.number),
                                     conn);
            hyd = 0;
        }
    }

    if (hyd < 0)
        throw Error("_getImplicitHForConnectivity(): internal");
    if (use_cache)
        _cacheWrite(_implicitH, idx, hyd);
    return hyd;
}

int Molecule::getImplicitH(int idx)
{
    return _getImplicitHForConnectivity(idx, getAtomConnectivity_noImplH(idx), true);
}

int Molecule::getImplicitH_NoThrow(int idx, int fallback)
{
    // A count known already, without the calls getImplicitH makes to find
    // it (the exact matcher asks for every atom it pairs).
    if (_atoms[idx].number < ELEM_PSEUDO)
    {
        int cached = _cacheRead(_implicitH, idx);
        if (cached >= 0)
            return cached;
    }
    try
    {
        return getImplicitH(idx);
    }
    catch (Element::Error&)
    {
        return fallback;
    }
}

int Molecule::calcImplicitHForConnectivity(int idx, int conn)
{
    try
    {
        return _getImplicitHForConnectivity(idx, conn, false);
    }
    catch (Element::Error&)
    {
        return -1;
    }
}

int Molecule::getAtomTotalH(int idx)
{
    int cached = _cacheRead(_totalH, idx);
    if (cached >= 0)
        return cached;

    int total = getImplicitH(idx);
    const Vertex& vertex = getVertex(idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (_atoms[vertex.neiVertex(i)].number == 1)
            total++;
    _cacheWrite(_totalH, idx, total);
    return total;
}

int Molecule::totalHydrogensCount()
{
    int total = 0;
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
    {
        total += getImplicitH(i);
        if (_atoms[i].number == 1)
            total++;
    }
    return total;
}

int Molecule::getVacantPiOrbitals(int atom_idx, int* lonepairs_out)
{
    return getVacantPiOrbitals(atom_idx, getAtomConnectivity(atom_idx), lonepairs_out);
}

int Molecule::getVacantPiOrbitals(int atom_idx, int conn, int* lonepairs_out)
{
    const _Atom& atom = _atoms[atom_idx];
    return BaseMolecule::getVacantPiOrbitals(Element::group(atom.number), atom.charge, getAtomRadical(atom_idx), conn, lonepairs_out);
}

bool Molecule::convertableToImplicitHydrogen(int idx)
{
    const _Atom& atom = _atoms[idx];
    const Vertex& vertex = getVertex(idx);
    if (atom.number != 1 || atom.isotope != 0 || vertex.degree() != 1)
        return false;
    // A hydride or a hydrogen drawn with a double bond is no implicit
    // hydrogen of its neighbour: folding it in would lose its charge or bond.
    if (atom.charge != 0 || _bondOrders[vertex.neiEdge(vertex.neiBegin())] != 1)
        return false;

    // Nor is a hydrogen of a hydrogen, deuterium included: [2H][H] is no
    // deuterium with a hydrogen of its own.
    int nei = vertex.neiVertex(vertex.neiBegin());
    if (_atoms[nei].number == 1)
        return false;
    if (stereocenters.getType(nei) > 0 && getVertex(nei).degree() == 3)
        return false;
    return cis_trans.convertableToImplicitHydrogen(idx);
}

// ---- whole-molecule checks ----

void Molecule::checkForConsistency(Molecule& mol)
{
    mol.restoreAromaticHydrogens(true);

    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (mol.isPseudoAtom(i) || mol.isRSite(i) || mol.isTemplateAtom(i))
            continue;
        mol.getAtomValence(i);
        mol.getImplicitH(i);
    }
}

bool Molecule::shouldWriteHCount(Molecule& mol, int idx)
{
    return shouldWriteHCountEx(mol, idx, 0);
}

// Whether a writer must state the atom's hydrogen count because a reader
// could not infer it from the drawing.
bool Molecule::shouldWriteHCountEx(Molecule& mol, int idx, int h_to_ignore)
{
    if (mol.isPseudoAtom(idx) || mol.isRSite(idx) || mol.isTemplateAtom(idx))
        return false;
    if (mol.getAtomRadical_NoThrow(idx, -1) > 0)
        return true;

    const _Atom& atom = mol._atoms[idx];
    if (mol.getAtomAromaticity(idx) == 1)
    {
        if (atom.number != 6 && atom.number != 8)
            return true;
        if (atom.charge != 0)
            return true;
        int n_arom, min_conn;
        mol.calcAromaticAtomConnectivity(idx, n_arom, min_conn);
        if (atom.number == 6 && min_conn > 3 && mol.getVertex(idx).degree() > 3)
            return true;
        if (atom.number == 8 && min_conn != 2)
            return true;
        if (atom.number == 6)
        {
            // A reader gives an aromatic carbon it is not told about one
            // hydrogen with fewer than three neighbours, else none; any
            // other count (a ring carbon without its hydrogen, say) is
            // stated.
            int hyd = mol.getImplicitH_NoThrow(idx, -1);
            if (hyd < 0)
                return false;
            int degree = mol.getVertex(idx).degree() + mol._attachmentListings(idx) - h_to_ignore;
            return hyd + h_to_ignore != (degree < 3 ? 1 : 0);
        }
    }

    int hyd = mol.getImplicitH_NoThrow(idx, -1);
    if (hyd >= 0)
        hyd += h_to_ignore;

    int normal_hyd;
    if (mol.isNitrogenV5(idx))
        normal_hyd = 0;
    else
    {
        if (hyd < 0)
            return false;
        int conn = mol.getAtomConnectivity_noImplH(idx) - h_to_ignore;
        if (conn < 0)
            return false;
        int valence;
        if (!Element::calcValence(atom.number, atom.charge, 0, conn, valence, normal_hyd, false))
            return true;
    }
    return hyd != normal_hyd;
}

} // namespace tarvic
