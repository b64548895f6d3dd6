/*
 * Splits a molecule into connected components, builds the layers of each from a cleaned copy and
 * writes them as one identifier. The components stay where they are; only a list of their indices
 * is sorted. The layers are then printed one after another, each running over all components in
 * that sorted order. The sorting brings equal components together, which lets the printing fold
 * equal neighbouring texts into a counted run.
 */
#include "interchange/molecule_inchi.h"

#include <string.h>

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "molecule/molecule_automorphism_search.h"

namespace tarvic
{

using namespace MoleculeInChILayers;

LOCAL_POOL_DEFINE(MoleculeInChI)

MoleculeInChI::MoleculeInChI(Output& output)
    : _prefix("Tarvic=1.1"), _output(output), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_components),
      LOCAL_POOL_BIND(_component_order), _component_count(0)
{
}

MoleculeInChI::~MoleculeInChI()
{
}

void MoleculeInChI::outputInChI(Molecule& mol)
{
    _output.writeString(_prefix);
    // A molecule without atoms gives the prefix alone.
    if (mol.vertexCount() < 1)
        return;

    int count = mol.countComponents();
    _component_count = 0;

    POOLED_LOCAL(Molecule, component);
    // Holds the component number of each vertex, which the filter below compares with i to pick
    // the atoms of one component.
    const Array<int>& decomposition = mol.getDecomposition();
    for (int i = 0; i < count; i++)
    {
        // Objects are added only when this molecule has more components than any earlier one;
        // construct refills the reused ones.
        if (_components.size() <= i)
            _components.add(new MoleculeInChICompoment());
        _component_count = i + 1;
        MoleculeInChICompoment& item = *_components[i];
        Filter filter(decomposition.ptr(), Filter::EQ, i);
        component.clear();
        // The component is a copy, so the changes made by _normalizeMolecule do not reach the
        // caller's molecule. Normalizing must come before construct, because the layers are built
        // from the stereo marks that remain.
        component.makeSubmolecule(mol, filter, nullptr, nullptr, 0);
        _normalizeMolecule(component);
        item.construct(component);
    }

    _component_order.clear();
    // Covers only the components of this molecule, not the objects left over behind them.
    for (int i = 0; i < _component_count; i++)
        _component_order.push(i);
    _component_order.qsort(_cmpComponents, this);

    _printInChI();
}

void MoleculeInChI::_normalizeMolecule(Molecule& mol)
{
    // Hydrogens that could be implicit are masked out of the symmetry search. The search holds a
    // bare pointer to this array, so the array must live as long as the search.
    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(mol.vertexEnd());
    ignored.zerofill();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.convertableToImplicitHydrogen(v))
            ignored[v] = 1;

    // A double bond in a ring carries no cis-trans layer entry.
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondTopology(e) == 1)
            mol.cis_trans.setParity(e, 0);

    // The search is run for its verdicts on stereo marks, not for a numbering. A mark is dropped
    // when symmetry leaves it without meaning, as on a double bond with two equal groups at one
    // end.
    MoleculeAutomorphismSearch search;
    search.ignore_mask = ignored.ptr();
    search.find_invalid_stereocenters = true;
    search.find_invalid_cis_trans = true;
    search.canonical_final_search = false;
    search.process(mol);

    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) != 0 && search.invalidCisTransBond(e))
            mol.cis_trans.setParity(e, 0);

    // Centres of type any stay whatever the symmetry says.
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.stereocenters.getType(v) > MoleculeStereocenters::STEREO_ANY && search.invalidStereocenter(v))
            mol.stereocenters.remove(v);
}

MoleculeInChICompoment& MoleculeInChI::_component(int index)
{
    return *_components[index];
}

// Each later layer is consulted only when all earlier ones tie, so the formula weighs most and the
// enantiomer mark least. Zero means that no layer tells the two apart. The indices are resolved
// through the context, which must be the saver that owns the list.
int MoleculeInChI::_cmpComponents(int& a, int& b, void* context)
{
    MoleculeInChI& self = *static_cast<MoleculeInChI*>(context);
    MoleculeInChICompoment& first = self._component(a);
    MoleculeInChICompoment& second = self._component(b);

    int diff = MainLayerFormula::compareComponentsAtomsCountNoH(first.main_layer_formula, second.main_layer_formula);
    if (diff != 0)
        return diff;
    diff = MainLayerConnections::compareComponentsConnectionTables(first.main_layer_connections,
                                                                    second.main_layer_connections);
    if (diff != 0)
        return diff;
    diff = HydrogensLayer::compareComponentsHydrogens(first.hydrogens_layer, second.hydrogens_layer);
    if (diff != 0)
        return diff;
    diff = CisTransStereochemistryLayer::compareComponents(first.cistrans_stereochemistry_layer,
                                                           second.cistrans_stereochemistry_layer);
    if (diff != 0)
        return diff;
    diff = TetrahedralStereochemistryLayer::compareComponents(first.tetra_stereochemistry_layer,
                                                              second.tetra_stereochemistry_layer);
    if (diff != 0)
        return diff;
    return TetrahedralStereochemistryLayer::compareComponentsEnantiomers(first.tetra_stereochemistry_layer,
                                                                         second.tetra_stereochemistry_layer);
}

// Each binder pairs a layer member with its print method, so one routine can print them all. The
// calls at the end write straight to the output, so their order is the order of the layers in the
// identifier.
void MoleculeInChI::_printInChI()
{
    _ConcretePrintLayerFunc<MainLayerFormula> formula(&MoleculeInChICompoment::main_layer_formula,
                                                      &MainLayerFormula::printFormula);
    _ConcretePrintLayerFunc<MainLayerConnections> connections(&MoleculeInChICompoment::main_layer_connections,
                                                              &MainLayerConnections::printConnectionTable);
    _ConcretePrintLayerFunc<HydrogensLayer> hydrogens(&MoleculeInChICompoment::hydrogens_layer, &HydrogensLayer::print);
    _ConcretePrintLayerFunc<CisTransStereochemistryLayer> cis_trans(
        &MoleculeInChICompoment::cistrans_stereochemistry_layer, &CisTransStereochemistryLayer::print);
    _ConcretePrintLayerFunc<TetrahedralStereochemistryLayer> tetrahedral(
        &MoleculeInChICompoment::tetra_stereochemistry_layer, &TetrahedralStereochemistryLayer::print);
    _ConcretePrintLayerFunc<TetrahedralStereochemistryLayer> enantiomers(
        &MoleculeInChICompoment::tetra_stereochemistry_layer, &TetrahedralStereochemistryLayer::printEnantiomers);

    // An empty multiplier puts the count directly before the text: three components with the
    // formula H2O give "3H2O".
    _printInChILayer(formula, ".", "", "/");
    _printInChILayer(connections, ";", "*", "/c");
    _printInChILayer(hydrogens, ";", "*", "/h");
    _printInChILayer(cis_trans, ";", "*", "/b");
    // The enantiomer layer and "/s1" depend on the tetrahedral layer and are written only if some
    // component had text for it.
    if (_printInChILayer(tetrahedral, ";", "*", "/t"))
    {
        // Without a separator or a multiplier the texts are simply joined: "0", "1" and "1" give
        // "011".
        _printInChILayer(enantiomers, "", nullptr, "/m");
        _output.writeString("/s1");
    }
}

// Collects the layer in memory first, so the prefix is written only when there is something to
// follow it. With ";" and "*", the texts "a", "a" and "b" give "2*a;b". The result tells whether
// the layer was written.
bool MoleculeInChI::_printInChILayer(_PrintLayerFuncBase& printer, const char* separator, const char* multiplier,
                                     const char* prefix)
{
    POOLED_LOCAL(Array<char>, layer);
    POOLED_LOCAL(Array<char>, run_text);
    POOLED_LOCAL(Array<char>, text);

    ArrayOutput out(layer);
    int run_length = 0;

    // Appends the finished run (run_text, run_length times) to the layer.
    auto flush_run = [&]() {
        if (run_length == 0)
            return;
        const char* r = run_text.ptr();
        if (layer.size() > 0)
            out.writeString(separator);
        // A null multiplier differs from an empty one: null repeats the text itself, while an
        // empty string still writes the count.
        if (run_length > 1 && multiplier != nullptr)
        {
            out.printf("%d", run_length);
            out.writeString(multiplier);
        }
        out.writeString(r);
        if (run_length > 1 && multiplier == nullptr)
            for (int k = 1; k < run_length; k++)
                out.writeString(r);
        run_length = 0;
    };

    for (int i = 0; i < _component_order.size(); i++)
    {
        printer(_component(_component_order[i]), text);
        // The print methods end their texts with a zero byte.
        if (text.size() == 0 || text.top() != 0)
            text.push(0);
        bool empty = text[0] == 0;
        // Only neighbours are compared, so equal texts further apart stay separate. An empty text
        // never joins a run.
        if (run_length > 0 && !empty && run_text[0] != 0 && strcmp(run_text.ptr(), text.ptr()) == 0)
        {
            run_length++;
            continue;
        }
        flush_run();
        // Copied because text is filled again for the next component.
        run_text.copy(text);
        run_length = 1;
    }
    // The last run has no different text after it to trigger the flush.
    flush_run();

    if (layer.size() == 0)
        return false;
    _output.writeString(prefix);
    // The layer holds no terminating zero, so it is written by its length.
    _output.write(layer.ptr(), layer.size());
    return true;
}

} // namespace tarvic
