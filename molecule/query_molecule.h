// QueryMolecule: the molecule of queries, whose atoms and bonds carry trees of
// constraints (AND, OR, NOT over leaves such as element, charge or bond
// order) instead of concrete values; and the constraint trees themselves.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/ptr_array.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_3d_constraints.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class StandardizeOptions;

// Merge skip flags that only queries read.
enum
{
    MERGE_NO_3D_CONSTRAINTS = 256,
    MERGE_NO_FIXED_ATOMS = 512,
    MERGE_NO_AROMATICITY = 2048,
    MERGE_NO_COMPONENTS = 4096
};

class QueryMolecule : public BaseMolecule
{
public:
    // Operators and leaf codes, one numbering for atom and bond trees.
    enum OpType
    {
        OP_NONE = 0,
        OP_AND = 1,
        OP_OR = 2,
        OP_NOT = 3,

        ATOM_NUMBER = 4,
        ATOM_PSEUDO = 5,
        ATOM_RSITE = 6,
        ATOM_CHARGE = 7,
        ATOM_ISOTOPE = 8,
        ATOM_RADICAL = 9,
        ATOM_VALENCE = 10,
        ATOM_CONNECTIVITY = 11,
        ATOM_BOND_ORDER_SUM = 12,
        ATOM_TOTAL_H = 13,
        ATOM_SUBSTITUENTS = 14,
        ATOM_SUBSTITUENTS_AS_DRAWN = 15,
        ATOM_SSSR_RINGS = 16,
        ATOM_SMALLEST_RING_SIZE = 17,
        ATOM_RING_BONDS = 18,
        ATOM_RING_BONDS_AS_DRAWN = 19,
        ATOM_UNSATURATION = 20,
        ATOM_FRAGMENT = 21,
        ATOM_AROMATICITY = 22,
        ATOM_TEMPLATE = 23,
        ATOM_TEMPLATE_SEQID = 24,
        ATOM_TEMPLATE_CLASS = 25,

        BOND_ORDER = 26,
        BOND_TOPOLOGY = 27,

        HIGHLIGHTING = 28
    };

    // A node of a constraint tree. Trees come from outside input and may be
    // deep, so every walk, copy and destruction runs on explicit stacks.
    class Node
    {
    public:
        explicit Node(int type);
        virtual ~Node();

        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // Every match must have exactly this value for `what`.
        bool sureValue(int what, int& value_out) const;
        // Every match has a value for `what` whose range covers all values.
        bool sureValueBelongs(int what, const int* values, int count) const;
        // A target with this value could match.
        bool possibleValue(int what, int value) const;
        bool possibleValuePair(int what1, int value1, int what2, int value2) const;

        // The same questions for the negation of this node.
        bool sureValueInv(int what, int& value_out) const;
        bool sureValueBelongsInv(int what, const int* values, int count) const;
        bool possibleValueInv(int what, int value) const;
        bool possibleValuePairInv(int what1, int value1, int what2, int value2) const;

        bool hasConstraint(int what) const;
        bool hasNoConstraintExcept(int what) const;
        bool hasNoConstraintExcept(int what1, int what2) const;

        // Deletes every node of type `what`; an operator left without
        // children becomes OP_NONE.
        void removeConstraints(int what);

        void optimize();

        int type;
        PtrArray<Node> children;

    protected:
        friend class QueryMolecule;
        struct _Evaluation;

        virtual Node* _neu() const = 0;
        virtual bool _possibleValue(int what, int value) const = 0;
        virtual bool _possibleValuePair(int what1, int value1, int what2, int value2) const = 0;
        virtual bool _sureValue(int what, int& value_out) const = 0;
        virtual bool _sureValueBelongs(int what, const int* values, int count) const = 0;
        virtual void _optimize();
        // The tree that a leaf answers through in place of itself (the first
        // atom of a fragment's sub-query), or null.
        virtual const Node* _delegate(int what1, int what2) const;

        static Node* _und(Node* node1, Node* node2);
        static Node* _oder(Node* node1, Node* node2);
        static Node* _nicht(Node* node);

    private:
        static Node* _combine(Node* node1, Node* node2, int op);
    };

    class Atom : public Node
    {
    public:
        TARVIC_DECLARE_ERROR(Error, Exception, "query atom");

        Atom();
        Atom(int type, int value);
        Atom(int type, int from, int to);
        Atom(int type, const char* value);
        // Takes ownership of the fragment, also when the type is refused.
        Atom(int type, QueryMolecule* fragment);
        ~Atom() override;

        Atom* child(int idx);

        bool valueWithinRange(int value) const;
        bool hasConstraintWithValue(int what, int value) const;

        // The one leaf of code `what` outside any NOT, or null when the code
        // is missing, present twice or negated.
        Atom* sureConstraint(int what);

        Atom* clone() const;
        // Turns this tree into a deep copy of other (which may lie inside it).
        void copy(const Atom& other);

        static Atom* und(Atom* atom1, Atom* atom2);
        static Atom* oder(Atom* atom1, Atom* atom2);
        static Atom* nicht(Atom* atom);

        int value_low;
        int value_high;
        Array<char> text_value;
        AutoPtr<QueryMolecule> fragment;

    protected:
        Node* _neu() const override;
        bool _possibleValue(int what, int value) const override;
        bool _possibleValuePair(int what1, int value1, int what2, int value2) const override;
        bool _sureValue(int what, int& value_out) const override;
        bool _sureValueBelongs(int what, const int* values, int count) const override;
        void _optimize() override;
        const Node* _delegate(int what1, int what2) const override;

        Atom* _findSureConstraint(int what, int& count);

    private:
        static Atom* _checkedType(Atom* atom, bool accepted);
        const Atom* _fragmentAnchor() const;
        void _copyFields(const Atom& other, Array<const Atom*>& sources, Array<Atom*>& targets);
    };

    class Bond : public Node
    {
    public:
        Bond();
        Bond(int type, int value);
        ~Bond() override;

        Bond* child(int idx);
        Bond* clone() const;

        static Bond* und(Bond* bond1, Bond* bond2);
        static Bond* oder(Bond* bond1, Bond* bond2);
        static Bond* nicht(Bond* bond);

        int value;

    protected:
        Node* _neu() const override;
        bool _possibleValue(int what, int value) const override;
        bool _possibleValuePair(int what1, int value1, int what2, int value2) const override;
        bool _sureValue(int what, int& value_out) const override;
        bool _sureValueBelongs(int what, const int* values, int count) const override;
    };

    // Standard atom classes that writers recognise in atom trees.
    enum QueryAtomType
    {
        QUERY_ATOM_A = 0,       // any atom but hydrogen
        QUERY_ATOM_X = 1,       // halogen
        QUERY_ATOM_Q = 2,       // heteroatom: neither C nor H
        QUERY_ATOM_M = 3,       // metal
        QUERY_ATOM_AH = 4,      // any atom
        QUERY_ATOM_XH = 5,      // halogen or hydrogen
        QUERY_ATOM_QH = 6,      // anything but carbon
        QUERY_ATOM_MH = 7,      // metal or hydrogen
        QUERY_ATOM_LIST = 8,    // another element list
        QUERY_ATOM_NOTLIST = 9  // another excluded list
    };

    // Standard bond classes that writers recognise in bond trees.
    enum QueryBondType
    {
        QUERY_BOND_DOUBLE_OR_AROMATIC = 0,
        QUERY_BOND_SINGLE_OR_AROMATIC = 1,
        QUERY_BOND_SINGLE_OR_DOUBLE = 2,
        QUERY_BOND_ANY = 3
    };

    // A single-valued leaf of an attribute that writers state in a field
    // of its own (charge, isotope, radical, valence, H count, ...).
    static bool isKnownAttr(const Atom& atom);
    // The tree without its known attributes; null when two or more other
    // parts remain.
    static const Atom* stripKnownAttrs(const Atom& atom);
    static bool isNotAtom(const Atom& atom, int number);
    // Reads an element list (OR of elements) or a NOT-list (NOT of an
    // element, AND of such NOTs); false for another shape.
    static bool collectAtomList(const Atom& atom, Array<int>& list, bool& not_list);
    // A QueryAtomType, or -1; list receives the elements of a list class.
    static int parseQueryAtom(QueryMolecule& query, int atom, Array<int>& list);
    static bool queryAtomIsRegular(QueryMolecule& query, int atom);
    static bool queryAtomIsSpecial(QueryMolecule& query, int atom);
    // A QueryBondType, or -1.
    static int getQueryBondType(const Bond& bond);
    static bool isOrBond(const Bond& bond, int order1, int order2);
    static bool isSingleOrDouble(const Bond& bond);
    // The one part of a bond tree that constrains the order, or null.
    static const Bond* getBondOrderTerm(const Bond& bond, bool& conflict);

    QueryMolecule();
    ~QueryMolecule() override;

    void clear() override;

    QueryMolecule& asQueryMolecule() override;
    bool isQueryMolecule() override;
    BaseMolecule* neu() override;

    int getAtomNumber(int idx) override;
    int getAtomCharge(int idx) override;
    int getAtomIsotope(int idx) override;
    int getAtomRadical(int idx) override;
    int getAtomAromaticity(int idx) override;
    int getExplicitValence(int idx) override;
    int getAtomValence(int idx) override;
    int getAtomSubstCount(int idx) override;
    int getAtomRingBondsCount(int idx) override;
    int getAtomConnectivity(int idx) override;
    int getAtomMaxH(int idx) override;
    int getAtomMinH(int idx) override;
    int getAtomTotalH(int idx) override;

    bool isPseudoAtom(int idx) override;
    const char* getPseudoAtom(int idx) override;
    bool isTemplateAtom(int idx) override;
    const char* getTemplateAtom(int idx) override;
    int getTemplateAtomSeqid(int idx) override;
    const char* getTemplateAtomClass(int idx) override;
    int getTemplateAtomDisplayOption(int idx) override;
    bool isRSite(int idx) override;
    unsigned int getRSiteBits(int idx) override;
    void allowRGroupOnRSite(int atom_idx, int rg_idx) override;
    bool isSaturatedAtom(int idx) override;

    int getBondOrder(int idx) override;
    int getBondTopology(int idx) override;

    bool atomNumberBelongs(int idx, const int* numbers, int count) override;
    bool possibleAtomNumber(int idx, int number) override;
    bool possibleAtomNumberAndCharge(int idx, int number, int charge) override;
    bool possibleAtomNumberAndIsotope(int idx, int number, int isotope) override;
    bool possibleAtomIsotope(int idx, int isotope) override;
    bool possibleAtomCharge(int idx, int charge) override;
    void getAtomDescription(int idx, Array<char>& description) override;
    void getBondDescription(int idx, Array<char>& description) override;
    bool possibleBondOrder(int idx, int order) override;
    bool bondStereoCare(int idx) override;

    bool aromatize(const AromaticityOptions& options) override;
    bool dearomatize(const AromaticityOptions& options) override;
    // Bumps the edit revision, then runs the standardizer of the descriptors
    // library on the molecule (defined there: callers link that library).
    bool standardize(const StandardizeOptions& options);

    void invalidateAtom(int index, int mask) override;

    virtual bool possibleAtomRadical(int idx, int radical);

    Atom& getAtom(int idx);
    Bond& getBond(int idx);

    int addAtom(Atom* atom);
    int addBond(int beg, int end, Bond* bond);

    Atom* releaseAtom(int idx);
    Bond* releaseBond(int idx);
    void resetAtom(int idx, Atom* atom);
    void resetBond(int idx, Bond* bond);

    void setBondStereoCare(int idx, bool stereo_care);

    // Optimizes every atom tree; bond trees are left alone.
    void optimize();

    // The atom could be a neutral nitrogen.
    bool possibleNitrogenV5(int idx);
    // How many more bonds the atom could take, or -1 for an open element.
    int getAtomMaxExteralConnectivity(int idx);

    Molecule3dConstraints constraints_3d;
    // Atoms of the fixed-atoms 3D feature; when present, the rigid 3D fit
    // uses them.
    Array<int> fixed_atoms_3d;
    QueryMoleculeAromaticity aromaticity;
    // The recursive SMARTS text a fragment sub-query was read from.
    Array<char> fragment_smarts;
    // Component group of each atom; 0 or beyond the array means none.
    Array<int> atom_components;

protected:
    void _mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                               const Array<int>& mapping, int skip_flags) override;
    void _postMergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                                   const Array<int>& mapping, int skip_flags) override;
    void _flipBond(int atom_parent, int atom_from, int atom_to) override;
    void _removeAtoms(const Array<int>& indices, const int* mapping) override;
    void _removeBonds(const Array<int>& indices) override;

private:
    friend class Atom;

    int _calcAtomConnectivity(int idx);
    static int _getAtomMinH(const Atom& atom);
    void _getAtomDescription(const Atom& atom, Array<char>& output, int depth);
    void _getBondDescription(const Bond& bond, Array<char>& output);
    // Copies the graph, the trees and the query data of a fragment's
    // sub-query; the atom trees are left empty and paired with their sources
    // for the caller to fill.
    void _copyFragment(const QueryMolecule& other, Array<const Atom*>& sources, Array<Atom*>& targets);

    Array<int> _min_h_cache;
    Array<bool> _stereo_care;
    PtrArray<Atom> _atom_trees;
    PtrArray<Bond> _bond_trees;
};

} // namespace tarvic
