// MoleculePiSystemsMatcher: lets a substructure query match a target drawn in
// another resonance form. The target is split once into small acyclic
// conjugated fragments that hold a charge, a radical or a vacant orbital;
// per embedding, the query's charges, valences and bond orders on those
// fragments are checked against some placement of their pi electrons.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/reusable_obj_array.h"

namespace tarvic
{

class GraphDecomposer;
class Molecule;
class MoleculeElectronsLocalizer;
class QueryMolecule;

class MoleculePiSystemsMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Pi-system matcher");

    // The target (the aromatized search target) is not owned and must stay
    // unchanged while the matcher lives.
    explicit MoleculePiSystemsMatcher(Molecule& target);
    ~MoleculePiSystemsMatcher();

    MoleculePiSystemsMatcher(const MoleculePiSystemsMatcher&) = delete;
    MoleculePiSystemsMatcher& operator=(const MoleculePiSystemsMatcher&) = delete;

    bool isAtomInPiSystem(int atom);
    bool isBondInPiSystem(int bond);

    // mapping gives per query atom its target atom, negative when unmapped.
    // False when some touched pi-system has no electron placement that fits
    // the query.
    bool checkEmbedding(QueryMolecule& query, const int* mapping);

    // Writes every extracted pi-system's current placement into the molecule.
    void copyLocalization(Molecule& molecule);

private:
    struct _Pi_System
    {
        struct Localizations
        {
            int double_bonds;
            int primary_lonepairs;
            int secondary_lonepairs;
        };

        _Pi_System();
        ~_Pi_System();
        void clear();

        // The list of pi-systems is pooled and may move its records when it
        // grows; a molecule is tied to its own address, so it lives on the
        // heap.
        Molecule& molecule();

        AutoPtr<Molecule> molecule_holder;
        Array<int> target_to_pi;
        Array<int> pi_to_target;
        AutoPtr<MoleculeElectronsLocalizer> localizer;
        Array<Localizations> localizations;
        bool mapped;
        bool initialized;
    };

    static void _calcConnectivity(Molecule& molecule, Array<int>& result);
    bool _canAtomBeInPiSystem(int atom);
    void _initMarks();
    int _markPartsByComponents(bool drop_single_atoms);
    bool _isPartUsed(int atom);

    void _extractPiSystem(int number);
    void _findPiSystemLocalization(int number);

    void _markMappedPiSystems(QueryMolecule& query, const int* mapping);
    bool _fixBonds(QueryMolecule& query, const int* mapping);
    bool _fixAtoms(QueryMolecule& query, const int* mapping);
    bool _findMatching();

    Molecule& _target;
    AutoPtr<GraphDecomposer> _decomposer;

    LOCAL_POOL_DECLARE();
    Array<int>& _atom_pi_system;
    ReusableObjArray<_Pi_System>& _pi_systems;
    Array<int>& _connectivity;
};

} // namespace tarvic
