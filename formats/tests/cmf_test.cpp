// CMF records, their coordinate blocks and the Zcm container: exact bytes of
// small molecules, round trips of a fixture set through one shared LZW
// dictionary, and the reader's refusal of damaged records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "io/lzw_decoder.h"
#include "io/lzw_dict.h"
#include "io/lzw_encoder.h"
#include "io/output.h"
#include "io/scanner.h"
#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "molecule/molecule.h"
#include "formats/smiles_loader.h"
#include "formats/zcm_loader.h"
#include "formats/zcm_saver.h"
#include "molecule/tests/molecule_builder.h"

using namespace tarvic;

namespace
{

// Byte values are held as int, 0 to 255, so expected records can be written as plain numbers and a
// failed comparison prints numbers instead of characters.
typedef std::vector<int> Bytes;

// The cast through unsigned char matters where char is signed: a stored 224 would otherwise come
// out as -32 and match no expected record.
Bytes bytesOf(const Array<char>& data)
{
    Bytes out;
    for (int i = 0; i < data.size(); i++)
        out.push_back((unsigned char)data[i]);
    return out;
}

// Reverse of bytesOf. The output is cleared first, so a reused array does not keep the bytes of an
// earlier record.
void toArray(const Bytes& bytes, Array<char>& out)
{
    out.clear();
    for (int b : bytes)
        out.push((char)b);
}

// The fixtures address atoms by index and rely on the loader numbering them in the order the
// string writes them: in "[*:1]CC(N)[*:3]" the two R-sites are atoms 0 and 4.
void loadSmiles(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// Saves without an LZW dictionary, so the result is the bare code sequence and can be compared
// with literal bytes. The saver is gone on return; a test that also needs the walk order has to
// run its own CmfSaver and ask it for getAtomSequence().
Bytes savePlain(Molecule& mol, bool mapping = false)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CmfSaver saver(out);
    saver.save_mapping = mapping;
    saver.saveMolecule(mol);
    return bytesOf(buf);
}

void loadPlain(const Bytes& bytes, Molecule& mol)
{
    Array<char> buf;
    toArray(bytes, buf);
    BufferScanner scanner(buf);
    CmfLoader loader(scanner);
    loader.loadMolecule(mol);
}

// Returns the text of the error that loading raises. A load that raises nothing gives "no error",
// which is why tests expecting some unspecified failure compare against that string.
std::string loadError(const Bytes& bytes)
{
    Molecule mol;
    return test::errorOf([&] { loadPlain(bytes, mol); });
}

// Like loadError, but the bytes must start with the four-byte container header, as the record is
// read through ZcmLoader.
std::string zcmError(const Bytes& bytes)
{
    Array<char> buf;
    toArray(bytes, buf);
    BufferScanner scanner(buf);
    ZcmLoader loader(scanner);
    Molecule mol;
    return test::errorOf([&] { loader.loadMolecule(mol); });
}

// ---- comparing a molecule with its decoded copy ----

// The parity of the permutation that takes a to b (the same four values).
bool samePermutationParity(const int a[4], const int b[4])
{
    int perm[4];
    for (int i = 0; i < 4; i++)
    {
        // perm[i] becomes the position in b of the value a[i]. The -1 set here means "not found"
        // and is a position, so it does not clash with a -1 inside the arrays: an absent neighbour
        // in a pyramid is matched as a value like the other three.
        perm[i] = -1;
        for (int j = 0; j < 4; j++)
            if (b[j] == a[i])
                perm[i] = j;
        if (perm[i] == -1)
            return false;
    }
    // An even number of inversions means an even permutation, hence the same handedness. With a =
    // {7, 8, 9, -1} and b = {8, 7, 9, -1}, perm is {1, 0, 2, 3}: one inversion, so the result is
    // false and the centre counts as inverted.
    int inversions = 0;
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            if (perm[i] > perm[j])
                inversions++;
    return inversions % 2 == 0;
}

// Each end's substituents ascending, an absent one last, the parity
// following every exchange.
void normaliseAllene(int subst[4], int& parity)
{
    // Entries 0 and 1 belong to one end, 2 and 3 to the other. Exchanging the two substituents of
    // one end mirrors the centre, so the parity goes from 1 to 2 or back. For {5, 3, -1, 4} with
    // parity 1, the first end becomes 3, 5 (parity 2) and the second 4, -1 (parity 1 again).
    for (int k = 0; k < 4; k += 2)
    {
        bool exchange = subst[k] == -1 || (subst[k + 1] != -1 && subst[k + 1] < subst[k]);
        if (exchange)
        {
            std::swap(subst[k], subst[k + 1]);
            parity = 3 - parity;
        }
    }
}

// Cuts at the first zero byte or at the array's size, whichever comes first, so a text stored with
// its terminating zero equals the same text stored without one.
std::string text(const Array<char>& chars)
{
    return std::string(chars.ptr(), strnlen(chars.ptr(), chars.size()));
}

// seq[i] is the original atom of decoded atom i.
void expectSameMolecule(Molecule& orig, Molecule& got, const Array<int>& seq, bool highlighting, bool directions)
{
    // The counts must agree before the index translation below makes sense. A failing ASSERT
    // leaves just this helper, not the calling test, so a caller goes on with its next fixture or
    // its clean-up.
    ASSERT_EQ(orig.vertexCount(), got.vertexCount());
    ASSERT_EQ(orig.edgeCount(), got.edgeCount());
    ASSERT_EQ(seq.size(), got.vertexCount());

    // Inverse of seq, from original to decoded atom. It is sized by vertexEnd() because it is
    // indexed by original atom numbers. For the ring whose sequence is {0, 5, 4, 3, 2, 1},
    // to_got[5] is 1.
    Array<int> to_got;
    to_got.clear_resize(orig.vertexEnd());
    to_got.fffill();
    for (int i = 0; i < seq.size(); i++)
        to_got[seq[i]] = i;

    for (int i = 0; i < seq.size(); i++)
    {
        SCOPED_TRACE("atom " + std::to_string(i));
        int o = seq[i];
        // The kind of atom is settled first, because element, radical and hydrogen count are
        // compared for ordinary atoms alone; pseudo-atoms compare their label and R-sites their
        // bits. Charge and isotope apply to the three kinds alike.
        EXPECT_EQ(orig.isPseudoAtom(o), got.isPseudoAtom(i));
        if (orig.isPseudoAtom(o))
        {
            EXPECT_STREQ(orig.getPseudoAtom(o), got.getPseudoAtom(i));
        }
        EXPECT_EQ(orig.isRSite(o), got.isRSite(i));
        if (orig.isRSite(o))
        {
            EXPECT_EQ(orig.getRSiteBits(o), got.getRSiteBits(i));
        }
        else if (!orig.isPseudoAtom(o))
        {
            EXPECT_EQ(orig.getAtomNumber(o), got.getAtomNumber(i));
            // The variants with a fallback value are used so that an atom whose radical or
            // hydrogen count cannot be worked out compares as -1. It must then be undetermined in
            // the decoded molecule too.
            EXPECT_EQ(orig.getAtomRadical_NoThrow(o, -1), got.getAtomRadical_NoThrow(i, -1));
            EXPECT_EQ(orig.getImplicitH_NoThrow(o, -1), got.getImplicitH_NoThrow(i, -1));
        }
        EXPECT_EQ(orig.getAtomCharge(o), got.getAtomCharge(i));
        EXPECT_EQ(orig.getAtomIsotope(o), got.getAtomIsotope(i));
        if (highlighting)
        {
            EXPECT_EQ(orig.isAtomHighlighted(o), got.isAtomHighlighted(i));
        }

        EXPECT_EQ(orig.stereocenters.getType(o), got.stereocenters.getType(i));
        // Types 0 and 1 are compared by type alone. Above that the group and the pyramid count
        // too, and both sides are tested so that a type mismatch already reported does not lead to
        // reading a pyramid that is not there.
        if (orig.stereocenters.getType(o) > 1 && got.stereocenters.getType(i) > 1)
        {
            EXPECT_EQ(orig.stereocenters.getGroup(o), got.stereocenters.getGroup(i));
            // The decoded pyramid may list the same neighbours in another order, so the arrays are
            // not compared directly. The original's neighbours are renamed to decoded indices,
            // with -1 kept for an absent one, and the two listings must then differ by an even
            // permutation.
            int mapped[4];
            const int* p = orig.stereocenters.getPyramid(o);
            for (int k = 0; k < 4; k++)
                mapped[k] = p[k] == -1 ? -1 : to_got[p[k]];
            EXPECT_TRUE(samePermutationParity(mapped, got.stereocenters.getPyramid(i))) << "stereocentre inverted";
        }

        EXPECT_EQ(orig.allene_stereo.isCenter(o), got.allene_stereo.isCenter(i));
        if (orig.allene_stereo.isCenter(o) && got.allene_stereo.isCenter(i))
        {
            int l1, r1, s1[4], p1, l2, r2, s2[4], p2;
            orig.allene_stereo.getByAtomIdx(o, l1, r1, s1, p1);
            got.allene_stereo.getByAtomIdx(i, l2, r2, s2, p2);
            for (int k = 0; k < 4; k++)
                s1[k] = s1[k] == -1 ? -1 : to_got[s1[k]];
            // Name the ends by their decoded atoms; both records must agree.
            if (to_got[l1] != l2)
            {
                // Exchanging the two ends as pairs turns the axis round and leaves its handedness
                // alone, so the parity is not touched here. It has to come before the
                // normalisation, which sorts within an end and does not move substituents between
                // ends.
                std::swap(s1[0], s1[2]);
                std::swap(s1[1], s1[3]);
            }
            normaliseAllene(s1, p1);
            normaliseAllene(s2, p2);
            EXPECT_EQ(std::vector<int>(s1, s1 + 4), std::vector<int>(s2, s2 + 4));
            EXPECT_EQ(p1, p2) << "allene inverted";
        }
    }

    for (int b = got.edgeBegin(); b != got.edgeEnd(); b = got.edgeNext(b))
    {
        SCOPED_TRACE("bond " + std::to_string(b));
        // Bond numbers can differ between the two molecules, so a bond is found in the original
        // through its two end atoms. A missing one stops the comparison, since -1 cannot be used
        // as a bond index below.
        const Edge& ge = got.getEdge(b);
        int ob = orig.findEdgeIndex(seq[ge.beg], seq[ge.end]);
        ASSERT_NE(-1, ob);
        EXPECT_EQ(orig.getBondOrder(ob), got.getBondOrder(b));
        EXPECT_EQ(orig.getBondTopology(ob), got.getBondTopology(b));
        if (highlighting)
        {
            EXPECT_EQ(orig.isBondHighlighted(ob), got.isBondHighlighted(b));
        }
        if (directions)
        {
            EXPECT_EQ(orig.getBondDirection(ob), got.getBondDirection(b));
            // A direction is counted from the bond's first atom, so the direction value alone is
            // not enough: a decoded bond with its ends exchanged would have the wedge start at the
            // wrong atom.
            if (orig.getBondDirection(ob) != 0)
            {
                EXPECT_EQ(seq[ge.beg], orig.getEdge(ob).beg);
            }
        }
        EXPECT_EQ(orig.cis_trans.isIgnored(ob), got.cis_trans.isIgnored(b));
        int po = orig.cis_trans.getParity(ob);
        int pg = got.cis_trans.getParity(b);
        // The parity value depends on how the substituents are listed, so first just its presence
        // is compared. The two values are compared below, once both are expressed in the decoded
        // numbering.
        EXPECT_EQ(po != 0, pg != 0);
        if (po != 0 && pg != 0)
        {
            // The decoded side goes through the same applyMapping call with a mapping that changes
            // nothing. Both parities are thereby reduced to the same convention; comparing a
            // mapped parity with a raw one could report a difference where there is none.
            Array<int> identity;
            for (int k = 0; k < got.vertexEnd(); k++)
                identity.push(k);
            EXPECT_EQ(MoleculeCisTrans::applyMapping(po, orig.cis_trans.getSubstituents(ob), to_got.ptr(), true),
                      MoleculeCisTrans::applyMapping(pg, got.cis_trans.getSubstituents(b), identity.ptr(), true));
        }
    }

    for (int i = 0; i < seq.size(); i++)
        if (orig.isRSite(seq[i]))
            for (int k = 0; k < 4; k++)
            {
                // Four attachment orders are probed per R-site. An unset order is -1 and must stay
                // unset in the decoded molecule; translating it through to_got would index the
                // array at -1.
                int a = orig.getRSiteAttachmentPointByOrder(seq[i], k);
                EXPECT_EQ(a == -1 ? -1 : to_got[a], got.getRSiteAttachmentPointByOrder(i, k));
            }

    ASSERT_EQ(orig.attachmentPointCount(), got.attachmentPointCount());
    for (int order = 1; order <= orig.attachmentPointCount(); order++)
    {
        // Orders count from 1, and one order may hold several atoms, ended by -1. The lists are
        // sorted after translation because the position of an atom within one order is not part of
        // what is compared.
        std::vector<int> a, b;
        for (int k = 0; orig.getAttachmentPoint(order, k) != -1; k++)
            a.push_back(to_got[orig.getAttachmentPoint(order, k)]);
        for (int k = 0; got.getAttachmentPoint(order, k) != -1; k++)
            b.push_back(got.getAttachmentPoint(order, k));
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }

    // Only the types with a CMF item travel.
    std::vector<int> written;
    // The test relies on the order of the type constants: whatever has a CMF item lies at or below
    // SG_TYPE_MUL. A new type placed below it would be expected in the decoded molecule at once.
    for (int oi = orig.sgroups.begin(); oi != orig.sgroups.end(); oi = orig.sgroups.next(oi))
        if (orig.sgroups.getSGroup(oi).type <= SGroup::SG_TYPE_MUL)
            written.push_back(oi);
    ASSERT_EQ((int)written.size(), got.sgroups.getSGroupCount());
    int gi = got.sgroups.begin();
    for (int oi : written)
    {
        SGroup& os = orig.sgroups.getSGroup(oi);
        SGroup& gs = got.sgroups.getSGroup(gi);
        // The decoded groups are stepped through in parallel with the list of written ones, so
        // their order must be kept as well as their number. The equal counts asserted above keep
        // this iterator from running past the end.
        gi = got.sgroups.next(gi);
        ASSERT_EQ(os.type, gs.type);
        std::vector<int> oa, ga;
        for (int k = 0; k < os.atoms.size(); k++)
            oa.push_back(to_got[os.atoms[k]]);
        for (int k = 0; k < gs.atoms.size(); k++)
            ga.push_back(gs.atoms[k]);
        // Not sorted, unlike the attachment points: the order of atoms inside a group must survive
        // the round trip. The same holds for its bonds, which are translated through their end
        // atoms.
        EXPECT_EQ(oa, ga);
        ASSERT_EQ(os.bonds.size(), gs.bonds.size());
        for (int k = 0; k < os.bonds.size(); k++)
        {
            const Edge& e = orig.getEdge(os.bonds[k]);
            EXPECT_EQ(got.findEdgeIndex(to_got[e.beg], to_got[e.end]), gs.bonds[k]);
        }
        if (os.type == SGroup::SG_TYPE_DAT)
        {
            DataSGroup& od = static_cast<DataSGroup&>(os);
            DataSGroup& gd = static_cast<DataSGroup&>(gs);
            EXPECT_EQ(text(od.description), text(gd.description));
            EXPECT_EQ(text(od.data_name), text(gd.data_name));
            EXPECT_EQ(text(od.data_type), text(gd.data_type));
            EXPECT_EQ(text(od.query_code), text(gd.query_code));
            EXPECT_EQ(text(od.query_oper), text(gd.query_oper));
            EXPECT_EQ(text(od.data), text(gd.data));
            EXPECT_EQ(od.display_code, gd.display_code);
            EXPECT_EQ(od.detached, gd.detached);
            EXPECT_EQ(od.relative, gd.relative);
            EXPECT_EQ(od.display_units, gd.display_units);
            EXPECT_EQ(od.num_chars, gd.num_chars);
            EXPECT_EQ(od.tag, gd.tag);
        }
        else if (os.type == SGroup::SG_TYPE_SUP)
        {
            Superatom& oa2 = static_cast<Superatom&>(os);
            Superatom& ga2 = static_cast<Superatom&>(gs);
            EXPECT_EQ(text(oa2.label), text(ga2.label));
            EXPECT_EQ(text(oa2.class_name), text(ga2.class_name));
            // One bit of the display option is kept by the record. An original value of 3 would be
            // expected back as 1.
            EXPECT_EQ(oa2.display_option & 1, ga2.display_option);
            ASSERT_EQ(oa2.bond_connections.size(), ga2.bond_connections.size());
            // Compared as raw numbers, unlike the bonds of the group above, which are looked up
            // again by their end atoms.
            for (int k = 0; k < oa2.bond_connections.size(); k++)
                EXPECT_EQ(oa2.bond_connections[k].bond, ga2.bond_connections[k].bond);
        }
        else if (os.type == SGroup::SG_TYPE_SRU)
        {
            RepeatingUnit& ou = static_cast<RepeatingUnit&>(os);
            RepeatingUnit& gu = static_cast<RepeatingUnit&>(gs);
            EXPECT_EQ(text(ou.subscript), text(gu.subscript));
            EXPECT_EQ(ou.connectivity, gu.connectivity);
        }
        else if (os.type == SGroup::SG_TYPE_MUL)
        {
            MultipleGroup& om = static_cast<MultipleGroup&>(os);
            MultipleGroup& gm = static_cast<MultipleGroup&>(gs);
            std::vector<int> op, gp;
            for (int k = 0; k < om.parent_atoms.size(); k++)
                op.push_back(to_got[om.parent_atoms[k]]);
            for (int k = 0; k < gm.parent_atoms.size(); k++)
                gp.push_back(gm.parent_atoms[k]);
            EXPECT_EQ(op, gp);
            EXPECT_EQ(om.multiplier, gm.multiplier);
        }
    }
}

// ---- the fixtures ----

void addDataSGroup(Molecule& mol, std::initializer_list<int> atoms, std::initializer_list<int> bonds)
{
    // The fields get distinct, recognisable values (code 3, 7 characters, tag 'x'), so that a
    // reader mixing up two fields is noticed. With empty lists the same helper makes data that
    // belongs to no particular atom.
    DataSGroup& dsg = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
    for (int a : atoms)
        dsg.atoms.push(a);
    for (int b : bonds)
        dsg.bonds.push(b);
    dsg.description.readString("desc", true);
    dsg.data_name.readString("MP", true);
    dsg.data_type.readString("N", true);
    dsg.query_code.readString("", true);
    dsg.query_oper.readString(">", true);
    dsg.data.readString("123 C", true);
    dsg.display_code = 3;
    dsg.detached = true;
    dsg.display_units = true;
    dsg.num_chars = 7;
    dsg.tag = 'x';
    // The bracket and the display position belong to the coordinate block, not to the record.
    // expectSameMolecule ignores them; SGroupGeometry checks them after saving and loading
    // coordinates.
    std::array<Vec2f, 2> bracket = {Vec2f(-1, -1), Vec2f(-1, 1)};
    dsg.brackets.push(bracket);
    dsg.display_pos.set(2.5f, -0.5f);
}

void withAllSGroups(Molecule& mol)
{
    // Atoms 0 to 9 in the order written: the nitrogen is 6 and the acetyl group 7, 8 and 9. The
    // groups are added as data, superatom, repeating unit, multiple, generic, data, monomer.
    // SGroupGeometry fetches them by index 0, 1 and 4, so a new group should go after these.
    loadSmiles("CC(C)OCCNC(=O)C", mol);
    addDataSGroup(mol, {1, 2}, {1});

    Superatom& sa = static_cast<Superatom&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
    sa.atoms.push(7);
    sa.atoms.push(8);
    sa.atoms.push(9);
    sa.label.readString("Ac", true);
    sa.class_name.readString("LGRP", true);
    sa.display_option = 1;
    // The connection names the bond from nitrogen 6 into the acetyl carbon 7. Its bond number goes
    // into the record, its direction vector into the coordinate block, where the box of the
    // coordinates limits its range.
    Superatom::_BondConnection& bc = sa.bond_connections.push();
    bc.bond = mol.findEdgeIndex(6, 7);
    bc.bond_dir.set(0.5f, -0.5f);

    RepeatingUnit& ru = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SRU)));
    ru.atoms.push(4);
    ru.atoms.push(5);
    ru.bonds.push(mol.findEdgeIndex(3, 4));
    ru.bonds.push(mol.findEdgeIndex(5, 6));
    ru.subscript.readString("k", true);
    ru.connectivity = 2;

    MultipleGroup& mg = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_MUL)));
    mg.atoms.push(0);
    mg.parent_atoms.push(0);
    mg.multiplier = 3;

    SGroup& gen = mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_GEN));
    gen.atoms.push(3);
    // Molecule-wide data: no atoms, no bonds.
    addDataSGroup(mol, std::initializer_list<int>{}, std::initializer_list<int>{});
    // Not written: no CMF item for this type.
    mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_MON)).atoms.push(1);
}

void withAllene(Molecule& mol)
{
    // Centre 0 between ends 1 and 2; the walk writes the right end's
    // substituents in reverse index order, so the parity must be turned.
    test::buildMolecule(mol, {test::atom("C"), test::atom("C"), test::atom("C"), test::atom("F"), test::atom("Cl"),
                              test::atom("Br"), test::atom("I")},
                        {{0, 1, 2}, {0, 2, 2}, {1, 3, 1}, {1, 4, 1}, {2, 5, 1}, {2, 6, 1}});
    // possibleCenter fills in the two ends and the substituents, and the parity 1 given to add()
    // refers to the order it listed them in. Changing the atom order of the fixture therefore
    // changes which mirror image is stored.
    int left, right, subst[4];
    bool pure_h[4];
    ASSERT_TRUE(MoleculeAlleneStereo::possibleCenter(mol, 0, left, right, subst, pure_h));
    mol.allene_stereo.add(0, left, right, subst, 1);
}

void withRSiteOrders(Molecule& mol)
{
    loadSmiles("[*:1]CC(N)[*:3]", mol);
    // Attachment order 2 is given atom 3 before atom 1, and atom 1 also serves order 1. This
    // covers an order with two atoms, listed in falling order, and an atom taking part in two
    // orders.
    mol.setRSiteAttachmentOrder(0, 1, 0);
    mol.setRSiteAttachmentOrder(4, 2, 0);
    mol.addAttachmentPoint(1, 1);
    mol.addAttachmentPoint(2, 3);
    mol.addAttachmentPoint(2, 1);
}

void withIgnoredDoubleBond(Molecule& mol)
{
    loadSmiles("F/C=C/CC=CF", mol);
    // Bond 1-2 has a written configuration, while bond 4-5 has none and is marked as ignored. The
    // record has to keep the two cases apart in one molecule.
    mol.cis_trans.ignore(mol.findEdgeIndex(4, 5));
}

void withRSiteBits(Molecule& mol)
{
    // The bits are a mask in a 32-bit int. The first site sets bits 0 and 8, the second bit 31
    // alone, which makes the int negative, so reading and writing have to treat the value as
    // unsigned.
    test::buildMolecule(mol, {test::rsite(256 | 1), test::atom("C"), test::rsite((int)0x80000000u)}, {{0, 1, 1}, {1, 2, 1}});
}

void withValenceAndCharge(Molecule& mol)
{
    loadSmiles("c1cc[nH]c1.[O-][N+](=O)C.C[Fe+9]", mol);
    // Atom 9 is the carbon bonded to the iron, counted through the components: five ring atoms 0
    // to 4, nitromethane 5 to 8, then this carbon.
    mol.setExplicitValence(9, 4);
}

// flags makes the test call prepareFlags and hand flag arrays to the saver; highlight makes the
// saver write highlighting and the comparison check it. Atoms are highlighted inside prepareFlags,
// so a fixture with highlight alone would have nothing highlighted.
struct Fixture
{
    const char* name;
    std::function<void(Molecule&)> build;
    bool flags;
    bool highlight;
};

const std::vector<Fixture>& fixtures()
{
    // Built once and returned by reference. The shared-dictionary test walks this list twice and
    // pairs record k with fixture k. The position of an entry also affects the coded bytes of the
    // later ones, because the dictionary carries its strings on from record to record.
    static const std::vector<Fixture> list = {
        {"abs centres", [](Molecule& m) { loadSmiles("N[C@@H](C)C(=O)O", m); }, false, false},
        {"explicit hydrogen first", [](Molecule& m) { loadSmiles("[H][C@](F)(Cl)Br", m); }, false, false},
        {"and and or groups 1-4",
         [](Molecule& m) {
             // Nine centres at atoms 1, 4, 7 and so on up to 25. The first four are in and-groups
             // 1 to 4, the next four in or-groups 1 to 4, and atom 25 is in no group.
             loadSmiles("N[C@H](F)C[C@@H](Cl)C[C@H](Br)C[C@@H](I)C[C@H](O)C[C@@H](S)C[C@H](N)C[C@@H](F)C[C@H](Cl)O "
                        "|&1:1,&2:4,&3:7,&4:10,o1:13,o2:16,o3:19,o4:22|",
                        m);
             // Guards the fixture itself. If the SMILES loader dropped the groups, the original
             // and the decoded molecule would still agree and the round trip would prove nothing
             // about them.
             EXPECT_EQ(MoleculeStereocenters::STEREO_AND, m.stereocenters.getType(10));
             EXPECT_EQ(4, m.stereocenters.getGroup(22));
         },
         false, false},
        {"any centre", [](Molecule& m) { loadSmiles("NC(F)Cl |w:1|", m); }, false, false},
        {"ring centres", [](Molecule& m) { loadSmiles("C[C@H]1CC[C@@H](O)CC1", m); }, false, false},
        {"cis and trans", [](Molecule& m) { loadSmiles("F/C=C/C=C\\Cl", m); }, false, false},
        {"ring cis-trans", [](Molecule& m) { loadSmiles("C1CCCCCCC=C1 |t:7|", m); }, false, false},
        {"ignored double bond", withIgnoredDoubleBond, false, false},
        {"allene", withAllene, false, false},
        {"isotopes", [](Molecule& m) { loadSmiles("[13CH3][2H].[15NH3].[235U].[12C]", m); }, false, false},
        {"radicals", [](Molecule& m) { loadSmiles("CC[CH2]C |^1:0,^3:2|", m); }, false, false},
        {"pseudo-atom", [](Molecule& m) { loadSmiles("CCC |$;Pol;$|", m); }, false, false},
        {"R-sites with orders", withRSiteOrders, false, false},
        {"R-site bits above 255", withRSiteBits, false, false},
        {"every S-group type", withAllSGroups, false, false},
        {"aromatic, valence and charges", withValenceAndCharge, false, false},
        // Aromatic carbons without the hydrogen their neighbours imply.
        {"aromatic ring radicals", [](Molecule& m) { loadSmiles("c1cc[c]cc1.[c]1ccc2ccccc2c1.c1cc[c-]c1", m); },
         false, false},
        {"flags and highlighting", [](Molecule& m) { loadSmiles("c1ccccc1C#N.O", m); }, true, true},
        {"two components", [](Molecule& m) { loadSmiles("CCO.[Na+].[Cl-]", m); }, false, false},
        {"empty", [](Molecule& m) { m.clear(); }, false, false},
    };
    return list;
}

// Gives atoms the values 0 to 3 and bonds 0 to 7, the full range of two and three flag bits,
// derived from the index so that the expected value can be recomputed. Every third atom and every
// second bond are highlighted, which leaves both states present.
void prepareFlags(Molecule& mol, Array<int>& atom_flags, Array<int>& bond_flags)
{
    atom_flags.clear();
    bond_flags.clear();
    for (int i = 0; i < mol.vertexEnd(); i++)
        atom_flags.push(i % 4);
    for (int i = 0; i < mol.edgeEnd(); i++)
        bond_flags.push(i % 8);
    for (int i = 0; i < mol.vertexEnd(); i += 3)
        mol.highlightAtom(i);
    for (int i = 0; i < mol.edgeEnd(); i += 2)
        mol.highlightBond(i);
}

} // namespace

TEST(CmfTest, EthanolPlainAndInZcm)
{
    Molecule mol;
    test::buildMolecule(mol, {test::atom("C"), test::atom("C"), test::atom("O")}, {{0, 1, 1}, {1, 2, 1}});
    // Atoms appear as their atomic numbers 6, 6 and 8, with bond code 121 in front of the atom it
    // leads to and 224 at the end.
    const Bytes record = {6, 121, 6, 121, 8, 224};
    EXPECT_EQ(record, savePlain(mol));

    Array<char> zcm;
    ArrayOutput out(zcm);
    ZcmSaver(out).saveMolecule(mol);
    // The container is a four-byte header followed by the unchanged record. The fourth byte is 0
    // here because neither coordinates nor bond directions are saved; MagicAndVersion and
    // WedgesFromCoordinates cover other headers.
    Bytes expected = {'Z', 'M', '2', 0};
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(expected, bytesOf(zcm));

    Molecule plain, boxed;
    loadPlain(record, plain);
    BufferScanner scanner(zcm);
    ZcmLoader(scanner).loadMolecule(boxed);
    for (Molecule* got : {&plain, &boxed})
    {
        ASSERT_EQ(3, got->vertexCount());
        EXPECT_EQ(6, got->getAtomNumber(0));
        EXPECT_EQ(6, got->getAtomNumber(1));
        EXPECT_EQ(8, got->getAtomNumber(2));
        ASSERT_EQ(2, got->edgeCount());
        EXPECT_NE(-1, got->findEdgeIndex(0, 1));
        EXPECT_NE(-1, got->findEdgeIndex(1, 2));
        for (int b = 0; b < 2; b++)
        {
            EXPECT_EQ(1, got->getBondOrder(b));
            // Topology 2 is what a chain bond reads back as; RingReadsBackInWalkOrder expects 1
            // for ring bonds.
            EXPECT_EQ(2, got->getBondTopology(b));
        }
        // The record holds no hydrogen counts. The reader's molecule has to derive them from the
        // bonds: three on the end carbon, one on the oxygen.
        EXPECT_EQ(3, got->getImplicitH(0));
        EXPECT_EQ(1, got->getImplicitH(2));
    }
}

// Pins the format byte by byte. Round-trip tests cannot notice a change made to the saver and the
// loader together; this one does, and such a change would make stored records unreadable.
TEST(CmfTest, CodeTable)
{
    struct Case
    {
        const char* name;
        std::function<void(Molecule&)> build;
        Bytes expected;
    };
    // The rows can be checked by arithmetic. Charges -5 and +2 give 151 and 158, which is 156 plus
    // the charge, while +9 takes a second byte, 137 = 128 + 9. The isotope three above iron's
    // default gives 103 = 100 + 3. R-site bits beyond a byte are packed seven bits at a time,
    // lowest first: 0x80, 0x02 is 2 * 128 = 256.
    const Case cases[] = {
        {"charge +9", [](Molecule& m) { test::buildMolecule(m, {test::atom("Fe").charged(9)}, {}); }, {26, 235, 137, 224}},
        {"charge -5", [](Molecule& m) { test::buildMolecule(m, {test::atom("Fe").charged(-5)}, {}); }, {26, 151, 224}},
        {"isotope default + 3",
         [](Molecule& m) {
             test::buildMolecule(m, {test::atom("Fe")}, {});
             m.setAtomIsotope(0, 59);
         },
         {26, 170, 103, 224}},
        {"R-site bits 256", [](Molecule& m) { test::buildMolecule(m, {test::rsite(256)}, {}); }, {234, 0x80, 0x02, 224}},
        {"R-site bits 5", [](Molecule& m) { test::buildMolecule(m, {test::rsite(5)}, {}); }, {120, 5, 224}},
        {"R-group 32", [](Molecule& m) { test::buildMolecule(m, {test::rsite((int)0x80000000u)}, {}); },
         {234, 0x80, 0x80, 0x80, 0x80, 0x08, 224}},
        {"no atoms", [](Molecule& m) { m.clear(); }, {224}},
        {"three branches",
         [](Molecule& m) {
             // From the first carbon the walk takes the neighbours from the last to the first.
             // Sulfur and oxygen are enclosed in the branch codes 132 and 133; the nitrogen, being
             // last, continues the main line without them.
             test::buildMolecule(m, {test::atom("C"), test::atom("N"), test::atom("O"), test::atom("S")},
                                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}});
         },
         {6, 132, 121, 16, 133, 132, 121, 8, 133, 121, 7, 224}},
        {"two components",
         [](Molecule& m) { test::buildMolecule(m, {test::atom("Fe"), test::atom("Fe").charged(2)}, {}); },
         {26, 156, 26, 158, 224}},
        {"ring",
         [](Molecule& m) {
             // Code 134 after the first atom opens cycle 0, and the same code after the sixth ring
             // bond closes it. Ring bonds use 122 where the chain examples use 121.
             test::buildMolecule(m,
                                 {test::atom("C"), test::atom("C"), test::atom("C"), test::atom("C"), test::atom("C"),
                                  test::atom("C")},
                                 {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 0, 1}});
         },
         {6, 134, 122, 6, 122, 6, 122, 6, 122, 6, 122, 6, 122, 134, 224}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        c.build(mol);
        EXPECT_EQ(c.expected, savePlain(mol));
    }
}

TEST(CmfTest, RingReadsBackInWalkOrder)
{
    Molecule mol;
    test::buildMolecule(mol,
                        {test::atom("C"), test::atom("C"), test::atom("C"), test::atom("C"), test::atom("C"),
                         test::atom("C")},
                        {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 0, 1}});
    Array<char> buf;
    ArrayOutput out(buf);
    CmfSaver saver(out);
    saver.saveMolecule(mol);
    const Array<int>& seq = saver.getAtomSequence();
    // The walk leaves atom 0 towards its last neighbour, atom 5, and so runs round the ring
    // backwards. The sequence is valid after saveMolecule(), and the reference points into the
    // saver, which must outlive it.
    EXPECT_EQ((std::vector<int>{0, 5, 4, 3, 2, 1}), std::vector<int>(seq.ptr(), seq.ptr() + seq.size()));

    Molecule got;
    loadPlain(bytesOf(buf), got);
    ASSERT_EQ(6, got.edgeCount());
    for (int b = got.edgeBegin(); b != got.edgeEnd(); b = got.edgeNext(b))
        EXPECT_EQ(1, got.getBondTopology(b));
    expectSameMolecule(mol, got, seq, false, false);
}

// A hub with 42 ring closures opens cycle numbers past 16 and 32.
TEST(CmfTest, CycleNumbersPastSixteen)
{
    Molecule mol;
    mol.addAtom(120);
    mol.setPseudoAtom(0, "Hub");
    // Spokes from the hub to 42 atoms and 41 bonds along the rim make 83 bonds over 43 atoms. A
    // spanning tree uses 42 of them, which leaves 41 closures, numbered 0 to 40.
    for (int i = 1; i <= 42; i++)
    {
        mol.addAtom(6);
        mol.addBond(0, i, 1);
        if (i > 1)
            mol.addBond(i - 1, i, 1);
    }
    Bytes bytes = savePlain(mol);
    // Each 150 adds 16 to the cycle number, and 134 stands for 0, so 142 is 8 and the three bytes
    // mean 16 + 16 + 8 = 40.
    const Bytes forty = {150, 150, 142};
    EXPECT_NE(bytes.end(), std::search(bytes.begin(), bytes.end(), forty.begin(), forty.end()));

    // The molecule is saved a second time because savePlain returns no walk order, and the
    // comparison needs one.
    Array<char> buf;
    toArray(bytes, buf);
    Array<char> seq_buf;
    ArrayOutput out(seq_buf);
    CmfSaver saver(out);
    saver.saveMolecule(mol);
    Molecule got;
    loadPlain(bytes, got);
    expectSameMolecule(mol, got, saver.getAtomSequence(), false, false);
}

// Two passes, without and with the mapping. Each writes the whole fixture list through one growing
// dictionary and reads nothing until the last record is written. An early record is thus decoded
// with a dictionary that holds many later strings, as happens when records are stored together
// with one final dictionary.
TEST(CmfTest, FixturesThroughOneSharedDictionary)
{
    for (bool mapping : {false, true})
    {
        SCOPED_TRACE(mapping ? "with mapping" : "without mapping");
        LzwDict dict;
        std::vector<Array<char>*> records;
        std::vector<std::vector<int>> sequences;
        std::vector<Molecule*> originals;
        Array<int> atom_flags, bond_flags;

        for (const Fixture& f : fixtures())
        {
            Molecule* mol = new Molecule();
            f.build(*mol);
            originals.push_back(mol);
            if (f.flags)
                prepareFlags(*mol, atom_flags, bond_flags);

            // The plain record coded afterwards must give the same bytes, so
            // records can be prepared without the dictionary.
            Array<char> plain;
            {
                ArrayOutput out(plain);
                CmfSaver saver(out);
                saver.save_mapping = mapping;
                saver.save_highlighting = f.highlight;
                // The saver receives bare pointers into the flag arrays, indexed by original atom
                // and bond numbers. The arrays are declared outside the loop so that they outlive
                // both savers; fixtures without flags pass null.
                saver.atom_flags = f.flags ? atom_flags.ptr() : nullptr;
                saver.bond_flags = f.flags ? bond_flags.ptr() : nullptr;
                saver.saveMolecule(*mol);
            }
            Array<char> coded_later;
            {
                // The dictionary is copied before the real saver below extends it. Coding through
                // the original would add this record's strings to it once more, and the two
                // outputs could no longer be compared.
                LzwDict copy;
                Array<char> state;
                ArrayOutput state_out(state);
                if (dict.isInitialized())
                {
                    dict.saveFull(state_out);
                    BufferScanner state_in(state);
                    copy.load(state_in);
                }
                else
                    copy.init(256, 16);
                // For the first fixture there is no state to copy yet. These sizes have to match
                // what the saver gives an uninitialised dictionary, or the first comparison of
                // bytes could fail.
                ArrayOutput out(coded_later);
                LzwEncoder encoder(copy, out);
                for (int i = 0; i < plain.size(); i++)
                    encoder.send((unsigned char)plain[i]);
                // The encoder holds back its last string until finish(), so it has to run before
                // the output is compared.
                encoder.finish();
            }

            Array<char>* record = new Array<char>();
            ArrayOutput out(*record);
            CmfSaver saver(dict, out);
            saver.save_mapping = mapping;
            saver.save_highlighting = f.highlight;
            saver.atom_flags = f.flags ? atom_flags.ptr() : nullptr;
            saver.bond_flags = f.flags ? bond_flags.ptr() : nullptr;
            saver.saveMolecule(*mol);
            EXPECT_EQ(bytesOf(coded_later), bytesOf(*record)) << f.name;
            records.push_back(record);
            const Array<int>& seq = saver.getAtomSequence();
            // Copied out, because the reference leads into a saver that is destroyed at the end of
            // this iteration.
            sequences.push_back(std::vector<int>(seq.ptr(), seq.ptr() + seq.size()));
        }

        for (size_t k = 0; k < records.size(); k++)
        {
            const Fixture& f = fixtures()[k];
            SCOPED_TRACE(f.name);
            BufferScanner scanner(*records[k]);
            CmfLoader loader(dict, scanner);
            Array<int> got_atom_flags, got_bond_flags;
            // The loader fills these arrays when the record carries flags. They are handed over
            // for the other fixtures as well, although their content is checked just for the
            // fixture with flags.
            loader.atom_flags = &got_atom_flags;
            loader.bond_flags = &got_bond_flags;
            Molecule got;
            loader.loadMolecule(got);
            EXPECT_EQ(mapping, loader.has_mapping);

            Array<int> seq;
            // With a mapping the loader has already put the atoms back into the writer's
            // numbering, so the sequence is the identity. Without one, decoded atom i is the i-th
            // atom of the walk.
            if (loader.has_mapping)
                for (int i = 0; i < got.vertexCount(); i++)
                    seq.push(i);
            else
                for (int v : sequences[k])
                    seq.push(v);
            expectSameMolecule(*originals[k], got, seq, f.highlight, false);

            if (f.flags)
            {
                // Flags come in stream order, the writer's bits 0-1 and 0-2.
                ASSERT_EQ((int)sequences[k].size(), got_atom_flags.size());
                // Holds with and without the mapping: the flags are not reordered along with the
                // atoms, so the index goes through the walk order in both passes. If the walk's
                // second atom is original atom 6, the flag at position 1 is 6 % 4 = 2.
                for (int i = 0; i < got_atom_flags.size(); i++)
                    EXPECT_EQ(sequences[k][i] % 4, got_atom_flags[i]);
                ASSERT_EQ(originals[k]->edgeCount(), got_bond_flags.size());
                Molecule& orig = *originals[k];
                for (int b = 0; b < got_bond_flags.size(); b++)
                {
                    // Two numbers are needed per bond: its place in the stream, where the flag was
                    // read, and its original number, from which the flag was made. With a mapping,
                    // decoded and original numbers agree and bond_mapping gives the place in the
                    // stream; without one, the decoded number is that place and the original is
                    // found by its end atoms.
                    int stream_bond = b;
                    int ob;
                    if (loader.has_mapping)
                        ob = b, stream_bond = loader.bond_mapping[b];
                    else
                    {
                        const Edge& e = got.getEdge(b);
                        ob = orig.findEdgeIndex(sequences[k][e.beg], sequences[k][e.end]);
                    }
                    EXPECT_EQ(ob % 8, got_bond_flags[stream_bond]);
                }
            }
        }
        // Records and molecules are owned through the two vectors and released at the end of each
        // pass, so that the second pass starts with fresh ones.
        for (size_t k = 0; k < records.size(); k++)
        {
            delete records[k];
            delete originals[k];
        }
    }
}

TEST(CmfTest, MappingRebuildsTheWritersOrder)
{
    Molecule mol;
    // The ring with three substituents makes the walk branch and close a cycle, so its order
    // differs from the index order and the mapping has real work to do.
    loadSmiles("OC1CC(N)CCC1Cl", mol);
    Molecule got;
    Array<char> buf;
    toArray(savePlain(mol, true), buf);
    BufferScanner scanner(buf);
    CmfLoader loader(scanner);
    loader.loadMolecule(got);
    ASSERT_TRUE(loader.has_mapping);
    Array<int> identity;
    for (int i = 0; i < mol.vertexCount(); i++)
        identity.push(i);
    expectSameMolecule(mol, got, identity, false, false);
    for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
    {
        // The mapping restores which number a bond has, not which of its atoms comes first; both
        // orientations are accepted here. Keeping the first atom matters with directions and is
        // tested in BondDirectionsKeepTheirFirstAtom.
        EXPECT_EQ(mol.getEdge(b).beg == got.getEdge(b).beg || mol.getEdge(b).beg == got.getEdge(b).end, true);
        EXPECT_EQ(mol.findEdgeIndex(got.getEdge(b).beg, got.getEdge(b).end), b);
    }
    // The two arrays must be inverse to each other, so going there and back ends at the starting
    // atom.
    for (int i = 0; i < mol.vertexCount(); i++)
        EXPECT_EQ(i, loader.inv_atom_mapping[loader.atom_mapping[i]]);
}

// One reader over two records in a row: the second has no mapping, and the
// first one's must not leak into it.
TEST(CmfTest, ReaderReusedForAnotherRecord)
{
    Molecule a, b;
    loadSmiles("OCC(N)C", a);
    loadSmiles("CCS", b);
    // The records are simply joined. The first load has to stop right behind its own end code 224,
    // since the second call on the same scanner starts where the first one stopped. The target
    // molecule is reused too, and the count of three shows that nothing of the first molecule
    // remains.
    Bytes both = savePlain(a, true);
    Bytes second = savePlain(b);
    both.insert(both.end(), second.begin(), second.end());
    Array<char> buf;
    toArray(both, buf);
    BufferScanner scanner(buf);
    CmfLoader loader(scanner);
    Molecule got;
    loader.loadMolecule(got);
    EXPECT_TRUE(loader.has_mapping);
    loader.loadMolecule(got);
    EXPECT_FALSE(loader.has_mapping);
    ASSERT_EQ(3, got.vertexCount());
    EXPECT_EQ(16, got.getAtomNumber(2));
}

TEST(CmfTest, BondDirectionsKeepTheirFirstAtom)
{
    Molecule mol;
    // Bond 0 starts at atom 1, which the walk reaches after atom 0.
    test::buildMolecule(mol, {test::atom("C"), test::atom("C"), test::atom("O"), test::atom("N")},
                        {{1, 0, 1, BOND_UP}, {1, 2, 1, BOND_DOWN}, {1, 3, 1, BOND_EITHER}});
    Array<char> buf;
    ArrayOutput out(buf);
    CmfSaver saver(out);
    saver.save_bond_dirs = true;
    saver.saveMolecule(mol);
    Bytes bytes = bytesOf(buf);
    // Codes 218 to 221 belong to directions and follow the bond code 121. Bond 0 takes two of
    // them, 221 and 218, as it is entered from atom 0 while its direction counts from atom 1.
    EXPECT_EQ(6, bytes[0]);
    EXPECT_EQ(121, bytes[1]);
    EXPECT_EQ(221, bytes[2]);
    EXPECT_EQ(218, bytes[3]);
    Molecule got;
    loadPlain(bytes, got);
    expectSameMolecule(mol, got, saver.getAtomSequence(), false, true);

    // Without save_bond_dirs the directions are left out silently. A plain search for the codes is
    // enough here, since the elements of this molecule are 6, 7 and 8 and give none of these
    // bytes.
    Bytes without = savePlain(mol);
    for (int code : {218, 219, 220, 221})
        EXPECT_EQ(without.end(), std::find(without.begin(), without.end(), code));
}

TEST(CmfTest, SkipOptions)
{
    Molecule mol;
    loadSmiles("F/C=C/C[C@H](N)O", mol);
    Array<char> buf;
    toArray(savePlain(mol), buf);
    // The first round loads normally and proves that the record contains one double-bond
    // configuration and one stereocentre. Without it, the zeros of the second round could also
    // come from a record that never held them.
    for (int skip = 0; skip < 2; skip++)
    {
        BufferScanner scanner(buf);
        CmfLoader loader(scanner);
        loader.skip_cistrans = skip == 1;
        loader.skip_stereocenters = skip == 1;
        Molecule got;
        loader.loadMolecule(got);
        EXPECT_EQ(skip == 0 ? 1 : 0, got.cis_trans.count());
        EXPECT_EQ(skip == 0 ? 1 : 0, got.stereocenters.size());
    }
}

TEST(CmfTest, SaverErrors)
{
    Molecule mol;
    std::string label(256, 'A');
    test::buildMolecule(mol, {test::pseudoAtom(label.c_str())}, {});
    Array<char> buf;
    ArrayOutput out(buf);
    EXPECT_TARVIC_ERROR(CmfSaver(out).saveMolecule(mol), CmfSaver::Error,
                        "CMF saver: pseudo-atom labels 256 characters long are not supported (255 is the limit)");

    label.resize(255);
    // The length just below the refused one must still work, which places the limit exactly
    // between 255 and 256.
    test::buildMolecule(mol, {test::pseudoAtom(label.c_str())}, {});
    Molecule got;
    loadPlain(savePlain(mol), got);
    EXPECT_EQ(label, got.getPseudoAtom(0));

    test::buildMolecule(mol, {test::atom("C")}, {});
    mol.addAttachmentPoint(256, 0);
    EXPECT_TARVIC_ERROR(CmfSaver(out).saveMolecule(mol), CmfSaver::Error,
                        "CMF saver: attachment point order 256 is not supported (255 is the limit)");

    test::buildMolecule(mol, {test::templateAtom("Ala")}, {});
    EXPECT_TARVIC_ERROR(CmfSaver(out).saveMolecule(mol), CmfSaver::Error, "CMF saver: unexpected atom label");

    // Isotopes and charges beyond their byte, up to the int limits, are
    // refused (the range checks themselves must not overflow).
    struct Extreme
    {
        int isotope, charge;
        const char* message;
    };
    // The isotope is stored as its difference from the default plus 100 in one byte, as the 103 in
    // CodeTable shows. For carbon with default 12, a difference of 155 gives 255 and still fits;
    // 156, isotope 168, is the first one refused. The int limits check that this arithmetic is not
    // done before the range test.
    const Extreme extremes[] = {
        {2147483647, 0, "CMF saver: unexpected C isotope: 2147483647"},
        {12 + 156, 0, "CMF saver: unexpected C isotope: 168"},
        {0, 2147483647, "CMF saver: unexpected atom charge: 2147483647"},
        {0, -2147483647 - 1, "CMF saver: unexpected atom charge: -2147483648"},
    };
    for (const Extreme& e : extremes)
    {
        SCOPED_TRACE(e.message);
        test::buildMolecule(mol, {test::atom("C")}, {});
        if (e.isotope != 0)
            mol.setAtomIsotope(0, e.isotope);
        mol.setAtomCharge_Silent(0, e.charge);
        EXPECT_TARVIC_ERROR(CmfSaver(out).saveMolecule(mol), CmfSaver::Error, e.message);
    }
    test::buildMolecule(mol, {test::atom("C")}, {});
    // The largest isotope accepted for carbon: 12 + 155 = 167 must come back unchanged.
    mol.setAtomIsotope(0, 12 + 155);
    loadPlain(savePlain(mol), got);
    EXPECT_EQ(167, got.getAtomIsotope(0));
}

// Superatom bond connections: seven bits hold the count.
TEST(CmfTest, SuperatomConnectionLimit)
{
    // One count on each side of the limit: 127 is the largest number in seven bits.
    for (int count : {127, 128})
    {
        SCOPED_TRACE(count);
        Molecule mol;
        mol.addAtom(6);
        for (int i = 1; i <= count; i++)
        {
            // Bonds are added in step with the atoms, so bond i - 1 leads to atom i and the bond
            // numbers run from 0 to count - 1. The carbon's impossible valence plays no part; the
            // test needs many distinct bond numbers.
            mol.addAtom(1);
            mol.addBond(0, i, 1);
        }
        Superatom& sa = static_cast<Superatom&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
        sa.atoms.push(0);
        for (int i = 0; i < count; i++)
            sa.bond_connections.push().bond = i;
        if (count == 128)
        {
            Array<char> buf;
            ArrayOutput out(buf);
            EXPECT_TARVIC_ERROR(CmfSaver(out).saveMolecule(mol), CmfSaver::Error,
                                "CMF saver: superatoms with 128 bond connections are not supported (127 is the limit)");
            continue;
        }
        // The connections hold the writer's own bond indices, untranslated.
        Molecule got;
        loadPlain(savePlain(mol), got);
        Superatom& back = static_cast<Superatom&>(got.sgroups.getSGroup(0));
        ASSERT_EQ(count, back.bond_connections.size());
        for (int i = 0; i < count; i++)
            EXPECT_EQ(i, back.bond_connections[i].bond);
    }
}

TEST(CmfTest, ReaderErrors)
{
    // Each record is damaged in one place and the whole message is compared, including the
    // offending code or position. Changing the wording of a loader error therefore means changing
    // this table.
    struct Case
    {
        Bytes bytes;
        const char* message;
    };
    // Some rows in detail: 6, 135 uses cycle number 1 before number 0 has been opened; 6, 134, 134
    // opens number 0 twice; 6, 121, 134 closes a cycle that nobody opened. The four mappings
    // belong to two atoms and one bond: they repeat atom 0, name atom 2, list three atoms, and
    // list no bond.
    const Case cases[] = {
        {{6, 6}, "CMF loader: cannot decode bond: code 6"},
        {{6, 121}, "CMF loader: nothing is after the bond code"},
        {{6, 150}, "CMF loader: CYCLES_PLUS symbol must not be the last one"},
        {{6, 150, 6}, "CMF loader: CYCLES_PLUS symbol must be followed by a cycle number"},
        {{6, 225, 240}, "CMF loader: unexpected code: 240"},
        {{6, 225}, "CMF loader: _readExtSection: unexpected end of the stream"},
        {{6, 121, 224}, "CMF loader: unexpected code: 224"},
        {{0}, "CMF loader: unexpected code: 0"},
        {{156, 6}, "CMF loader: unexpected code: 156"},
        {{6, 133, 121, 6}, "CMF loader: unexpected code: 121"},
        {{119}, "CMF loader: pseudo-atom identifier must be followed by length"},
        {{119, 0}, "CMF loader: empty pseudo-atom"},
        {{119, 3, 'A'}, "CMF loader: pseudo-atom label is incomplete"},
        {{6, 170}, "CMF loader: expecting mass difference"},
        {{6, 223}, "CMF loader: expected attachment index"},
        {{6, 135}, "CMF loader: cycle number 1 out of range"},
        {{6, 150, 150, 134}, "CMF loader: cycle number 32 out of range"},
        {{6, 134, 134}, "CMF loader: cycle #0 already in use"},
        {{6, 121, 134}, "CMF loader: bad cycle number after bond symbol"},
        {{6, 121, 150, 134}, "CMF loader: bad cycle number after bond symbol"},
        {{6, 225, 230, 1, 1, 0, 224}, "CMF loader: position 1 out of range"},
        {{6, 121, 6, 225, 230, 0, 1, 1, 224}, "CMF loader: position 1 out of range"},
        {{6, 121, 6, 225, 227, 0, 0, 0, 0, 2, 2, 224}, "CMF loader: position 1 out of range"},
        {{6, 225, 229, 0, 0, 1, 3, 1, 224}, "CMF loader: position 3 out of range"},
        {{120, 1, 121, 6, 225, 231, 0, 1, 2, 224}, "CMF loader: position 2 out of range"},
        {{120, 1, 121, 6, 225, 231, 2, 0, 224}, "CMF loader: position 2 out of range"},
        {{6, 121, 6, 225, 237, 2, 0, 0, 1, 0, 224}, "CMF loader: invalid order mapping"},
        {{6, 121, 6, 225, 237, 2, 0, 2, 1, 0, 224}, "CMF loader: invalid order mapping"},
        {{6, 121, 6, 225, 237, 3, 0, 1, 2, 1, 0, 224}, "CMF loader: invalid order mapping"},
        {{6, 121, 6, 225, 237, 2, 1, 0, 0, 224}, "CMF loader: invalid order mapping"},
        {{6, 190, 224}, "CMF loader: invalid molecule allene stereo marker"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.message, loadError(c.bytes));
    }
}

// A list, text or bracket count is taken value by value: a huge stored count
// fails at the end of the input instead of allocating first.
TEST(CmfTest, HugeStoredCountsFailAtTheEnd)
{
    // Seven bits per byte, lowest first, the top bit meaning that more follow: 20 * 2^7 + 107 *
    // 2^14 + 92 * 2^21 + 3 * 2^28 = 1,000,000,000.
    const Bytes huge = {0x80, 0x94, 0xEB, 0xDC, 0x03}; // 10^9 packed
    std::vector<Bytes> records;
    Bytes list = {6, 225, 230};
    list.insert(list.end(), huge.begin(), huge.end());
    records.push_back(list);
    Bytes data_text = {6, 225, 226, 0, 0};
    data_text.insert(data_text.end(), huge.begin(), huge.end());
    // One character of the announced text is present, so reading starts normally and then runs out
    // of input.
    data_text.push_back('a');
    records.push_back(data_text);
    for (const Bytes& r : records)
    {
        std::string message = loadError(r);
        // The error has to come from the input running dry, not from a check of the loader's own,
        // so its prefix must be absent. The second comparison makes sure that something was
        // raised.
        EXPECT_EQ(std::string::npos, message.find("CMF loader")) << message;
        EXPECT_NE("no error", message);
    }

    // A coordinate block announcing 10^9 brackets of one S-group.
    Molecule got;
    loadPlain({6, 225, 230, 1, 0, 0, 224}, got);
    Array<char> block;
    ArrayOutput out(block);
    // A well-formed block for one flat atom up to the point of interest: six floats for the box,
    // the has-z byte, then the x and y words. The next value is the bracket count of the record's
    // single S-group, and that is the huge one.
    for (int i = 0; i < 6; i++)
        out.writeBinaryFloat(0);
    out.writeByte(0);
    out.writeBinaryWord(0);
    out.writeBinaryWord(0);
    for (int b : huge)
        out.writeByte((unsigned char)b);
    Array<char> rec;
    toArray({6, 225, 230, 1, 0, 0, 224}, rec);
    BufferScanner rs(rec);
    CmfLoader loader(rs);
    loader.loadMolecule(got);
    BufferScanner bs(block);
    std::string message = test::errorOf([&] { loader.loadXyz(bs); });
    EXPECT_EQ("scanner: BufferScanner::read() error", message.substr(0, std::min<size_t>(message.size(), 36)));
    // No bracket may be left behind: the first one already fails to read, and space must not have
    // been set aside for the announced number.
    EXPECT_EQ(0, got.sgroups.getSGroup(0).brackets.size());
}

TEST(CmfTest, RSiteIsotopeRoundTrips)
{
    Molecule mol;
    loadSmiles("[2*:1]C", mol);
    // Checks the premise that the SMILES loads as an R-site carrying an isotope; otherwise the
    // round trip would test an ordinary atom. Label 1 corresponds to bit 0, hence the value 1
    // below.
    ASSERT_TRUE(mol.isRSite(0));
    ASSERT_EQ(2, mol.getAtomIsotope(0));
    Molecule got;
    loadPlain(savePlain(mol), got);
    ASSERT_TRUE(got.isRSite(0));
    EXPECT_EQ(2, got.getAtomIsotope(0));
    EXPECT_EQ(1u, got.getRSiteBits(0));
}

TEST(CmfTest, RecordEndingAfterAnAtomReadsAsComplete)
{
    Molecule got;
    // The end code 224 is absent. Input may stop after an atom, as here, but not after a bond
    // code: the record 6, 121 is an error in ReaderErrors.
    loadPlain({6, 121, 8}, got);
    EXPECT_EQ(2, got.vertexCount());
    EXPECT_EQ(1, got.edgeCount());

    // An empty input is no record: loadXyz still refuses.
    Array<char> empty;
    // Loading an empty input raises nothing and gives a molecule without atoms, yet the loader
    // must not count it as a loaded record.
    BufferScanner scanner(empty);
    CmfLoader loader(scanner);
    loader.loadMolecule(got);
    EXPECT_EQ(0, got.vertexCount());
    BufferScanner xyz(empty);
    EXPECT_TARVIC_ERROR(loader.loadXyz(xyz), CmfLoader::Error, "CMF loader: loadMolecule() must be called prior to loadXyz()");
}

// ---- coordinate block ----

namespace
{

Bytes saveXyzOf(Molecule& mol)
{
    Array<char> rec, xyz;
    ArrayOutput rec_out(rec), xyz_out(xyz);
    // Record and coordinates come from the same saver, because saveXyz() builds on the preceding
    // saveMolecule() and fails without it. They go to separate outputs, so that offsets in the
    // returned block start at 0.
    CmfSaver saver(rec_out);
    saver.saveMolecule(mol);
    saver.saveXyz(xyz_out);
    return bytesOf(xyz);
}

float floatAt(const Bytes& b, int pos)
{
    // Puts the four bytes together lowest first, independent of the machine's byte order, and
    // copies the bit pattern, which avoids reading an int through a float pointer. The caller has
    // to make sure that pos + 3 is inside the block.
    unsigned int v = (unsigned)b[pos] | ((unsigned)b[pos + 1] << 8) | ((unsigned)b[pos + 2] << 16) | ((unsigned)b[pos + 3] << 24);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

int wordAt(const Bytes& b, int pos)
{
    return b[pos] | (b[pos + 1] << 8);
}

// Saves record and block, loads both back.
void roundTripXyz(Molecule& mol, Molecule& got, bool mapping)
{
    // One loader reads both streams, the record first: the coordinate block has no atom count or
    // S-group list of its own and can be read only against the molecule just loaded.
    Array<char> rec, xyz;
    ArrayOutput rec_out(rec), xyz_out(xyz);
    CmfSaver saver(rec_out);
    saver.save_mapping = mapping;
    saver.saveMolecule(mol);
    saver.saveXyz(xyz_out);
    BufferScanner rs(rec), xs(xyz);
    CmfLoader loader(rs);
    loader.loadMolecule(got);
    loader.loadXyz(xs);
}

} // namespace

TEST(CmfTest, CoordinateBlockLayout)
{
    Molecule mol;
    test::buildMolecule(mol, {test::atom("C").at(0, 0, 0), test::atom("C").at(1, 2, 0)}, {{0, 1, 1}});
    Bytes b = saveXyzOf(mol);
    // Six floats (the minimum and the range of the three axes) take 24 bytes, has-z one, and two
    // atoms with two 16-bit words each take 8: 33 in total.
    ASSERT_EQ(33u, b.size());
    const float floats[] = {0, 0, 0, 1, 2, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(floats[i], floatAt(b, 4 * i));
    EXPECT_EQ(0, b[24]);
    // A word gives the position within the box, 0 for the minimum and 65535 for the far side. Both
    // atoms sit on corners of the box, which is why their coordinates can be compared exactly
    // after loading.
    const int words[] = {0, 0, 65535, 65535};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(words[i], wordAt(b, 25 + 2 * i));

    Molecule got;
    roundTripXyz(mol, got, false);
    EXPECT_TRUE(got.has_xyz);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(mol.getAtomXyz(i).x, got.getAtomXyz(i).x);
        EXPECT_EQ(mol.getAtomXyz(i).y, got.getAtomXyz(i).y);
        EXPECT_EQ(0.0f, got.getAtomXyz(i).z);
    }

    // 3D: has-z 1 and six bytes per atom.
    test::buildMolecule(mol, {test::atom("C").at(0, 0, 0), test::atom("C").at(1, 2, 3)}, {{0, 1, 1}});
    b = saveXyzOf(mol);
    ASSERT_EQ(25u + 12u, b.size());
    EXPECT_EQ(1, b[24]);
    roundTripXyz(mol, got, false);
    EXPECT_EQ(3.0f, got.getAtomXyz(1).z);

    // A flat molecule above z = 0 is stored without z.
    test::buildMolecule(mol, {test::atom("C").at(0, 0, 5), test::atom("C").at(1, 2, 5)}, {{0, 1, 1}});
    b = saveXyzOf(mol);
    EXPECT_EQ(0, b[24]);
    roundTripXyz(mol, got, false);
    EXPECT_EQ(0.0f, got.getAtomXyz(1).z);
}

TEST(CmfTest, CoordinateErrors)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CmfSaver saver(out);
    EXPECT_TARVIC_ERROR(saver.saveXyz(out), CmfSaver::Error, "CMF saver: saveMolecule() must be called prior to saveXyz()");
    Molecule mol;
    test::buildMolecule(mol, {test::atom("C")}, {});
    saver.saveMolecule(mol);
    EXPECT_TARVIC_ERROR(saver.saveXyz(out), CmfSaver::Error, "CMF saver: saveXyz(): molecule has no XYZ");

    // The buffer holds a valid record, but nothing has been loaded through this loader, so it has
    // no molecule to attach coordinates to.
    BufferScanner scanner(buf);
    CmfLoader loader(scanner);
    EXPECT_TARVIC_ERROR(loader.loadXyz(scanner), CmfLoader::Error,
                        "CMF loader: loadMolecule() must be called prior to loadXyz()");

    // A bond vector beyond the box range of its axis.
    Molecule wide;
    // The two atoms span 1 on each axis, so a component of a bond vector may lie between -1 and 1.
    // The x component 5 set below is outside and has to be refused, not clamped.
    test::buildMolecule(wide, {test::atom("C").at(0, 0), test::atom("C").at(1, 1)}, {{0, 1, 1}});
    Superatom& sa = static_cast<Superatom&>(wide.sgroups.getSGroup(wide.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
    sa.atoms.push(1);
    Superatom::_BondConnection& bc = sa.bond_connections.push();
    bc.bond = 0;
    bc.bond_dir.set(5, 0);
    CmfSaver wide_saver(out);
    wide_saver.saveMolecule(wide);
    Array<char> xyz;
    ArrayOutput xyz_out(xyz);
    EXPECT_TARVIC_ERROR(wide_saver.saveXyz(xyz_out), CmfSaver::Error,
                        "CMF saver: Internal error: Value 5.000000 is outsize of [-1.000000, 1.000000]");
}

TEST(CmfTest, SGroupGeometry)
{
    Molecule mol;
    withAllSGroups(mol);
    // The x values run from -1 for atom 0 to 3.5 for atom 9, the y values over -1, 0 and 1, so
    // that mixed-up atoms would show in the comparison.
    for (int i = 0; i < mol.vertexCount(); i++)
        mol.setAtomXyz(i, (float)i * 0.5f - 1, (float)(i % 3) - 1, 0);
    mol.has_xyz = true;
    SGroup& gen = mol.sgroups.getSGroup(4);
    // Lies left of the atoms at x = -3 and so widens the box: brackets count towards its extent
    // just as atoms do.
    std::array<Vec2f, 2> bracket = {Vec2f(-3, 0), Vec2f(-3, 1)};
    gen.brackets.push(bracket);

    for (bool mapping : {false, true})
    {
        Molecule got;
        roundTripXyz(mol, got, mapping);
        // The x axis reaches from the bracket at -3 to atom 9 at 3.5, a range of 6.5. One step of
        // a 16-bit word is 6.5 / 65535, and two steps are allowed. On y the range is 2, so one
        // step is about 0.00003, well inside 1e-4.
        const float tolerance_x = 2 * (mol.getAtomXyz(9).x + 3) / 65535;
        // Coordinates follow their atoms, with or without the mapping.
        Array<char> rec;
        ArrayOutput rec_out(rec);
        CmfSaver saver(rec_out);
        saver.saveMolecule(mol);
        for (int i = 0; i < got.vertexCount(); i++)
        {
            int o = mapping ? i : saver.getAtomSequence()[i];
            EXPECT_NEAR(mol.getAtomXyz(o).x, got.getAtomXyz(i).x, tolerance_x);
            EXPECT_NEAR(mol.getAtomXyz(o).y, got.getAtomXyz(i).y, 1e-4);
        }
        DataSGroup& dsg = static_cast<DataSGroup&>(got.sgroups.getSGroup(0));
        EXPECT_NEAR(2.5f, dsg.display_pos.x, tolerance_x);
        EXPECT_NEAR(-0.5f, dsg.display_pos.y, 1e-4);
        ASSERT_EQ(1, dsg.brackets.size());
        EXPECT_NEAR(-1.0f, dsg.brackets[0][0].x, tolerance_x);
        EXPECT_NEAR(1.0f, dsg.brackets[0][1].y, 1e-4);
        Superatom& sa = static_cast<Superatom&>(got.sgroups.getSGroup(1));
        ASSERT_EQ(1, sa.bond_connections.size());
        // Bond vectors run from minus the range to plus the range, twice the width of a
        // coordinate, so a step is twice as large and the tolerance is doubled.
        EXPECT_NEAR(0.5f, sa.bond_connections[0].bond_dir.x, 2 * tolerance_x);
        EXPECT_NEAR(-0.5f, sa.bond_connections[0].bond_dir.y, 2 * 2.0f / 65535);
        ASSERT_EQ(1, got.sgroups.getSGroup(4).brackets.size());
        // Compared exactly, because this x is the minimum of the box, which is stored as a float
        // and not as a word.
        EXPECT_EQ(-3.0f, got.sgroups.getSGroup(4).brackets[0][0].x);
    }
}

TEST(CmfTest, BondVectorWithinResolution)
{
    Molecule mol;
    // The box is 2 wide on both axes, so a vector component runs from -2 to 2, and one step over
    // that span is 4 / 65535. The tolerance below is half a step, the largest error left when a
    // value is rounded to the nearest step.
    test::buildMolecule(mol, {test::atom("C").at(0, 0), test::atom("C").at(2, 2)}, {{0, 1, 1}});
    Superatom& sa = static_cast<Superatom&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
    sa.atoms.push(1);
    Superatom::_BondConnection& bc = sa.bond_connections.push();
    bc.bond = 0;
    bc.bond_dir.set(0.5f, -0.5f);
    Molecule got;
    roundTripXyz(mol, got, false);
    Superatom& back = static_cast<Superatom&>(got.sgroups.getSGroup(0));
    EXPECT_NEAR(0.5f, back.bond_connections[0].bond_dir.x, 2.0f / 65535);
    EXPECT_NEAR(-0.5f, back.bond_connections[0].bond_dir.y, 2.0f / 65535);
}

// ---- Zcm ----

TEST(ZcmTest, MagicAndVersion)
{
    EXPECT_EQ("ZCM loader: expected 'ZCM' or 'ZM2', got ABC. Resave your molecule with new format.",
              zcmError({'A', 'B', 'C', 0, 6, 224}));
    // Two bytes are not even a whole magic, so some error is required, whichever reader raises it.
    EXPECT_NE("no error", zcmError({'Z', 'M'}));

    // The older form has no repeating-unit subscript: it reads as "n".
    Array<char> buf;
    // A repeating unit over atom 0 without bonds, followed directly by its connectivity 2. The
    // header decides how it is read: under 'ZM2' a subscript is part of this item.
    toArray({'Z', 'C', 'M', 0, 6, 225, 228, 1, 0, 0, 2, 224}, buf);
    BufferScanner scanner(buf);
    Molecule mol;
    ZcmLoader(scanner).loadMolecule(mol);
    RepeatingUnit& ru = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(0));
    EXPECT_STREQ("n", ru.subscript.ptr());
    EXPECT_EQ(2, ru.connectivity);

    struct Case
    {
        const char* prefix;
        bool expected;
    };
    // The first three characters decide, and their case matters. What follows them, be it text or
    // a flag byte, is ignored.
    const Case cases[] = {{"ZM2", true}, {"ZM2xyz", true}, {"ZCM\x01", true}, {"ZM1", false}, {"zcm", false}, {"ABC", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ZcmSaver::checkVersion(c.prefix)) << c.prefix;
}

TEST(ZcmTest, DamagedContainersRaiseLoaderErrors)
{
    // A data S-group naming atom position 5 of two.
    Bytes data = {'Z', 'M', '2', 0, 6, 121, 6, 225, 226, 1, 5, 0};
    // Zero lengths for the six texts of a data group. Together with the bytes after them they
    // complete the item, so that position 5 is the one thing wrong with the record.
    for (int t = 0; t < 6; t++)
        data.push_back(0);
    data.insert(data.end(), {1, 0, ' ', 224});
    // The message keeps the prefix of the CMF loader: the container adds its own errors for the
    // header and passes on those of the record inside.
    EXPECT_EQ("CMF loader: position 5 out of range", zcmError(data));
    // A mapping that repeats an atom.
    EXPECT_EQ("CMF loader: invalid order mapping", zcmError({'Z', 'M', '2', 0, 6, 121, 6, 225, 237, 2, 1, 1, 1, 0, 224}));
}

TEST(ZcmTest, WedgesFromCoordinates)
{
    Molecule mol;
    loadSmiles("N[C@@H](C)C(=O)O", mol);
    const float xy[][2] = {{0, 1.5f}, {0, 0}, {-1.3f, -0.75f}, {1.3f, -0.75f}, {1.3f, -2.25f}, {2.6f, 0}};
    for (int i = 0; i < 6; i++)
        mol.setAtomXyz(i, xy[i][0], xy[i][1], 0);
    mol.has_xyz = true;
    ASSERT_EQ(1, mol.stereocenters.size());
    // The bond to the doubly bonded oxygen, away from the stereocentre. A direction there is not
    // something wedge placement would produce, so finding it after loading means that it was
    // stored.
    int stored = mol.findEdgeIndex(3, 4);
    mol.setBondDirection(stored, BOND_EITHER);

    // Without stored directions the loader places wedges from the stereocentre and the
    // coordinates: one wedge appears and the mark on the oxygen bond is gone. With stored
    // directions it takes them as they are: the mark returns and no wedge is added, although the
    // centre would need one.
    for (bool dirs : {false, true})
    {
        SCOPED_TRACE(dirs ? "stored directions" : "wedges recomputed");
        Array<char> buf;
        ArrayOutput out(buf);
        ZcmSaver saver(out);
        saver.save_xyz = true;
        saver.save_bond_dirs = dirs;
        // Keeps the writer's bond numbers, without which the index in "stored" could mean another
        // bond in the loaded molecule.
        saver.save_ordering = true;
        saver.saveMolecule(mol);
        // The header's fourth byte is 1 with coordinates and 3 with coordinates and directions.
        // The saved ordering does not show in it, as the mapping is announced inside the record.
        EXPECT_EQ(dirs ? 3 : 1, (unsigned char)buf[3]);

        BufferScanner scanner(buf);
        Molecule got;
        ZcmLoader(scanner).loadMolecule(got);
        EXPECT_TRUE(got.has_xyz);
        int wedges = 0;
        for (int b = got.edgeBegin(); b != got.edgeEnd(); b = got.edgeNext(b))
            if (got.getBondDirection(b) == BOND_UP || got.getBondDirection(b) == BOND_DOWN)
                wedges++;
        if (dirs)
        {
            EXPECT_EQ(BOND_EITHER, got.getBondDirection(stored));
            EXPECT_EQ(0, wedges);
        }
        else
        {
            EXPECT_EQ(0, got.getBondDirection(stored));
            EXPECT_EQ(1, wedges);
        }
        ASSERT_EQ(1, got.stereocenters.size());
    }
}

TEST(ZcmTest, WithoutCoordinatesNoXyzAndNoWedges)
{
    Molecule mol;
    loadSmiles("N[C@@H](C)C(=O)O", mol);
    Array<char> buf;
    ArrayOutput out(buf);
    ZcmSaver(out).saveMolecule(mol);
    EXPECT_EQ(0, buf[3]);
    // Nothing follows the record: the length is the four header bytes plus the plain record.
    EXPECT_EQ(4 + (int)savePlain(mol).size(), buf.size());
    BufferScanner scanner(buf);
    Molecule got;
    ZcmLoader(scanner).loadMolecule(got);
    EXPECT_FALSE(got.has_xyz);
    for (int b = got.edgeBegin(); b != got.edgeEnd(); b = got.edgeNext(b))
        EXPECT_EQ(0, got.getBondDirection(b));

    // Asking for coordinates that the molecule does not have is an error, not a container without
    // them. It is raised by the CMF saver doing the work, which explains the type and the prefix
    // expected below.
    mol.has_xyz = false;
    ZcmSaver refusing(out);
    refusing.save_xyz = true;
    EXPECT_TARVIC_ERROR(refusing.saveMolecule(mol), CmfSaver::Error, "CMF saver: saveXyz(): molecule has no XYZ");
}

// The compact reaction form: several records through the caller's encoder,
// finished once by its owner, read back through one decoder.
TEST(CmfTest, RecordsThroughTheCallersCoder)
{
    Molecule a, b;
    loadSmiles("C[C@H](N)C(=O)O", a);
    loadSmiles("F/C=C/Cl.[Na+]", b);
    LzwDict dict(256, 16);
    Array<char> stream;
    ArrayOutput out(stream);
    LzwEncoder encoder(dict, out);
    std::vector<std::vector<int>> sequences;
    for (Molecule* mol : {&a, &b})
    {
        // A saver built on an encoder must leave it open, since the next record continues the same
        // code stream. Its owner calls finish() once, after the last record and before the stream
        // is read.
        CmfSaver saver(encoder);
        saver.saveMolecule(*mol);
        const Array<int>& seq = saver.getAtomSequence();
        sequences.push_back(std::vector<int>(seq.ptr(), seq.ptr() + seq.size()));
    }
    encoder.finish();

    BufferScanner scanner(stream);
    // One decoder serves both loaders, each of which has to stop at the end of its own record. A
    // loader consuming more would take codes belonging to the next molecule.
    LzwDecoder decoder(dict, scanner);
    int k = 0;
    for (Molecule* mol : {&a, &b})
    {
        CmfLoader loader(decoder);
        Molecule got;
        loader.loadMolecule(got);
        Array<int> seq;
        for (int v : sequences[k++])
            seq.push(v);
        expectSameMolecule(*mol, got, seq, false, false);
    }
}

// The box starts at (10000, 10000, 10000) to (-10000, -10000, -10000), and
// an axis without extent stores 0 words and reads back its minimum.
TEST(CmfTest, CoordinateBoxEdges)
{
    struct Case
    {
        const char* name;
        float x0, y0, x1, y1;
        float min_x, range_x;
    };
    // The first row starts at 10000, as no atom lies below that, and ends at 20001, a range of
    // 10001. The second mirrors it: the maximum stays at -10000 and the minimum is -20001. In the
    // third both x are 3, which lies inside the starting values, so the range is 0.
    const Case cases[] = {
        {"beyond 10000", 20000, 0, 20001, 1, 10000, 10001},
        {"below -10000", -20001, 0, -20000, 1, -20001, 10001},
        {"no x extent", 3, 0, 3, 1, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        test::buildMolecule(mol, {test::atom("C").at(c.x0, c.y0), test::atom("C").at(c.x1, c.y1)}, {{0, 1, 1}});
        Bytes b = saveXyzOf(mol);
        EXPECT_EQ(c.min_x, floatAt(b, 0));
        EXPECT_EQ(c.range_x, floatAt(b, 12));
        if (c.range_x == 0)
        {
            // The x words of the two atoms: the first follows the 24 box bytes and the has-z byte,
            // the second comes four bytes later. With a range of 0 a position cannot be divided by
            // the range, so 0 is written and the minimum alone restores x.
            EXPECT_EQ(0, wordAt(b, 25));
            EXPECT_EQ(0, wordAt(b, 29));
            Molecule got;
            roundTripXyz(mol, got, false);
            EXPECT_EQ(3.0f, got.getAtomXyz(0).x);
            EXPECT_EQ(3.0f, got.getAtomXyz(1).x);
        }
    }
}
