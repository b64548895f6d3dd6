// Time of the conversion of peptides drawn in full into monomer-template
// form and back. The input (bench/scsr_peptides.smi, written by
// bench/scsr_peptides.py with RDKit's sequence reader) holds the 20 free
// L amino acids, which become the templates (class "AA", "Al" at the amine
// with an H leaving group, "Br" at the carboxyl carbon with its OH), and
// peptides of 10, 100 and 1,000 residues of random sequence. Prints per
// peptide the milliseconds of each direction, residues per second, the
// template atoms made and whether the round trip gives the starting
// canonical SMILES, then the ratio of the 1,000- to the 100-residue time
// (the target is 15 at most) beside the machine's load.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/obj_array.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "monomers/molecule_scsr.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void loadSmiles(const std::string& text, Molecule& mol)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

const char* threeLetters(char letter)
{
    static const char* const codes[] = {"Ala", "Cys", "Asp", "Glu", "Phe", "Gly", "His", "Ile", "Lys", "Leu",
                                        "Met", "Asn", "Pro", "Gln", "Arg", "Ser", "Thr", "Val", "Trp", "Tyr"};
    static const char letters[] = "ACDEFGHIKLMNPQRSTVWY";
    for (int i = 0; i < 20; i++)
        if (letters[i] == letter)
            return codes[i];
    return "Xaa";
}

void setText(Array<char>& a, const char* text)
{
    a.readString(text, true);
}

// The backbone of a free amino acid: the amine N, the alpha carbon, the
// carboxyl carbon and its hydroxyl oxygen; false when there is none.
bool findBackbone(Molecule& mol, int& n, int& c, int& oh)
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

int addSuperatom(Molecule& mol, const std::vector<int>& atoms, const char* cls, const char* label)
{
    int idx = mol.sgroups.addSGroup("SUP");
    Superatom& sa = static_cast<Superatom&>(mol.sgroups.getSGroup(idx));
    for (int a : atoms)
        sa.atoms.push(a);
    setText(sa.class_name, cls);
    setText(sa.label, label);
    return idx;
}

// The template of one free amino acid.
void makeTemplate(const std::string& smiles, char letter, TGroup& tgroup)
{
    AutoPtr<Molecule> fragment(new Molecule());
    Molecule& mol = fragment.ref();
    loadSmiles(smiles, mol);
    int n, c, oh;
    if (!findBackbone(mol, n, c, oh))
        throw Exception("no backbone in %s", smiles.c_str());
    int h = mol.addAtom(1);
    mol.addBond(n, h, 1);

    std::vector<int> body;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (v != h && v != oh)
            body.push_back(v);
    const char* name = threeLetters(letter);
    Superatom& base = static_cast<Superatom&>(mol.sgroups.getSGroup(addSuperatom(mol, body, "AA", name)));
    addSuperatom(mol, {h}, "LGRP", "H");
    addSuperatom(mol, {oh}, "LGRP", "OH");
    const int points[2][2] = {{n, h}, {c, oh}};
    const char* ids[2] = {"Al", "Br"};
    for (int k = 0; k < 2; k++)
    {
        Superatom::_AttachmentPoint& point = base.attachment_points.at(base.attachment_points.add());
        point.atom = points[k][0];
        point.leaving_atom = points[k][1];
        setText(point.point_id, ids[k]);
    }

    setText(tgroup.template_class, "AA");
    setText(tgroup.template_name, name);
    char alias[2] = {letter, 0};
    setText(tgroup.template_alias, alias);
    tgroup.fragment.reset(fragment.release());
}

// Canonical SMILES of the aromatized structure without drawn hydrogens: the
// expanded ends carry their leaving groups' H as an atom, the same
// structure as an implicit one.
std::string canonicalHeavy(Molecule& mol)
{
    Molecule copy;
    copy.clone(mol, nullptr, nullptr, 0);
    copy.sgroups.clear();
    Array<int> hydrogens;
    for (int v = copy.vertexBegin(); v != copy.vertexEnd(); v = copy.vertexNext(v))
        if (copy.getAtomNumber(v) == 1 && copy.getAtomIsotope(v) == 0 && copy.getVertex(v).degree() <= 1)
            hydrogens.push(v);
    copy.removeAtoms(hydrogens);
    copy.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    Array<char> text;
    ArrayOutput out(text);
    CanonicalSmilesSaver saver(out);
    saver.saveMolecule(copy);
    return std::string(text.ptr(), text.size());
}

struct Result
{
    double to_scsr_ms;
    double back_ms;
    int template_atoms;
    bool round_trip;
};

// The round trip is compared only when start is given (its canonical
// SMILES costs more than the conversions).
Result convert(const std::string& smiles, ObjArray<TGroup>& templates, const std::string* start)
{
    Molecule mol;
    loadSmiles(smiles, mol);
    Result r;
    Clock::time_point t0 = Clock::now();
    transformFullCTABtoSCSR(mol, templates);
    r.to_scsr_ms = msSince(t0);
    r.template_atoms = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        r.template_atoms += mol.isTemplateAtom(v) ? 1 : 0;
    Clock::time_point t1 = Clock::now();
    transformSCSRtoFullCTAB(mol);
    r.back_ms = msSince(t1);
    r.round_trip = start == nullptr || (!start->empty() && canonicalHeavy(mol) == *start);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Optional: another input file, and one peptide length to run alone.
    const char* path = argc > 1 ? argv[1] : SCSR_PEPTIDES;
    int only = argc > 2 ? atoi(argv[2]) : 0;
    std::ifstream in(path);
    if (!in)
    {
        fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }

    ObjArray<TGroup> templates;
    std::vector<std::string> peptides, names;
    std::string line;
    try
    {
        while (std::getline(in, line))
        {
            size_t tab = line.find('\t');
            std::string smiles = line.substr(0, tab), name = tab == std::string::npos ? "" : line.substr(tab + 1);
            if (name.rfind("residue ", 0) == 0)
                makeTemplate(smiles, name[8], templates.push());
            else if (name.rfind("peptide ", 0) == 0)
            {
                peptides.push_back(smiles);
                names.push_back(name.substr(8, name.find(' ', 8) - 8));
            }
        }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "%s\n", e.message());
        return 1;
    }

    printf("%d templates\n", templates.size());
    printf("%-9s %12s %12s %12s %10s %s\n", "residues", "to SCSR ms", "back ms", "residues/s", "templates", "round trip");
    double time_100 = 0, time_1000 = 0;
    try
    {
        std::vector<size_t> chosen;
        std::vector<Result> best;
        for (size_t i = 0; i < peptides.size(); i++)
        {
            int residues = atoi(names[i].c_str());
            if (only != 0 && residues != only)
                continue;
            // The first round checks the round trip.
            Molecule start_mol;
            loadSmiles(peptides[i], start_mol);
            std::string start = canonicalHeavy(start_mol);
            chosen.push_back(i);
            best.push_back(convert(peptides[i], templates, &start));
        }
        // Then rounds over all lengths in turn, so that a change of the
        // machine's load falls on every length alike; the best time counts.
        for (int round = 1; round < 10; round++)
            for (size_t k = 0; k < chosen.size(); k++)
            {
                int residues = atoi(names[chosen[k]].c_str());
                if (residues > 100 && round >= 5)
                    continue;
                Result r = convert(peptides[chosen[k]], templates, nullptr);
                best[k].to_scsr_ms = std::min(best[k].to_scsr_ms, r.to_scsr_ms);
                best[k].back_ms = std::min(best[k].back_ms, r.back_ms);
            }
        for (size_t k = 0; k < chosen.size(); k++)
        {
            int residues = atoi(names[chosen[k]].c_str());
            printf("%-9d %12.2f %12.2f %12.0f %10d %s\n", residues, best[k].to_scsr_ms, best[k].back_ms,
                   residues * 1000.0 / best[k].to_scsr_ms, best[k].template_atoms,
                   best[k].round_trip ? "same" : "DIFFERS");
            if (residues == 100)
                time_100 = best[k].to_scsr_ms;
            if (residues == 1000)
                time_1000 = best[k].to_scsr_ms;
        }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "%s\n", e.message());
        return 1;
    }
    if (time_100 > 0 && time_1000 > 0)
        printf("1000/100 residues: %.1fx the time (target: at most 15x)\n", time_1000 / time_100);
    double load[3];
    if (getloadavg(load, 3) == 3)
        printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
