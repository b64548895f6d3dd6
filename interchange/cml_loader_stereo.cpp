// CmlLoader: stereocentres from atom parities or from wedges, cis-trans bonds
// from bondStereo notation or from coordinates.
#include <cstring>

#include <tinyxml.h>

#include "base/reusable_variables_pool.h"
#include "interchange/cml_loader.h"
#include "interchange/cml_loader_util.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

using cml::startsWith;

// Runs once the atoms and bonds are in _bmol, because the helpers look up atoms by id and
// neighbours by edge. Wedges are read only when no parity made a stereocentre, so one usable
// atomParity switches off wedge reading for the whole molecule.
void CmlLoader::_readStereo(TiXmlElement* atom_array, TiXmlElement* bond_array, _State& state)
{
    bool parities = atom_array != nullptr && _readAtomParities(atom_array, state);
    bool has_coord = BaseMolecule::hasCoord(*_bmol);
    if (!parities && has_coord)
        _readWedges();

    // Once notation was given, coordinates are not consulted for cis-trans, even when there is no
    // bond array. A bond without notation then gets no parity from its geometry.
    if (state.cis_trans_given)
    {
        if (bond_array != nullptr)
            _readCisTransNotation(bond_array, state);
    }
    else if (has_coord)
        _bmol->cis_trans.build(nullptr);
}

void CmlLoader::_readAtomRefs4(const char* text, _State& state, int ids[4])
{
    POOLED_LOCAL(Array<char>, id);
    const char* p = text;
    for (int i = 0; i < 4; i++)
    {
        p = cml::nextWord(p, id);
        ids[i] = _atomIndexById(state, id.ptr());
    }
}

// True when some atom parity made a stereocentre.
bool CmlLoader::_readAtomParities(TiXmlElement* atom_array, _State& state)
{
    bool added = false;
    for (TiXmlElement* elem = atom_array->FirstChildElement(); elem != nullptr; elem = elem->NextSiblingElement())
    {
        // The id is demanded before the parity is looked at, so an atom without one fails the load
        // even if it has no stereo at all.
        const char* id = elem->Attribute("id");
        if (id == nullptr)
            throw Error("atom without an id");
        int centre = _atomIndexById(state, id);

        TiXmlElement* parity_elem = elem->FirstChildElement("atomParity");
        if (parity_elem == nullptr || parity_elem->GetText() == nullptr)
            continue;
        int parity;
        if (!cml::parseInt(parity_elem->GetText(), parity))
            throw Error("error parsing atomParity");
        // A parity without its four references has no neighbour order to relate to, so it is
        // skipped rather than refused.
        const char* refs = parity_elem->Attribute("atomRefs4");
        if (refs == nullptr)
            continue;

        int pyramid[4];
        _readAtomRefs4(refs, state, pyramid);
        // The centre's own id stands in the place of a neighbour that is not an atom of its own,
        // and becomes -1. With ids that match the indices, "a1 a2 a3 a0" on atom 0 gives {1, 2, 3,
        // -1}.
        for (int i = 0; i < 4; i++)
            if (pyramid[i] == centre)
                pyramid[i] = -1;

        // The pyramid must name the centre's neighbours, each once: the
        // stereo code downstream walks the bonds between them.
        if (centre >= 0)
        {
            int named = 0;
            for (int i = 0; i < 4; i++)
            {
                if (pyramid[i] == -1)
                    continue;
                if (_bmol->findEdgeIndex(centre, pyramid[i]) == -1)
                    throw Error("atomParity of atom %d names atom %d, which is not its neighbour", centre, pyramid[i]);
                for (int j = 0; j < i; j++)
                    if (pyramid[j] == pyramid[i])
                        throw Error("atomParity of atom %d names atom %d twice", centre, pyramid[i]);
                named++;
            }
            // The named atoms are distinct neighbours by now, so an equal count proves that none
            // was left out.
            if (named != _bmol->getVertex(centre).degree())
                throw Error("atomParity of atom %d does not name all its neighbours", centre);
        }

        // Exchanging two neighbours inverts the handedness, so the sign is folded into the order
        // and need not be stored: -1 with {1, 2, 3, 4} becomes {2, 1, 3, 4}.
        if (parity < 0)
        {
            int t = pyramid[0];
            pyramid[0] = pyramid[1];
            pyramid[1] = t;
        }
        MoleculeStereocenters::moveMinimalToEnd(pyramid);
        _bmol->stereocenters.add(centre, MoleculeStereocenters::STEREO_ABS, 0, pyramid);
        added = true;
    }
    return added;
}

void CmlLoader::_readWedges()
{
    // Indexed by edge index, which may have gaps, hence sized by edgeEnd() and not by the edge
    // count. An entry still zero after the build marks a bond that no stereocentre made use of.
    POOLED_LOCAL(Array<int>, sensible);
    sensible.clear_resize(_bmol->edgeEnd() + 1);
    sensible.zerofill();
    _bmol->stereocenters.buildFromBonds(stereochemistry_options, sensible.ptr());

    // Stereocentres already built stay; only the complaint about leftover wedges is dropped.
    if (stereochemistry_options.ignore_errors)
        return;
    for (int e = _bmol->edgeBegin(); e != _bmol->edgeEnd(); e = _bmol->edgeNext(e))
    {
        int direction = _bmol->getBondDirection(e);
        if ((direction == BOND_UP || direction == BOND_DOWN) && !sensible[e])
            throw Error("direction of bond #%d makes no sense", e);
    }
}

void CmlLoader::_readCisTransNotation(TiXmlElement* bond_array, _State& state)
{
    int k = 0;
    for (TiXmlElement* elem = bond_array->FirstChildElement(); elem != nullptr; elem = elem->NextSiblingElement())
    {
        if (!startsWith(elem->Value(), "bond"))
            continue;
        // The counter steps for each bond element, before the skips below. Stepping later would
        // pair the following elements with the wrong bonds.
        int bond = state.bond_of_element[k++];
        if (bond < 0)
            continue;
        TiXmlElement* stereo = elem->FirstChildElement("bondStereo");
        if (stereo == nullptr)
            continue;

        const char* convention = stereo->Attribute("convention");
        const char* value = stereo->Attribute("conventionValue");
        // Code 3 marks the bond as ignored for cis-trans, the form the saver writes for such
        // bonds. The element's text is still read afterwards.
        if (convention != nullptr && value != nullptr && startsWith(convention, "MDL"))
        {
            int code;
            if (!cml::parseInt(value, code))
                throw Error("error conventionValue attribute");
            if (code == 3)
                _bmol->cis_trans.ignore(bond);
        }

        const char* text = stereo->GetText();
        int parity;
        if (text != nullptr && strcmp(text, "C") == 0)
            parity = MoleculeCisTrans::CIS;
        else if (text != nullptr && strcmp(text, "T") == 0)
            parity = MoleculeCisTrans::TRANS;
        else
            continue;

        int subst[4];
        // Entries 0 and 1 of subst belong to the bond's beg atom, 2 and 3 to its end atom. The
        // stored parity relates subst[0] to subst[2], which is also how a notation without
        // atomRefs4 is taken.
        if (!MoleculeCisTrans::isGeomStereoBond(*_bmol, bond, subst, false) ||
            !MoleculeCisTrans::sortSubstituents(*_bmol, subst, nullptr))
            throw Error("cis-trans notation on a non cis-trans bond #%d", bond);

        const char* refs = stereo->Attribute("atomRefs4");
        if (refs != nullptr)
        {
            int ids[4] = {-1, -1, -1, -1};
            _readAtomRefs4(refs, state, ids);
            const Edge& edge = _bmol->getEdge(bond);
            // The references may run from either end of the bond. Reversing all four keeps the
            // geometry: for a bond from 1 to 2, {5, 2, 1, 4} becomes {4, 1, 2, 5}.
            if (ids[1] == edge.end && ids[2] == edge.beg)
            {
                int t = ids[0];
                ids[0] = ids[3];
                ids[3] = t;
                t = ids[1];
                ids[1] = ids[2];
                ids[2] = t;
            }
            else if (ids[1] != edge.beg || ids[2] != edge.end)
                throw Error("atomRefs4 in bondStereo do not match the bond ends");

            // Naming the other substituent at one end flips the parity, and doing so at both ends
            // cancels out. With subst {4, 6, 5, 7}, references to 6 and 5 turn C into T, while 6
            // and 7 leave it C.
            bool inverted = false;
            if (ids[0] != subst[0])
            {
                if (ids[0] != subst[1])
                    throw Error("atomRefs4 in bondStereo do not match the substituents");
                inverted = !inverted;
            }
            if (ids[3] != subst[2])
            {
                if (ids[3] != subst[3])
                    throw Error("atomRefs4 in bondStereo do not match the substituents");
                inverted = !inverted;
            }
            // The subtraction swaps CIS and TRANS only as long as the two constants add up to 3.
            if (inverted)
                parity = 3 - parity;
        }
        _bmol->cis_trans.add(bond, subst, parity);
    }
}

} // namespace tarvic
