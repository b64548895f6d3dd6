// MoleculeInChICompoment: one connected component of a molecule prepared for
// the layered identifier: its atoms in canonical order and the five layers
// that describe it.
#pragma once

#include "base/array.h"
#include "interchange/molecule_inchi_layers.h"
#include "molecule/molecule.h"

namespace tarvic
{

class Graph;

// Set by a host to see every canonical component built; null by default.
extern void (*dbg_handle_canonical_component_cb)(Molecule& mol);

class MoleculeInChICompoment
{
public:
    MoleculeInChICompoment();
    ~MoleculeInChICompoment();
    MoleculeInChICompoment(const MoleculeInChICompoment&) = delete;
    MoleculeInChICompoment& operator=(const MoleculeInChICompoment&) = delete;

    // Builds the component from a normalized component molecule; mol is only
    // read.
    void construct(Molecule& mol);

    // Nothing to do: construct rebuilds every member.
    void clear()
    {
    }

    // Atom comparator of the canonical numbering: label-order rank, then
    // degree (ignored hydrogens included). The graph must be a molecule.
    static int cmpVertex(Graph& graph, int v1, int v2, const void* context);

    // The atoms of mol in canonical order; the layers must already describe
    // mol.
    void getCanonicalOrdering(Molecule& mol, Array<int>& order);

    Molecule mol;

    MoleculeInChILayers::MainLayerFormula main_layer_formula;
    MoleculeInChILayers::MainLayerConnections main_layer_connections;
    MoleculeInChILayers::HydrogensLayer hydrogens_layer;
    MoleculeInChILayers::CisTransStereochemistryLayer cistrans_stereochemistry_layer;
    MoleculeInChILayers::TetrahedralStereochemistryLayer tetra_stereochemistry_layer;

private:
    void _constructLayers(Molecule& mol);
    void _getCanonicalOrder(Molecule& source, Array<int>& order);
    void _getCanonicalMolecule(Molecule& source, Molecule& target);

    static int _cmpVertex(Graph& graph, int v1, int v2, const void* context);
    static int _cmpVertexStereo(Molecule& mol, int v1, int v2, const void* context);
    static int _cmpMappings(Graph& graph, const Array<int>& m1, const Array<int>& m2, const void* context);
    static bool _checkAutomorphism(Graph& graph, const Array<int>& mapping, const void* context);
};

} // namespace tarvic
