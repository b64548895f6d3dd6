// Fixtures of the monomer tests (and of the monomer benchmark): V3000 texts
// built from atom, bond and S-group lines, amino-acid templates (glycine,
// alanine, serine of class "AA", "Al" at the amine with an H leaving group,
// "Br" at the carboxyl carbon with an OH leaving group; or any amino acid
// from its SMILES), and readers and writers.
#pragma once

#include <string>
#include <vector>

#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

namespace scsr_test
{

using namespace tarvic;

struct Ctab
{
    std::vector<std::string> atoms;
    std::vector<std::string> bonds;
    std::vector<std::string> sgroups;

    std::string text() const
    {
        std::string t = "M  V30 BEGIN CTAB\nM  V30 COUNTS " + std::to_string(atoms.size()) + " " +
                        std::to_string(bonds.size()) + " " + std::to_string(sgroups.size()) + " 0 0\n";
        t += "M  V30 BEGIN ATOM\n";
        for (const std::string& a : atoms)
            t += "M  V30 " + a + "\n";
        t += "M  V30 END ATOM\n";
        if (!bonds.empty())
        {
            t += "M  V30 BEGIN BOND\n";
            for (const std::string& b : bonds)
                t += "M  V30 " + b + "\n";
            t += "M  V30 END BOND\n";
        }
        if (!sgroups.empty())
        {
            t += "M  V30 BEGIN SGROUP\n";
            for (const std::string& s : sgroups)
                t += "M  V30 " + s + "\n";
            t += "M  V30 END SGROUP\n";
        }
        return t + "M  V30 END CTAB\n";
    }
};

// A template block entry: "TEMPLATE n class/name/alias/ ..." and its CTAB.
struct Template
{
    std::string header;
    Ctab ctab;
};

inline std::string molfile(const Ctab& main, const std::vector<Template>& templates = {})
{
    std::string t = "scsr\n  test\n\n  0  0  0     0  0            999 V3000\n" + main.text();
    if (!templates.empty())
    {
        t += "M  V30 BEGIN TEMPLATE\n";
        for (const Template& tg : templates)
            t += "M  V30 " + tg.header + "\n" + tg.ctab.text();
        t += "M  V30 END TEMPLATE\n";
    }
    return t + "M  END\n";
}

// The backbone N-CA-C(=O) with the two leaving groups; side-chain atoms
// follow as atoms 7 on, bonded as `side_bonds` say (1-based indices).
inline Ctab aminoAcid(const char* label, const std::vector<std::string>& side_atoms,
                      const std::vector<std::string>& side_bonds)
{
    Ctab c;
    c.atoms = {"1 N -1.2 0 0 0", "2 C 0 0 0 0", "3 C 1.2 0 0 0", "4 O 1.2 1.2 0 0", "5 O 2.4 0 0 0",
               "6 H -2.4 0 0 0"};
    c.bonds = {"1 1 1 2", "2 1 2 3", "3 2 3 4", "4 1 3 5", "5 1 1 6"};
    std::string base_atoms = "1 2 3 4";
    int n = 7;
    for (const std::string& a : side_atoms)
    {
        c.atoms.push_back(std::to_string(n) + " " + a);
        base_atoms += " " + std::to_string(n);
        n++;
    }
    n = 6;
    for (const std::string& b : side_bonds)
        c.bonds.push_back(std::to_string(n++) + " " + b);
    c.sgroups = {"1 SUP 1 ATOMS=(" + std::to_string(4 + side_atoms.size()) + " " + base_atoms +
                     ") SAP=(3 1 6 Al) SAP=(3 3 5 Br) CLASS=AA LABEL=" + label + " NATREPLACE=AA/" + label,
                 "2 SUP 2 ATOMS=(1 5) CLASS=LGRP LABEL=OH", "3 SUP 3 ATOMS=(1 6) CLASS=LGRP LABEL=H"};
    return c;
}

inline Template glycine(int id = 1)
{
    return {"TEMPLATE " + std::to_string(id) + " AA/Gly/G/", aminoAcid("G", {}, {})};
}

inline Template alanine(int id = 2)
{
    return {"TEMPLATE " + std::to_string(id) + " AA/Ala/A/", aminoAcid("A", {"C 0 -1.2 0 0"}, {"1 2 7"})};
}

inline Template serine(int id = 3)
{
    return {"TEMPLATE " + std::to_string(id) + " AA/Ser/S/",
            aminoAcid("S", {"C 0 -1.2 0 0", "O 0 -2.4 0 0"}, {"1 2 7", "1 7 8"})};
}

inline void loadMolfile(const std::string& text, Molecule& mol)
{
    BufferScanner scanner(text.c_str());
    MolfileLoader loader(scanner);
    loader.loadMolecule(mol);
}

inline std::string molfileText(Molecule& mol, int mode)
{
    Array<char> out;
    ArrayOutput output(out);
    MolfileSaver saver(output);
    saver.mode = mode;
    saver.saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

inline void loadSmiles(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// The backbone of a free amino acid: the amine N, the alpha carbon, the
// carboxyl carbon and its hydroxyl oxygen; false when there is none.
inline bool findBackbone(Molecule& mol, int& n, int& c, int& oh)
{
    for (n = mol.vertexBegin(); n != mol.vertexEnd(); n = mol.vertexNext(n))
    {
        if (mol.getAtomNumber(n) != 7)
            continue;
        const Vertex& vn = mol.getVertex(n);
        for (int i = vn.neiBegin(); i != vn.neiEnd(); i = vn.neiNext(i))
        {
            int ca = vn.neiVertex(i);
            if (mol.getAtomNumber(ca) != 6)
                continue;
            const Vertex& va = mol.getVertex(ca);
            for (int j = va.neiBegin(); j != va.neiEnd(); j = va.neiNext(j))
            {
                c = va.neiVertex(j);
                if (mol.getAtomNumber(c) != 6)
                    continue;
                bool carbonyl = false;
                oh = -1;
                const Vertex& vc = mol.getVertex(c);
                for (int k = vc.neiBegin(); k != vc.neiEnd(); k = vc.neiNext(k))
                {
                    int o = vc.neiVertex(k);
                    if (mol.getAtomNumber(o) != 8 || mol.getVertex(o).degree() != 1)
                        continue;
                    if (mol.getBondOrder(vc.neiEdge(k)) == 2)
                        carbonyl = true;
                    else
                        oh = o;
                }
                if (carbonyl && oh != -1)
                    return true;
            }
        }
    }
    return false;
}

inline int addTemplateSuperatom(Molecule& mol, const std::vector<int>& atoms, const char* cls, const char* label)
{
    int idx = mol.sgroups.addSGroup("SUP");
    Superatom& sa = static_cast<Superatom&>(mol.sgroups.getSGroup(idx));
    for (int a : atoms)
        sa.atoms.push(a);
    sa.class_name.readString(cls, true);
    sa.label.readString(label, true);
    return idx;
}

// The template of a free amino acid given as SMILES, as a caller without
// drawings makes it: class "AA", "Al" at the amine with an added H leaving
// group, "Br" at the carboxyl carbon with its OH; the fragment keeps the
// SMILES's stereo and has no coordinates.
inline void aminoAcidFromSmiles(const std::string& smiles, const char* name, char letter, TGroup& tgroup)
{
    AutoPtr<Molecule> fragment(new Molecule());
    Molecule& mol = fragment.ref();
    loadSmiles(smiles.c_str(), mol);
    int n, c, oh;
    if (!findBackbone(mol, n, c, oh))
        throw Exception("no backbone in %s", smiles.c_str());
    int h = mol.addAtom(1);
    mol.addBond(n, h, 1);

    std::vector<int> body;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (v != h && v != oh)
            body.push_back(v);
    Superatom& base = static_cast<Superatom&>(mol.sgroups.getSGroup(addTemplateSuperatom(mol, body, "AA", name)));
    addTemplateSuperatom(mol, {h}, "LGRP", "H");
    addTemplateSuperatom(mol, {oh}, "LGRP", "OH");
    const int points[2][2] = {{n, h}, {c, oh}};
    const char* ids[2] = {"Al", "Br"};
    for (int k = 0; k < 2; k++)
    {
        Superatom::_AttachmentPoint& point = base.attachment_points.at(base.attachment_points.add());
        point.atom = points[k][0];
        point.leaving_atom = points[k][1];
        point.point_id.readString(ids[k], true);
    }

    tgroup.template_class.readString("AA", true);
    tgroup.template_name.readString(name, true);
    char alias[2] = {letter, 0};
    tgroup.template_alias.readString(alias, true);
    tgroup.fragment.reset(fragment.release());
}

inline std::string canonicalSmiles(Molecule& mol)
{
    Molecule copy;
    copy.clone(mol, nullptr, nullptr, 0);
    copy.sgroups.clear();
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(copy);
    return std::string(out.ptr(), out.size());
}

// The templates of `list`, read through a molfile, as a caller holds them.
inline void loadTemplates(const std::vector<Template>& list, ObjArray<TGroup>& out)
{
    Ctab holder;
    holder.atoms = {"1 C 0 0 0 0"};
    Molecule mol;
    loadMolfile(molfile(holder, list), mol);
    for (int i = mol.tgroups.begin(); i != mol.tgroups.end(); i = mol.tgroups.next(i))
        out.push().copy(mol.tgroups.getTGroup(i));
}

// The canonical SMILES of the aromatized structure without drawn hydrogens
// (a leaving group's H atom is the same structure as an implicit one, a
// Kekule ring the same as an aromatic one).
inline std::string canonicalHeavy(Molecule& mol)
{
    Molecule copy;
    copy.clone(mol, nullptr, nullptr, 0);
    Array<int> hydrogens;
    for (int v = copy.vertexBegin(); v != copy.vertexEnd(); v = copy.vertexNext(v))
        if (copy.getAtomNumber(v) == 1 && copy.getAtomIsotope(v) == 0 && copy.getAtomCharge(v) == 0 &&
            copy.getVertex(v).degree() <= 1)
            hydrogens.push(v);
    copy.removeAtoms(hydrogens);
    copy.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    return canonicalSmiles(copy);
}

inline std::string text(const Array<char>& a)
{
    int len = 0;
    while (len < a.size() && a[len] != 0)
        len++;
    return std::string(a.ptr() == nullptr ? "" : a.ptr(), len);
}

// The message of the toolkit error that `f` throws, or "" when none.
template <typename F> std::string errorOf(F f)
{
    try
    {
        f();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

} // namespace scsr_test
