// MolfileLoader: the V2000 property lines after the bond block (charges,
// isotopes, query properties, R-group data, aliases and S-groups), the
// closing steps of a V2000 connection table, and the R-group blocks of an
// RG-file.
//
// Each "M" line is read whole into a buffer and its fields are taken from
// there, so a short line ends in an error of its own instead of reading
// into the next line.
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_3d_constraints.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "formats/molfile_loader.h"
#include "molecule/query_molecule.h"
#include "formats/smiles_loader.h"

namespace tarvic
{

namespace
{

typedef QueryMolecule::Atom QAtom;

bool isAsciiSpace(char c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    // Unlike isspace, the test does not depend on the locale and is defined for negative char
    // values.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// "A blank followed by a three-character right-aligned integer".
int readField(BufferScanner& line)
{
    // A field takes four columns in all: "   7  -1" gives 7 on the first call and -1 on the
    // second.
    line.skip(1);
    return line.readIntFix(3);
}

// Three characters as a zero-terminated text.
void readCode(BufferScanner& line, char code[4])
{
    line.readCharsFix(3, code);
    code[3] = 0;
}

// Skips the blank before a text that runs to the end of the line; a line
// that ends there has an empty text.
void skipBlankBeforeText(BufferScanner& line)
{
    if (!line.isEOF())
        line.skip(1);
}

// The rest of the line as a zero-terminated text.
void readText(BufferScanner& line, Array<char>& out)
{
    // The result holds at least the terminating zero, so callers may use size() - 1 as the text
    // length even when the line has ended.
    out.clear();
    while (!line.isEOF())
        out.push(line.readChar());
    out.push(0);
}

// Cuts trailing white space of a zero-terminated text.
void trimRight(Array<char>& text)
{
    // Makes sure there is a terminator, so that the pop below removes that zero and not a
    // character of the text. "AB  " becomes "AB", and a text of blanks becomes empty.
    if (text.size() == 0 || text.top() != 0)
        text.push(0);
    text.pop();
    while (text.size() > 0 && isAsciiSpace(text.top()))
        text.pop();
    text.push(0);
}

// At most n characters of the line as a zero-terminated text.
void readPiece(BufferScanner& line, int n, Array<char>& out)
{
    // A line that ends early gives a shorter piece, and the pieces read after it come out empty
    // instead of failing.
    out.clear();
    for (int i = 0; i < n && !line.isEOF(); i++)
        out.push(line.readChar());
    out.push(0);
}

} // namespace

void MolfileLoader::_readPropertyLines2000()
{
    POOLED_LOCAL(Array<char>, line);
    // Holds the number of 3D features still expected, with -1 until the count line has been read.
    // It lives here because it has to last from one "M" line to the next.
    int features_3d = -1;

    while (!_scanner.isEOF())
    {
        // This character is already consumed, so an empty line has to be recognised by its line
        // end below; calling skipLine for it would swallow the following line.
        char c = _scanner.readChar();
        if (c == 'G')
        {
            // A group abbreviation and its text.
            _scanner.skipLine();
            _scanner.skipLine();
        }
        else if (c == 'M')
        {
            _readLineRest(line);
            // Texts cut from the line are passed on as zero-terminated strings, which a zero byte
            // inside the line would cut short.
            _refuseZeroByte(line.ptr(), line.size(), "property line");
            if (!_readMLine2000(line, features_3d))
                break;
        }
        else if (c == 'A')
            _readAlias2000();
        else if (c == '\n')
        {
        }
        else if (c == '\r')
        {
            // An empty line ending in CR or CR LF.
            if (_scanner.lookNext() == '\n')
                _scanner.skip(1);
        }
        else
            _scanner.skipLine();
    }
}

// One "M" line, without its first character. False at "M  END".
bool MolfileLoader::_readMLine2000(Array<char>& text, int& features_3d)
{
    BufferScanner line(text);
    // The "M" is already gone, so two blanks lead to the code. After the three code letters the
    // readers start at column 7.
    line.skip(2);
    char code[4];
    readCode(line, code);

    if (strcmp(code, "END") == 0)
        return false;

    if (strcmp(code, "CHG") == 0)
        _readAtomValues(line, QueryMolecule::ATOM_CHARGE);
    else if (strcmp(code, "RAD") == 0)
        _readAtomValues(line, QueryMolecule::ATOM_RADICAL);
    else if (strcmp(code, "ISO") == 0)
        _readAtomValues(line, QueryMolecule::ATOM_ISOTOPE);
    else if (strcmp(code, "ALS") == 0)
        _readAtomList2000(line);
    else if (strcmp(code, "SUB") == 0)
        _readSubstitutionCounts(line);
    else if (strcmp(code, "RBC") == 0)
        _readRingBondCounts(line);
    else if (strcmp(code, "UNS") == 0)
        _readUnsaturation(line);
    else if (strcmp(code, "$3D") == 0)
        _read3dFeatureLine(line, features_3d);
    else if (strcmp(code, "AAL") == 0)
        _readAttachmentOrders(line);
    else if (strcmp(code, "RGP") == 0)
        _readRGroupAtoms(line);
    else if (strcmp(code, "LOG") == 0)
        _readRGroupLogic(line);
    else if (strcmp(code, "APO") == 0)
        _readAttachmentPoints(line);
    else if (strcmp(code, "STY") == 0)
        _readSGroupTypes(line);
    else if (strcmp(code, "SPL") == 0 || strcmp(code, "SBT") == 0 || strcmp(code, "SST") == 0)
        _readSGroupFieldsPerEntry(line, code[1]);
    else if (strcmp(code, "SAL") == 0)
        _readSGroupMembers(line, false);
    else if (strcmp(code, "SBL") == 0)
        _readSGroupMembers(line, true);
    else if (strcmp(code, "SDI") == 0)
        _readSGroupBracket(line);
    else if (strcmp(code, "SDT") == 0)
        _readDataSGroupDescription(line);
    else if (strcmp(code, "SDD") == 0)
        _readDataSGroupDisplay(line);
    else if (strcmp(code, "SCD") == 0)
        _readDataSGroupText(line, false);
    else if (strcmp(code, "SED") == 0)
        _readDataSGroupText(line, true);
    else if (strcmp(code, "SMT") == 0)
        _readSGroupText(line, false);
    else if (strcmp(code, "SCL") == 0)
        _readSGroupText(line, true);
    else if (strcmp(code, "SBV") == 0)
        _readSuperatomBondVector(line);
    else if (strcmp(code, "SDS") == 0)
        _readSuperatomExpansion(line);
    else if (strcmp(code, "SPA") == 0)
        _readMultipleGroupParents(line);
    else if (strcmp(code, "SAP") == 0)
        _readSuperatomAttachments(line);
    else if (strcmp(code, "SCN") == 0)
        _readRepeatingUnitConnectivity(line);
    else if (strcmp(code, "MRV") == 0)
        _readSmartsAtom(line);
    // A code that matches no branch ends here too, so an unknown property line is passed over
    // without an error.
    return true;
}

void MolfileLoader::_readAlias2000()
{
    while (_scanner.lookNext() == ' ')
        _scanner.skip(1);
    // The atom number stands on the "A" line and the alias text on the line after it, so both
    // lines are consumed before the atom is looked up.
    int number = _scanner.readInt();
    _scanner.skipLine();

    POOLED_LOCAL(Array<char>, alias);
    _scanner.readLine(alias, true);
    _preparePseudoAtomLabel(alias);
    int atom = _atomIndex(number);

    if (_atom_kinds[atom] == _ATOM_ELEMENT)
    {
        // An element keeps its identity; the alias is kept as data.
        int idx = _target->sgroups.addSGroup(SGroup::SG_TYPE_DAT);
        DataSGroup& dsg = static_cast<DataSGroup&>(_target->sgroups.getSGroup(idx));
        dsg.atoms.push(atom);
        dsg.data_name.readString("TARVIC_ALIAS", true);
        dsg.data.readString(alias.ptr(), true);
        // The data group is displayed at the position of the atom it labels.
        const Vec3f& xyz = _target->getAtomXyz(atom);
        dsg.display_pos.set(xyz.x, xyz.y);
        return;
    }

    if (_target_plain != nullptr)
        _target_plain->setPseudoAtom(atom, alias.ptr());
    else
        _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_PSEUDO, alias.ptr()));
    // The new kind matters at the end of the table: _closeCtab2000 refuses 'any' atoms in a plain
    // molecule, and one that has been given an alias no longer counts as such.
    _atom_kinds[atom] = _ATOM_PSEUDO;
}

// CHG, RAD and ISO: a query atom loses its old constraint of the kind.
void MolfileLoader::_readAtomValues(BufferScanner& line, int kind)
{
    // A count is followed by that many pairs of atom number and value. "M  CHG  2   1   1   4  -1"
    // sets +1 on atom 1 and -1 on atom 4.
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int atom = _atomIndex(readField(line));
        int value = readField(line);
        if (_target_plain != nullptr)
        {
            if (kind == QueryMolecule::ATOM_CHARGE)
                _target_plain->setAtomCharge_Silent(atom, value);
            else if (kind == QueryMolecule::ATOM_RADICAL)
                _target_plain->setAtomRadical(atom, value);
            else
                _target_plain->setAtomIsotope(atom, value);
        }
        else
        {
            // Constraints are joined with "and". An older charge of 0 left beside a new charge of
            // 1 would give an atom that nothing can match.
            _target_query->getAtom(atom).removeConstraints(kind);
            _andQueryAtom(atom, new QAtom(kind, value));
        }
    }
}

void MolfileLoader::_readSubstitutionCounts(BufferScanner& line)
{
    // Refused for a plain molecule even if ignore_noncritical_query_features is set, unlike ring
    // bond counts and unsaturation.
    if (_target_query == nullptr)
        throw Error("substitution counts are allowed only for queries");
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int atom = _atomIndex(readField(line));
        int value = readField(line);
        QAtom* constraint;
        // -1 asks for no substituents and -2 for as many as are drawn, which takes the degree at
        // this moment and so needs the bonds to be in place. 3 means exactly three, while 6
        // becomes the range 6 to 100. 0 is refused.
        if (value == -1)
            constraint = new QAtom(QueryMolecule::ATOM_SUBSTITUENTS, 0);
        else if (value == -2)
            constraint = new QAtom(QueryMolecule::ATOM_SUBSTITUENTS_AS_DRAWN, _target->getVertex(atom).degree());
        else if (value > 0)
            constraint = new QAtom(QueryMolecule::ATOM_SUBSTITUENTS, value, value < 6 ? value : 100);
        else
            throw Error("invalid SUB value: %d", value);
        _andQueryAtom(atom, constraint);
    }
}

void MolfileLoader::_readRingBondCounts(BufferScanner& line)
{
    if (_target_query == nullptr)
    {
        // Returning early does no harm to the reading position, because the whole line has already
        // been taken from the main scanner.
        if (ignore_noncritical_query_features)
            return;
        throw Error("ring bond count is allowed only for queries");
    }
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int atom = _atomIndex(readField(line));
        int value = readField(line);
        QAtom* constraint;
        // -1 asks for no ring bonds and -2 for the number found in the drawing. 2 and 3 are exact,
        // while 4 becomes the range 4 to 100. 0 and 1 are refused; an atom in a ring has at least
        // two ring bonds.
        if (value == -1)
            constraint = new QAtom(QueryMolecule::ATOM_RING_BONDS, 0);
        else if (value == -2)
        {
            // Counts the bonds of the atom whose topology is 1 and leaves out the rest.
            int in_ring = 0;
            const Vertex& vertex = _target->getVertex(atom);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                if (_target->getEdgeTopology(vertex.neiEdge(i)) == 1)
                    in_ring++;
            constraint = new QAtom(QueryMolecule::ATOM_RING_BONDS_AS_DRAWN, in_ring);
        }
        else if (value >= 2)
            constraint = new QAtom(QueryMolecule::ATOM_RING_BONDS, value, value < 4 ? value : 100);
        else
            throw Error("ring bond count = %d makes no sense", value);
        _andQueryAtom(atom, constraint);
    }
}

void MolfileLoader::_readUnsaturation(BufferScanner& line)
{
    if (_target_query == nullptr)
    {
        if (ignore_noncritical_query_features)
            return;
        throw Error("unaturated atoms are allowed only for queries");
    }
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int atom = _atomIndex(readField(line));
        int value = readField(line);
        // The field is a switch: 0 adds nothing and any other value adds the same constraint.
        if (value != 0)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_UNSATURATION, 0));
    }
}

void MolfileLoader::_readAtomList2000(BufferScanner& line)
{
    if (_target_query == nullptr)
        throw Error("atom lists are allowed only for queries");

    // In "M  ALS   5  2 F C   N   " this reads atom 5, two entries and the flag F; the entries C
    // and N follow in four columns each.
    line.skip(1);
    int atom = _atomIndex(line.readIntFix(3));
    int n = line.readIntFix(3);
    line.skip(1);
    char exclusion = line.readChar();
    skipBlankBeforeText(line);

    // Owns the list while it grows, so that it is freed when a later entry is refused.
    AutoPtr<QAtom> list;
    for (int k = 0; k < n; k++)
    {
        char entry[5] = {0};
        int length = 0;
        // The last entry may be shorter than four characters if the line lost its trailing blanks.
        while (length < 4 && !line.isEOF())
            entry[length++] = line.readChar();
        if (length == 0)
            throw Error("atom list: can not read element #%d", k);
        // A symbol ends at its first blank, so "Cl  " becomes "Cl". Four characters without a
        // blank are refused as too long for a symbol.
        char* blank = strchr(entry, ' ');
        if (blank != nullptr)
            *blank = 0;
        else if (length == 4)
            throw Error("atom list: invalid element '%c%c%c%c'", entry[0], entry[1], entry[2], entry[3]);

        // "A" stands for any atom but hydrogen. It has to be the sole entry because reset replaces
        // whatever the list holds.
        if (strcmp(entry, "A") == 0)
        {
            if (n != 1)
                throw Error("'A' inside atom list, if present, must be single");
            list.reset(QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, 1)));
        }
        else if (strcmp(entry, "Q") == 0)
        {
            if (n != 1)
                throw Error("'Q' inside atom list, if present, must be single");
            // "Q" excludes hydrogen and carbon, the atomic numbers 1 and 6.
            list.reset(QAtom::und(QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, 1)),
                                  QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, 6))));
        }
        else
            _appendQueryAtom(entry, list);
    }

    // A count of 0 leaves no list, and the atom keeps the constraints it has.
    if (list.get() == nullptr)
        return;
    // Negates the finished list as a whole, so it has to wait until the last entry has been added.
    if (exclusion == 'T')
        list.reset(QAtom::nicht(list.release()));
    _andQueryAtom(atom, list.release());
}

void MolfileLoader::_read3dFeatureLine(BufferScanner& line, int& features_3d)
{
    if (_target_query == nullptr)
    {
        if (ignore_noncritical_query_features)
            return;
        throw Error("3D features are allowed only for queries");
    }
    // The first $3D line carries the number of features and nothing else.
    if (features_3d == -1)
    {
        features_3d = line.readIntFix(3);
        return;
    }
    // Each later header line uses up one of the announced features. After a count of 2, the third
    // header brings the number to -1 and is refused. Data lines do not count, since
    // _read3dFeature2000 takes them from the main scanner itself.
    if (--features_3d < 0)
        throw Error("3D feature unexpected");
    _read3dFeature2000(line);
}

namespace
{

typedef Molecule3dConstraints C3d;

// A fixed-width number in double precision, as Scanner::readFloatFix reads
// it: only blanks may follow it within the field.
double readDoubleFix(BufferScanner& line, int n)
{
    long long start = line.tell();
    double value;
    if (!line._readDouble(value, n))
        throw Scanner::Error("readFloatFix(): error parsing");
    for (long long k = line.tell() - start - n; k > 0; k--)
        if (!isAsciiSpace(line.readChar()))
            throw Scanner::Error("readFloatFix(): garbage after the number");
    return value;
}

// An id or atom number of the file (I3, 1-based) as an index.
int readId(BufferScanner& line)
{
    return line.readIntFix(3) - 1;
}

float readDistance(BufferScanner& line)
{
    // A ten-column number that is kept in the unit of the file. The readers below also use it for
    // percentages, deviations and the sphere radius.
    return line.readFloatFix(10);
}

float readAngle(BufferScanner& line)
{
    // Turns degrees into radians, so 180 becomes about 3.14159. The product is formed in double
    // precision and rounded to float once, at the end.
    return (float)(readDoubleFix(line, 10) * 3.141592653589793 / 180);
}

template <typename T> void readBounds(BufferScanner& line, T& feature, bool angle)
{
    // The lower bound stands first in the line. Two separate statements fix the order of the
    // reads, which a single expression might not.
    feature.min_value = angle ? readAngle(line) : readDistance(line);
    feature.max_value = angle ? readAngle(line) : readDistance(line);
}

} // namespace

// One data line of a 3D feature, read whole; its fields start at column 7.
void MolfileLoader::_read3dFeatureData(Array<char>& line)
{
    // Moves the main scanner on by one line, while the scanner over the header line stays where it
    // is.
    _readLineRest(line);
}

void MolfileLoader::_read3dFeature2000(BufferScanner& header)
{
    // The code is checked before any data line is read, so an unknown feature is reported by its
    // own number.
    int code = header.readIntFix(3);
    if (code < -17 || code > -1)
        throw Error("unknown 3D feature in createFromMolfile: %d", code);
    Molecule3dConstraints& constraints = _target_query->constraints_3d;
    if (constraints.end() == 0)
        constraints.init();

    // An atom list on a second data line gets its own buffer, because the scanner over the first
    // line refers to text.
    POOLED_LOCAL(Array<char>, text);
    POOLED_LOCAL(Array<char>, text2);
    _read3dFeatureData(text);
    BufferScanner line(text);
    line.skip(6);

    // Each case hands its new feature over before reading the fields, because a short line throws
    // and the feature must then be freed. The typed pointer f serves just to fill it in.
    AutoPtr<C3d::Base> feature;
    switch (code)
    {
    case -1: {
        C3d::PointByDistance* f = new C3d::PointByDistance();
        feature.reset(f);
        f->begin_id = readId(line);
        f->end_id = readId(line);
        f->distance = readDistance(line);
        break;
    }
    case -2: {
        C3d::PointByPercentage* f = new C3d::PointByPercentage();
        feature.reset(f);
        f->begin_id = readId(line);
        f->end_id = readId(line);
        f->percentage = readDistance(line);
        break;
    }
    case -3: {
        C3d::PointByNormale* f = new C3d::PointByNormale();
        feature.reset(f);
        f->point_id = readId(line);
        f->normale_id = readId(line);
        f->distance = readDistance(line);
        break;
    }
    case -4:
    case -5: {
        int n = line.readIntFix(3);
        float deviation = readDistance(line);
        // Points at the id list inside whichever feature is created, so one loop can fill both
        // kinds. The feature itself is owned by the pointer above.
        Array<int>* ids;
        if (code == -4)
        {
            // Two points are the fewest that determine a line; the plane below needs three.
            if (n < 2)
                throw Error("invalid points amount in M $3D-4 feature");
            C3d::BestFitLine* f = new C3d::BestFitLine();
            feature.reset(f);
            f->max_deviation = deviation;
            ids = &f->point_ids;
        }
        else
        {
            if (n < 3)
                throw Error("invalid points amount in M $3D-5 feature");
            C3d::BestFitPlane* f = new C3d::BestFitPlane();
            feature.reset(f);
            f->max_deviation = deviation;
            ids = &f->point_ids;
        }
        _read3dFeatureData(text2);
        BufferScanner list(text2);
        list.skip(6);
        for (int k = 0; k < n; k++)
            ids->push(readId(list));
        break;
    }
    case -6: {
        C3d::PlaneByPoint* f = new C3d::PlaneByPoint();
        feature.reset(f);
        f->point_id = readId(line);
        f->line_id = readId(line);
        break;
    }
    case -7: {
        int n = line.readIntFix(3);
        // A centroid of no points has no position, so the count is checked before the feature is
        // created and its list line is read.
        if (n < 1)
            throw Error("invalid amount of points for centroid: %d", n);
        C3d::Centroid* f = new C3d::Centroid();
        feature.reset(f);
        _read3dFeatureData(text2);
        BufferScanner list(text2);
        list.skip(6);
        for (int k = 0; k < n; k++)
            f->point_ids.push(readId(list));
        break;
    }
    case -8: {
        C3d::Normale* f = new C3d::Normale();
        feature.reset(f);
        f->point_id = readId(line);
        f->plane_id = readId(line);
        break;
    }
    case -9: {
        C3d::DistanceByPoints* f = new C3d::DistanceByPoints();
        feature.reset(f);
        f->point1_id = readId(line);
        f->point2_id = readId(line);
        // False keeps the bounds as distances. The angle features pass true, and their bounds are
        // stored in radians.
        readBounds(line, *f, false);
        break;
    }
    case -10: {
        C3d::DistanceByLine* f = new C3d::DistanceByLine();
        feature.reset(f);
        f->point_id = readId(line);
        f->line_id = readId(line);
        readBounds(line, *f, false);
        break;
    }
    case -11: {
        C3d::DistanceByPlane* f = new C3d::DistanceByPlane();
        feature.reset(f);
        f->point_id = readId(line);
        f->plane_id = readId(line);
        readBounds(line, *f, false);
        break;
    }
    case -12: {
        C3d::AngleByPoints* f = new C3d::AngleByPoints();
        feature.reset(f);
        f->point1_id = readId(line);
        f->point2_id = readId(line);
        f->point3_id = readId(line);
        readBounds(line, *f, true);
        break;
    }
    case -13: {
        C3d::AngleByLines* f = new C3d::AngleByLines();
        feature.reset(f);
        f->line1_id = readId(line);
        f->line2_id = readId(line);
        readBounds(line, *f, true);
        break;
    }
    case -14: {
        C3d::AngleByPlanes* f = new C3d::AngleByPlanes();
        feature.reset(f);
        f->plane1_id = readId(line);
        f->plane2_id = readId(line);
        readBounds(line, *f, true);
        break;
    }
    case -15: {
        C3d::AngleDihedral* f = new C3d::AngleDihedral();
        feature.reset(f);
        f->point1_id = readId(line);
        f->point2_id = readId(line);
        f->point3_id = readId(line);
        f->point4_id = readId(line);
        readBounds(line, *f, true);
        break;
    }
    case -16: {
        C3d::ExclusionSphere* f = new C3d::ExclusionSphere();
        feature.reset(f);
        f->center_id = readId(line);
        f->allow_unconnected = (line.readIntFix(3) != 0);
        int n = line.readIntFix(3);
        f->radius = readDistance(line);
        // The list line is read just for a positive count. Reading one after a count of 0 would
        // swallow the next property line.
        if (n > 0)
        {
            _read3dFeatureData(text2);
            BufferScanner list(text2);
            list.skip(6);
            for (int k = 0; k < n; k++)
                f->allowed_atoms.push(readId(list));
        }
        break;
    }
    case -17: {
        // Atoms that the rigid 3D fit holds fixed: each must be a query atom.
        int n = line.readIntFix(3);
        // The list line is taken whatever the count is, unlike for the exclusion sphere.
        _read3dFeatureData(text2);
        BufferScanner list(text2);
        list.skip(6);
        for (int k = 0; k < n; k++)
            _target_query->fixed_atoms_3d.push(_atomIndex(list.readIntFix(3)));
        // Fixed atoms go straight into the query, and no feature object exists at this point, so
        // the add call below must not be reached.
        return;
    }
    default:
        throw Error("unknown 3D feature in createFromMolfile: %d", code);
    }
    // The container takes over the finished feature; release keeps the local pointer from freeing
    // it.
    constraints.add(feature.release());
}

void MolfileLoader::_readAttachmentOrders(BufferScanner& line)
{
    line.skip(1);
    int rsite = _atomIndex(line.readIntFix(3));
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        // In "M  AAL   3  2   1   2   5   1" R-site 3 gets atom 1 as second neighbour, stored as
        // order 1, and atom 5 as first, stored as order 0. If orders are still missing at the end,
        // _setRSiteAttachmentOrders assigns them all anew.
        int neighbor = _atomIndex(readField(line));
        int order = readField(line);
        // Orders count from 1; the molecule keeps them from 0.
        if (order < 1)
            throw Error("invalid attachment order: %d", order);
        _target->setRSiteAttachmentOrder(rsite, neighbor, order - 1);
    }
}

void MolfileLoader::_readRGroupAtoms(BufferScanner& line)
{
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        // "M  RGP  1   5   2" allows R-group 2 on atom 5.
        int atom = _atomIndex(readField(line));
        int rgroup = readField(line);
        _target->allowRGroupOnRSite(atom, rgroup);
    }
}

void MolfileLoader::_readRGroupLogic(BufferScanner& line)
{
    line.skip(3); // the count, always one
    int number = readField(line);
    // An R-site allows R-groups 1..32; a larger number would only grow the
    // R-group list.
    if (number < 1 || number > 32)
        throw Error("invalid R-group number: %d", number);
    int then_r = readField(line);
    int rest_h = readField(line);
    skipBlankBeforeText(line);
    POOLED_LOCAL(Array<char>, occurrence);
    // The occurrence text may be missing. If no range comes out of it and the R-group has
    // fragments, _postLoad fills in the default.
    readText(line, occurrence);

    RGroup& rgroup = _target->rgroups.getRGroup(number);
    rgroup.then_r = then_r;
    rgroup.rest_h = rest_h;
    _readRGroupOccurrenceRanges(occurrence.ptr(), rgroup.occurrence_ranges);
}

void MolfileLoader::_readAttachmentPoints(BufferScanner& line)
{
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int atom = _atomIndex(readField(line));
        int value = readField(line);
        // The value is a bit mask in which bit 0 stands for attachment point 1. So 2 adds point 2
        // alone, while -1 is read as 3 and adds points 1 and 2.
        if (value == -1)
            value = 3;
        // Unsigned, so that shifting a value with its top bit set is well defined.
        unsigned int bits = (unsigned int)value;
        for (int bit = 0; bit < 32; bit++)
            if ((bits >> bit) & 1u)
                _target->addAttachmentPoint(bit + 1, atom);
    }
}

void MolfileLoader::_readSmartsAtom(BufferScanner& line)
{
    char kind[4];
    int number;
    POOLED_LOCAL(Array<char>, smarts);
    // The line is consumed already; one too short just ends here.
    try
    {
        line.skip(1);
        readCode(line, kind);
        // MRV lines of another kind are passed over.
        if (strcmp(kind, "SMA") != 0)
            return;
        if (_target_query == nullptr)
        {
            if (ignore_noncritical_query_features)
                return;
            throw Error("SMARTS notation allowed only for query molecules");
        }
        line.skip(1);
        number = line.readIntFix(3);
        line.skip(1);
        readText(line, smarts);
    }
    catch (Scanner::Error&)
    {
        return;
    }
    // The atom lookup and the SMARTS parsing stand outside the try block, so that errors in them
    // are reported and not taken for a line that is too short.
    int atom = _atomIndex(number);

    POOLED_LOCAL(QueryMolecule, smarts_query);
    // The length leaves out the terminating zero, which is not part of the expression.
    BufferScanner smarts_scanner(smarts.ptr(), smarts.size() - 1);
    SmilesLoader smiles_loader(smarts_scanner);
    smiles_loader.loadSMARTS(smarts_query);
    if (smarts_query.vertexCount() != 1)
        throw Error("expected 1 atom in SMARTS expression, got %d", smarts_query.vertexCount());
    // Replaces the whole query atom, so constraints collected for it earlier are gone, while later
    // property lines add to the new one. The atom is released from the temporary query, which
    // gives up its ownership.
    _target_query->resetAtom(atom, smarts_query.releaseAtom(smarts_query.vertexBegin()));
    _target_query->invalidateAtom(atom, 0);
}

// ---- S-groups ----

void MolfileLoader::_readSGroupTypes(BufferScanner& line)
{
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int number = readField(line);
        // S-groups are numbered from 1; the arrays are indexed by number - 1.
        if (number < 1)
            throw Error("invalid S-group number: %d", number);
        line.skip(1);
        char type[4];
        readCode(line, type);

        int idx = _target->sgroups.addSGroup(type);
        SGroup& sgroup = _target->sgroups.getSGroup(idx);
        sgroup.id = number;
        // The number in the file and the index in the molecule may differ, so both arrays are kept
        // by number. Declaring number 3 first grows them to three slots, and the first two hold -1
        // until those groups are declared.
        _sgroup_types.expandFill(number, -1);
        _sgroup_mapping.expandFill(number, -1);
        _sgroup_types[number - 1] = sgroup.type;
        _sgroup_mapping[number - 1] = idx;
    }
}

// SPL (parent), SBT (bracket style) and SST (subtype), told apart by the
// second letter of the code.
void MolfileLoader::_readSGroupFieldsPerEntry(BufferScanner& line, int code)
{
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int type;
        int number = readField(line);
        int idx = _sgroupIndex(number, type);
        // An S-group the file never declared has no slot to look up.
        if (idx < 0)
            throw Error("S-group %d is not declared", number);
        SGroup& sgroup = _target->sgroups.getSGroup(idx);
        // The parent is stored by its number in the file. _closeCtab2000 has the indices filled in
        // once all groups are known.
        if (code == 'P')
            sgroup.parent_id = readField(line);
        else if (code == 'B')
            sgroup.bracket_style = readField(line);
        else
        {
            line.skip(1);
            char subtype[4];
            readCode(line, subtype);
            // Any other subtype text leaves the field as it was.
            if (strcmp(subtype, "ALT") == 0)
                sgroup.subtype = 1;
            else if (strcmp(subtype, "RAN") == 0)
                sgroup.subtype = 2;
            else if (strcmp(subtype, "BLO") == 0)
                sgroup.subtype = 3;
        }
    }
}

void MolfileLoader::_readSGroupMembers(BufferScanner& line, bool bonds)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    // Members of an undeclared group are ignored here, whereas the per-entry fields above refuse
    // such a group.
    if (idx < 0)
        return;
    SGroup& sgroup = _target->sgroups.getSGroup(idx);
    int n = line.readIntFix(3);
    // Members are appended, so a long list may be spread over several lines for the same group.
    for (int k = 0; k < n; k++)
    {
        int number = readField(line);
        if (bonds)
            sgroup.bonds.push(_bondIndex(number));
        else
            sgroup.atoms.push(_atomIndex(number));
    }
}

void MolfileLoader::_readSGroupBracket(BufferScanner& line)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    if (idx < 0)
        return;
    SGroup& sgroup = _target->sgroups.getSGroup(idx);
    // A bracket is given by two points, hence four numbers; a line that announces another count is
    // ignored.
    if (line.readIntFix(3) != 4)
        return;
    // All four numbers are read before the bracket is added, so a failed read does not leave a
    // half-filled one in the group.
    float x1 = line.readFloat();
    float y1 = line.readFloat();
    float x2 = line.readFloat();
    float y2 = line.readFloat();
    std::array<Vec2f, 2>& bracket = sgroup.brackets.push();
    bracket[0].set(x1, y1);
    bracket[1].set(x2, y2);
}

void MolfileLoader::_readDataSGroupDescription(BufferScanner& line)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    // This check also protects the cast below, which is valid for data groups alone.
    if (type != SGroup::SG_TYPE_DAT)
        return;
    DataSGroup& dsg = static_cast<DataSGroup&>(_target->sgroups.getSGroup(idx));
    skipBlankBeforeText(line);

    // The pieces have fixed widths and follow each other directly, so their order and lengths
    // decide what lands where. Trimming removes the padding, so a short name is stored without the
    // blanks that fill its 30 columns.
    readPiece(line, 30, dsg.data_name);
    trimRight(dsg.data_name);
    readPiece(line, 2, dsg.data_type);
    readPiece(line, 20, dsg.description);
    trimRight(dsg.description);
    readPiece(line, 2, dsg.query_code);
    trimRight(dsg.query_code);
    readPiece(line, 20, dsg.query_oper);
    trimRight(dsg.query_oper);
}

void MolfileLoader::_readDataSGroupDisplay(BufferScanner& line)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    if (type != SGroup::SG_TYPE_DAT)
        return;
    DataSGroup& dsg = static_cast<DataSGroup&>(_target->sgroups.getSGroup(idx));
    // Six characters up to the code, four for the group number and this blank make eleven.
    line.skip(1);
    // The display routine measures what follows on its own scanner, so it
    // gets one that starts at column 12.
    BufferScanner fields(line.curptr(), (int)(line.length() - line.tell()));
    _readSGroupDisplay(fields, dsg);
}

void MolfileLoader::_readDataSGroupText(BufferScanner& line, bool last)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    if (type != SGroup::SG_TYPE_DAT)
        return;
    DataSGroup& dsg = static_cast<DataSGroup&>(_target->sgroups.getSGroup(idx));
    skipBlankBeforeText(line);

    POOLED_LOCAL(Array<char>, piece);
    readText(line, piece);
    // Blanks at the end of a continued piece may belong to the text, so just the closing piece is
    // trimmed. "ab " followed by a closing "cd  " gives "ab cd".
    if (last)
        trimRight(piece);
    dsg.data.appendString(piece.ptr(), true);
    if (last)
    {
        // Puts a line end in front of the terminator, so that a further text for the same group
        // starts on a new line. _closeCtab2000 removes the last one.
        dsg.data.pop();
        dsg.data.push('\n');
        dsg.data.push(0);
    }
}

// SMT (label, subscript or multiplier) and SCL (superatom class).
void MolfileLoader::_readSGroupText(BufferScanner& line, bool class_name)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    // A class name belongs to superatoms alone, while the other text suits three group types. A
    // line for any other type is ignored, which also keeps the casts below valid.
    bool wanted = class_name ? (type == SGroup::SG_TYPE_SUP)
                             : (type == SGroup::SG_TYPE_SUP || type == SGroup::SG_TYPE_SRU || type == SGroup::SG_TYPE_MUL);
    if (!wanted)
        return;
    SGroup& sgroup = _target->sgroups.getSGroup(idx);
    skipBlankBeforeText(line);
    POOLED_LOCAL(Array<char>, text);
    readText(line, text);

    if (class_name)
        static_cast<Superatom&>(sgroup).class_name.copy(text);
    else if (type == SGroup::SG_TYPE_SUP)
        static_cast<Superatom&>(sgroup).label.copy(text);
    else if (type == SGroup::SG_TYPE_SRU)
        static_cast<RepeatingUnit&>(sgroup).subscript.copy(text);
    else
    {
        // For a multiple group the text is a number, parsed without its terminating zero.
        BufferScanner number(text.ptr(), text.size() - 1);
        static_cast<MultipleGroup&>(sgroup).multiplier = number.readInt1();
    }
}

void MolfileLoader::_readSuperatomBondVector(BufferScanner& line)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    if (type != SGroup::SG_TYPE_SUP)
        return;
    Superatom& superatom = static_cast<Superatom&>(_target->sgroups.getSGroup(idx));
    int bond = _bondIndex(readField(line));
    float x = line.readFloat();
    float y = line.readFloat();
    // The entry is added after the bond and both coordinates have been read, so it is complete
    // from the start.
    Superatom::_BondConnection& connection = superatom.bond_connections.push();
    connection.bond = bond;
    connection.bond_dir.set(x, y);
}

void MolfileLoader::_readSuperatomExpansion(BufferScanner& line)
{
    line.skip(1);
    char state[4];
    readCode(line, state);
    // Just the expanded state is recorded; a line with another state changes nothing.
    if (strcmp(state, "EXP") != 0)
        return;
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int type;
        int idx = _sgroupIndex(readField(line), type);
        // The group number has been read by now, so skipping a group of another type keeps the
        // following entries in step.
        if (type == SGroup::SG_TYPE_SUP)
            static_cast<Superatom&>(_target->sgroups.getSGroup(idx)).display_option = 0;
    }
}

void MolfileLoader::_readMultipleGroupParents(BufferScanner& line)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    if (type != SGroup::SG_TYPE_MUL)
        return;
    MultipleGroup& group = static_cast<MultipleGroup&>(_target->sgroups.getSGroup(idx));
    int n = line.readIntFix(3);
    // Parent atoms are appended, so several lines for one group add up.
    for (int k = 0; k < n; k++)
        group.parent_atoms.push(_atomIndex(readField(line)));
}

void MolfileLoader::_readSuperatomAttachments(BufferScanner& line)
{
    int type;
    int idx = _sgroupIndex(readField(line), type);
    if (type != SGroup::SG_TYPE_SUP)
        return;
    Superatom& superatom = static_cast<Superatom&>(_target->sgroups.getSGroup(idx));
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        // An entry takes eleven columns: four for each of the two atom numbers, one blank and two
        // for the id.
        int atom = _atomIndex(readField(line));
        int leaving = readField(line);
        // A leaving atom 0 means none.
        int leaving_atom = (leaving == 0) ? -1 : _atomIndex(leaving);
        line.skip(1);
        char id[3];
        line.readCharsFix(2, id);
        id[2] = 0;

        Superatom::_AttachmentPoint& point = superatom.attachment_points.at(superatom.attachment_points.add());
        point.atom = atom;
        point.leaving_atom = leaving_atom;
        // The id keeps both of its characters, including a padding blank.
        point.point_id.readString(id, true);
    }
}

void MolfileLoader::_readRepeatingUnitConnectivity(BufferScanner& line)
{
    int n = line.readIntFix(3);
    for (int k = 0; k < n; k++)
    {
        int type;
        int idx = _sgroupIndex(readField(line), type);
        line.skip(1);
        // Filled with zeros, so that a code of two letters is still a terminated string in the
        // error message.
        char text[4] = {0};
        int length = 0;
        // The code is read before the type is checked, because the entry must be consumed even if
        // its group is not a repeating unit.
        while (length < 3 && !line.isEOF())
            text[length++] = line.readChar();
        if (type != SGroup::SG_TYPE_SRU)
            continue;

        RepeatingUnit& unit = static_cast<RepeatingUnit&>(_target->sgroups.getSGroup(idx));
        // Two letters are compared, so "HT" at the end of a line and "HT " inside it mean the
        // same.
        if (strncmp(text, "HH", 2) == 0)
            unit.connectivity = 1;
        else if (strncmp(text, "HT", 2) == 0)
            unit.connectivity = 2;
        else if (strncmp(text, "EU", 2) == 0)
            unit.connectivity = 3;
        else
            throw Error("Undefined Sgroup connectivity: '%s'", text);
        // A two-letter code that ends the line must be the last entry.
        if (length < 3 && k < n - 1)
            throw Error("Unexpected end of M SCN");
    }
}

// ---- closing steps ----

void MolfileLoader::_closeCtab2000()
{
    MoleculeSGroups& sgroups = _target->sgroups;
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sgroup = sgroups.getSGroup(i);
        if (sgroup.type != SGroup::SG_TYPE_DAT)
            continue;
        Array<char>& data = static_cast<DataSGroup&>(sgroup).data;
        // Takes off the one line end that the closing text line added: "abc", line end, zero
        // becomes "abc", zero. Line ends inside the text stay, and so does data that consists of a
        // line end alone.
        if (data.size() > 2 && data.top() == 0 && data[data.size() - 2] == '\n')
        {
            data.pop();
            data.top() = 0;
        }
    }

    // Checked here and not in the atom block, because an alias line may still turn such an atom
    // into a pseudo atom.
    if (_target_query == nullptr && _atom_kinds.find(_ATOM_A) != -1)
        throw Error("'any' atoms are allowed only for queries");

    // Needs the complete set of groups, since a parent may be declared after its child.
    _fillSGroupsParentIndices();
}

// ---- RG-files ----

namespace
{

bool startsWith(const Array<char>& line, const char* prefix)
{
    // Needs a zero-terminated line. A line shorter than the prefix differs at its terminator, so
    // nothing past that is compared.
    return strncmp(line.ptr(), prefix, strlen(prefix)) == 0;
}

} // namespace

void MolfileLoader::_readRGroups2000()
{
    _part = "R-group block";
    POOLED_LOCAL(Array<char>, line);
    while (!_scanner.isEOF())
    {
        _scanner.readLine(line, true);
        if (startsWith(line, "$END MOL"))
            break;
        if (!startsWith(line, "$RGP"))
            continue;

        // The R-group number stands on the line after "$RGP".
        _scanner.skipSpace();
        int number = _scanner.readInt();
        _scanner.skipLine();
        // An R-site allows R-groups 1..32; a larger number would only grow
        // the R-group list.
        if (number < 1 || number > 32)
            throw Error("invalid R-group number: %d", number);
        RGroup& rgroup = _target->rgroups.getRGroup(number);

        // Each "$CTAB" up to "$END RGP" adds a fragment to this R-group; other lines in between
        // are passed over.
        while (!_scanner.isEOF())
        {
            _scanner.readLine(line, true);
            if (startsWith(line, "$CTAB"))
                _readRGroupFragment2000(rgroup);
            else if (startsWith(line, "$END RGP"))
                break;
        }
    }
}

void MolfileLoader::_readRGroupFragment2000(RGroup& rgroup)
{
    // Creates an empty molecule of the same kind as the target, so the conversion below fits
    // whichever target pointer is set.
    AutoPtr<BaseMolecule> fragment(_target->neu());
    // The nested loader works on the same scanner, so the caller goes on right behind the
    // connection table that has been read here.
    MolfileLoader loader(_scanner);
    loader._target = fragment.get();
    if (_target_query != nullptr)
        loader._target_query = &fragment->asQueryMolecule();
    else
        loader._target_plain = &fragment->asMolecule();

    // A fragment has no header lines of its own.
    loader._readCtabHeader();
    loader._readCtab2000();
    // The fragment gets its own closing pass, because its stereo data and hydrogen counts are held
    // by this loader and not by the outer one.
    loader._postLoad();
    // The fragment joins the R-group after everything has been read. If an earlier step throws,
    // the R-group is unchanged and the fragment is freed.
    rgroup.fragments.add(fragment.release());
}

} // namespace tarvic
