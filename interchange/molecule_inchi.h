// MoleculeInChI: the toolkit's own layered identifier of a molecule, a single
// line "Tarvic=1.1" followed by the formula, connection ("/c"), hydrogen
// ("/h"), cis-trans ("/b"), tetrahedral ("/t") and enantiomer ("/m", then
// "/s1") layers, computed without the external InChI library.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "base/ptr_array.h"
#include "interchange/molecule_inchi_component.h"

namespace tarvic
{

class Molecule;
class Output;

class MoleculeInChI
{
public:
    explicit MoleculeInChI(Output& output);
    ~MoleculeInChI();
    MoleculeInChI(const MoleculeInChI&) = delete;
    MoleculeInChI& operator=(const MoleculeInChI&) = delete;

    // Writes the identifier of mol: no line break, no terminating zero, no
    // flush. The molecule is only read.
    void outputInChI(Molecule& mol);

    // One component's text of one layer.
    class _PrintLayerFuncBase
    {
    public:
        virtual ~_PrintLayerFuncBase()
        {
        }
        virtual void operator()(MoleculeInChICompoment& component, Array<char>& text) = 0;
    };

    // Binds a layer's print method to the component's member layer.
    template <typename Layer> class _ConcretePrintLayerFunc : public _PrintLayerFuncBase
    {
    public:
        typedef Layer MoleculeInChICompoment::*LayerMember;
        typedef void (Layer::*PrintMethod)(Array<char>& text);

        _ConcretePrintLayerFunc(LayerMember layer, PrintMethod print) : _layer(layer), _print(print)
        {
        }
        void operator()(MoleculeInChICompoment& component, Array<char>& text) override
        {
            ((component.*_layer).*_print)(text);
        }

    private:
        LayerMember _layer;
        PrintMethod _print;
    };

private:
    static void _normalizeMolecule(Molecule& component);
    static int _cmpComponents(int& a, int& b, void* context);
    void _printInChI();
    bool _printInChILayer(_PrintLayerFuncBase& printer, const char* separator, const char* multiplier,
                          const char* prefix);

    const char* _prefix;
    Output& _output;

    MoleculeInChICompoment& _component(int index);

    LOCAL_POOL_DECLARE();
    // The component objects of the last molecule come first; those after
    // _component_count are left from earlier molecules and reused. Each is
    // allocated on its own: a molecule holds pointers to itself, so the
    // objects must never move.
    PtrArray<MoleculeInChICompoment>& _components;
    Array<int>& _component_order;
    int _component_count;
};

} // namespace tarvic
