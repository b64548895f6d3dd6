// TestMolecule: a minimal concrete BaseMolecule for the tests of the base
// class, with plain per-atom and per-bond records and settable answers. Its
// adders and setters carry the names of the concrete molecule's, so the test
// builder (molecule_builder.h) fills either.
#pragma once

#include <string>
#include <vector>

#include "molecule/base_molecule.h"

namespace tarvic
{

// The base class keeps the graph, and this class keeps one record per atom and one order per bond,
// under the same indices. Atoms and bonds have to come from the adders or a merge, since the
// getters index the vectors without a bounds check.
class TestMolecule : public BaseMolecule
{
public:
    // Special atom numbers, as the concrete molecule numbers them.
    enum
    {
        // The kind of an atom is told by its number alone, so it can be a pseudo atom, an R-site
        // or a template atom, but never two of them at once.
        PSEUDO = 120,
        RSITE = 121,
        TEMPLATE = 122
    };

    // The fields are what the getters report, unchecked against each other or the bonds: a test
    // may set a valence that the structure would not give.
    struct AtomRecord
    {
        int number = 0;
        int charge = 0;
        int isotope = 0;
        int radical = 0;
        int valence = 0;
        int min_h = 0;
        int max_h = 0;
        // Bit rgroup - 1 stands for an R-group: group 3 sets bit 2, which is the value 4.
        unsigned int rsite_bits = 0;
        std::string text; // pseudo label or template name
        // Makes getAtomRadical and getAtomValence throw for this atom, so callers can be tested on
        // failing answers.
        bool valence_throws = false;
    };

    TestMolecule()
    {
    }

    // Both vectors have to be emptied together with the graph, or old records would outlive their
    // atoms and bonds.
    void clear() override
    {
        BaseMolecule::clear();
        _atoms.clear();
        _orders.clear();
    }

    // number -1 stands for an atom without a single element.
    int addAtom(int number)
    {
        int idx = _addBaseAtom();
        // Grow only when the index lies past the end; an index within the vector takes over the
        // existing slot.
        if (static_cast<int>(_atoms.size()) <= idx)
            _atoms.resize(idx + 1);
        // The reset keeps a charge, label or R-site mask of an earlier atom in this slot from
        // showing up in the new one.
        _atoms[idx] = AtomRecord();
        _atoms[idx].number = number;
        return idx;
    }

    int addBond(int beg, int end, int order)
    {
        int idx = _addBaseBond(beg, end);
        if (static_cast<int>(_orders.size()) <= idx)
            _orders.resize(idx + 1);
        _orders[idx] = order;
        return idx;
    }

    // The marker replaces the element number, so the former element is lost. The label shares its
    // field with the template name.
    void setPseudoAtom(int idx, const char* label)
    {
        _atoms[idx].number = PSEUDO;
        _atoms[idx].text = label;
    }
    void setTemplateAtom(int idx, const char* name)
    {
        _atoms[idx].number = TEMPLATE;
        _atoms[idx].text = name;
    }
    // Replaces the whole mask, while allowRGroupOnRSite adds to it. Neither changes the number, so
    // isRSite stays false unless the atom was added as RSITE.
    void setRSiteBits(int idx, int bits)
    {
        _atoms[idx].rsite_bits = static_cast<unsigned int>(bits);
    }
    void setAtomCharge(int idx, int charge)
    {
        _atoms[idx].charge = charge;
    }

    // The reference is good only until the vector grows: an addAtom call may move the records.
    AtomRecord& record(int idx)
    {
        return _atoms[idx];
    }

    // StereoTestMolecule does not override this, so its neu also gives a plain TestMolecule
    // without the query switch and stereo-care flags.
    BaseMolecule* neu() override
    {
        return new TestMolecule();
    }

    int getAtomNumber(int idx) override
    {
        return _atoms[idx].number;
    }
    int getAtomCharge(int idx) override
    {
        return _atoms[idx].charge;
    }
    int getAtomIsotope(int idx) override
    {
        return _atoms[idx].isotope;
    }
    int getAtomRadical(int idx) override
    {
        if (_atoms[idx].valence_throws)
            throw Error("test: radical of atom %d", idx);
        return _atoms[idx].radical;
    }
    int getAtomAromaticity(int) override
    {
        return 2;
    }
    int getExplicitValence(int) override
    {
        return -1;
    }
    int getAtomValence(int idx) override
    {
        if (_atoms[idx].valence_throws)
            throw Error("test: valence of atom %d", idx);
        return _atoms[idx].valence;
    }
    int getAtomSubstCount(int idx) override
    {
        return getVertex(idx).degree();
    }
    int getAtomRingBondsCount(int) override
    {
        return 0;
    }
    int getAtomConnectivity(int) override
    {
        return 0;
    }
    int getAtomMaxH(int idx) override
    {
        return _atoms[idx].max_h;
    }
    int getAtomMinH(int idx) override
    {
        return _atoms[idx].min_h;
    }
    // Reports the lower bound, so a test sets the total through min_h; max_h has no influence.
    int getAtomTotalH(int idx) override
    {
        return _atoms[idx].min_h;
    }

    bool isPseudoAtom(int idx) override
    {
        return _atoms[idx].number == PSEUDO;
    }
    // The pointer refers to the record's own string and ends with a change of the label or a move
    // of the records.
    const char* getPseudoAtom(int idx) override
    {
        return _atoms[idx].text.c_str();
    }
    bool isTemplateAtom(int idx) override
    {
        return _atoms[idx].number == TEMPLATE;
    }
    const char* getTemplateAtom(int idx) override
    {
        return _atoms[idx].text.c_str();
    }
    int getTemplateAtomSeqid(int) override
    {
        return -1;
    }
    const char* getTemplateAtomClass(int) override
    {
        return "";
    }
    int getTemplateAtomDisplayOption(int) override
    {
        return -1;
    }
    bool isRSite(int idx) override
    {
        return _atoms[idx].number == RSITE;
    }
    unsigned int getRSiteBits(int idx) override
    {
        return _atoms[idx].rsite_bits;
    }
    void allowRGroupOnRSite(int idx, int rgroup) override
    {
        // Groups allowed earlier stay set. rgroup has to be 1 to 32, because a shift outside the
        // width of the mask is undefined.
        _atoms[idx].rsite_bits |= 1u << (rgroup - 1);
    }
    bool isSaturatedAtom(int) override
    {
        return true;
    }

    int getBondOrder(int idx) override
    {
        return _orders[idx];
    }
    int getBondTopology(int idx) override
    {
        return getEdgeTopology(idx);
    }

    // An empty list matches nothing.
    bool atomNumberBelongs(int idx, const int* numbers, int count) override
    {
        for (int i = 0; i < count; i++)
            if (numbers[i] == _atoms[idx].number)
                return true;
        return false;
    }
    // A record holds exactly one value per property, so here and in the related methods below
    // "possible" means equal.
    bool possibleAtomNumber(int idx, int number) override
    {
        return _atoms[idx].number == number;
    }
    bool possibleAtomNumberAndCharge(int idx, int number, int charge) override
    {
        return _atoms[idx].number == number && _atoms[idx].charge == charge;
    }
    bool possibleAtomNumberAndIsotope(int idx, int number, int isotope) override
    {
        return _atoms[idx].number == number && _atoms[idx].isotope == isotope;
    }
    bool possibleAtomIsotope(int idx, int isotope) override
    {
        return _atoms[idx].isotope == isotope;
    }
    bool possibleAtomCharge(int idx, int charge) override
    {
        return _atoms[idx].charge == charge;
    }
    void getAtomDescription(int idx, Array<char>& description) override
    {
        getAtomSymbol(idx, description);
    }
    void getBondDescription(int idx, Array<char>& description) override
    {
        description.readString(std::to_string(_orders[idx]).c_str(), true);
    }
    bool possibleBondOrder(int idx, int order) override
    {
        return _orders[idx] == order;
    }
    bool bondStereoCare(int) override
    {
        return false;
    }

    // Reports that nothing changed and leaves the bond orders alone, as does dearomatize.
    bool aromatize(const AromaticityOptions&) override
    {
        return false;
    }
    bool dearomatize(const AromaticityOptions&) override
    {
        return false;
    }

protected:
    // Copies the atom records and bond orders of the merged part.
    void _mergeWithSubmolecule(BaseMolecule& mol, const Array<int>&, const Array<int>*, const Array<int>& mapping,
                               int) override
    {
        // The cast is unchecked, so only a TestMolecule or a class derived from it may be merged
        // in.
        TestMolecule& source = static_cast<TestMolecule&>(mol);
        // The merged atoms and bonds did not pass through addAtom and addBond, so the vectors are
        // brought up to the size of the graph before anything is written.
        _atoms.resize(vertexEnd());
        _orders.resize(edgeEnd());
        // mapping leads from a source index to the index here, negative for atoms left out. With
        // mapping {5, -1}, record 0 goes to slot 5 and atom 1 is skipped.
        for (int i = source.vertexBegin(); i != source.vertexEnd(); i = source.vertexNext(i))
            if (i < mapping.size() && mapping[i] >= 0)
                _atoms[mapping[i]] = source._atoms[i];
        for (int i = source.edgeBegin(); i != source.edgeEnd(); i = source.edgeNext(i))
        {
            const Edge& edge = source.getEdge(i);
            // A bond needs both of its ends in the merged part.
            if (mapping[edge.beg] < 0 || mapping[edge.end] < 0)
                continue;
            int idx = findEdgeIndex(mapping[edge.beg], mapping[edge.end]);
            // Both ends can be present without the bond between them, in which case there is no
            // slot to fill.
            if (idx != -1)
                _orders[idx] = source._orders[i];
        }
    }

    void _flipBond(int atom_parent, int atom_from, int atom_to) override
    {
        // The new bond takes the order of the one from atom_parent to atom_from. That bond must
        // still exist at this point, since a failed lookup gives -1 and the order is read without
        // a check.
        addBond(atom_parent, atom_to, _orders[findEdgeIndex(atom_parent, atom_from)]);
    }

private:
    // Indexed by vertex index, so slots of removed atoms may remain in between.
    std::vector<AtomRecord> _atoms;
    std::vector<int> _orders;
};

} // namespace tarvic
