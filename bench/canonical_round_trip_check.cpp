// Round trip of the core's canonical SMILES over real structures mutated at
// random: for each text s that the core converts, t = cansmiles(s) must be
// converted again to t itself; where s passes the structure check
// (checkmolecule), t must pass it too and be the structure s is: an exact
// search for t finds s and one for s finds t. Prints every text that fails
// and the counts, apart for three kinds of input: those whose every atom has
// a valence its element's rules give (the real structures), those that pass
// the check only with a count or valence it takes on trust (printed with the
// prefix ODD-VALENCE), and those that fail it (INVALID-INPUT); exits 1 when
// one fails.
//
//   canonical_round_trip_check [file.smi] [--mutations N] [--seed S] [--quiet] [--refusals]
//
// With no file the built-in sample set is used; Debian's rdkit-data ships
// /usr/share/RDKit/Data/NCI/first_5K.smi. Each structure of the file is taken
// as it stands and in N mutated forms (default 20), each made by one to
// three random edits of its text, as a fuzzer's mutations of its seeds make
// them: an atom replaced by another element or spelling (aromatic, bracketed,
// with hydrogens, a charge), a bond symbol changed, inserted or dropped, the
// case of an atom letter flipped, a character dropped. Most mutations are
// texts the core refuses or the check refuses; they are counted, and with
// --refusals the texts that pass the check and that the core refuses are
// printed with the reason.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/tests/default_settings.h"
#include "search_core/vorzo_core_c.h"

namespace
{

// A small generator of its own, so that a seed gives the same texts on
// every machine.
class Lcg
{
public:
    explicit Lcg(unsigned long long seed) : _state(seed * 6364136223846793005ULL + 1442695040888963407ULL)
    {
    }
    unsigned next(unsigned bound)
    {
        _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (unsigned)(_state >> 33) % bound;
    }

private:
    unsigned long long _state;
};

// The atoms of a SMILES text: [begin, end) of each bracket atom or
// organic-subset symbol.
struct Span
{
    size_t begin, end;
};

std::vector<Span> atomSpans(const std::string& text)
{
    std::vector<Span> spans;
    for (size_t i = 0; i < text.size();)
    {
        char c = text[i];
        if (c == '[')
        {
            size_t close = text.find(']', i);
            if (close == std::string::npos)
                break;
            spans.push_back({i, close + 1});
            i = close + 1;
            continue;
        }
        if ((c == 'C' && i + 1 < text.size() && text[i + 1] == 'l') ||
            (c == 'B' && i + 1 < text.size() && text[i + 1] == 'r'))
        {
            spans.push_back({i, i + 2});
            i += 2;
            continue;
        }
        if (strchr("BCNOPSFIbcnops", c) != nullptr)
            spans.push_back({i, i + 1});
        i++;
    }
    return spans;
}

const char* const ATOMS[] = {
    "B",     "C",     "N",     "O",     "S",     "P",     "F",     "I",      "Cl",    "b",      "c",
    "n",     "o",     "s",     "p",     "[b]",   "[B]",   "[BH]",  "[B-]",   "[bH-]", "[Si]",   "[SiH]",
    "[SiH2]", "[si]", "[Se]",  "[se]",  "[se+]", "[Te]",  "[te]",  "[As]",   "[as]",  "[I]",    "[I+]",
    "[c]",   "[C]",   "[CH]",  "[cH]",  "[c-]",  "[cH-]", "[c+]",  "[C-]",   "[n]",   "[nH]",   "[n+]",
    "[nH+]", "[n-]",  "[N+]",  "[NH+]", "[N-]",  "[o+]",  "[O+]",  "[O-]",   "[s+]",  "[S+]",   "[SH]",
    "[p]",   "[pH]",  "[P+]",  "[Ge]",  "[Al]",  "[Sn]",  "[Hg]",  "[Fe]",   "[2H]",  "[13c]",  "*",
};

const char* const BONDS[] = {"", "=", "#", ":", "-"};

std::string mutate(const std::string& text, Lcg& rng)
{
    std::string s = text;
    int edits = 1 + (int)rng.next(3);
    for (int k = 0; k < edits && !s.empty(); k++)
    {
        std::vector<Span> spans = atomSpans(s);
        unsigned kind = rng.next(10);
        if (kind < 4 && !spans.empty())
        {
            const Span& span = spans[rng.next((unsigned)spans.size())];
            s.replace(span.begin, span.end - span.begin, ATOMS[rng.next(sizeof(ATOMS) / sizeof(ATOMS[0]))]);
        }
        else if (kind < 6 && !spans.empty())
        {
            // A bond symbol after an atom: replaced where one stands there,
            // else inserted.
            const Span& span = spans[rng.next((unsigned)spans.size())];
            const char* bond = BONDS[rng.next(sizeof(BONDS) / sizeof(BONDS[0]))];
            if (span.end < s.size() && strchr("=#:-", s[span.end]) != nullptr)
                s.replace(span.end, 1, bond);
            else
                s.insert(span.end, bond);
        }
        else if (kind < 8 && !spans.empty())
        {
            const Span& span = spans[rng.next((unsigned)spans.size())];
            size_t at = span.begin;
            if (s[at] == '[')
                at++;
            while (at < span.end && s[at] >= '0' && s[at] <= '9')
                at++;
            char c = s[at];
            if (c >= 'a' && c <= 'z')
                s[at] = (char)(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z' && (at + 1 >= s.size() || s[at + 1] < 'a' || s[at + 1] > 'z'))
                s[at] = (char)(c - 'A' + 'a');
        }
        else
            s.erase(rng.next((unsigned)s.size()), 1);
    }
    return s;
}

// The canonical SMILES of the text, or false when the core refuses it.
bool canonical(const std::string& text, std::string& out)
{
    const char* result = sulvoSMILES(text.data(), (int)text.size(), 1);
    if (result == nullptr)
        return false;
    out = result;
    return true;
}

// 1 when an exact search for the query finds the target, 0 when not, -1
// when either is refused.
int exact(const std::string& query, const std::string& target)
{
    if (sulvoSetupMatch("EXACT", query.c_str(), "") != 1)
        return -1;
    int found = sulvoMatchTarget(target.data(), (int)target.size());
    return found < 0 ? -1 : found;
}

// The structure check's verdict: empty when the text passes, else why not.
std::string checkMolecule(const std::string& text)
{
    const char* reason = sulvoCheckMolecule(text.data(), (int)text.size());
    return reason == nullptr ? std::string() : std::string(reason);
}

// The counts of one kind of input: texts that pass the structure check, or
// those that do not.
// Whether every atom of the text has a valence its element's rules give: the
// structure check also takes a count that a bracket states where no rule
// gives it (an oxide anion with three bonds, a boron with four), and a
// nitrogen with five bonds. Real structures mutated as a chemist's editor
// would have none of these; the texts that have them are counted apart.
bool ordinaryValences(const std::string& text)
{
    using namespace tarvic;
    Molecule mol;
    try
    {
        BufferScanner scanner(text.c_str());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        Molecule::checkForConsistency(mol);
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        {
            if (mol.isPseudoAtom(i) || mol.isRSite(i) || mol.isTemplateAtom(i) || mol.getAtomAromaticity(i) == 1)
                continue;
            if (mol.isNitrogenV5(i))
                return false;
            int valence, hydrogens;
            if (!Element::calcValence(mol.getAtomNumber(i), mol.getAtomCharge(i), mol.getAtomRadical(i),
                                      mol.getAtomConnectivity_noImplH(i), valence, hydrogens, false) ||
                hydrogens != mol.getImplicitH(i))
                return false;
        }
    }
    catch (Exception&)
    {
        return false;
    }
    return true;
}

struct Counts
{
    long long texts = 0, refused = 0, round_trips = 0, not_fixed = 0, check_differs = 0, other_structure = 0;

    long long faults() const
    {
        return not_fixed + check_differs + other_structure;
    }
    void print(const char* kind) const
    {
        printf("%s: %lld texts, %lld refused, %lld converted: %lld round trips, %lld not a fixed point, %lld whose "
               "text the structure check takes otherwise, %lld another structure\n",
               kind, texts, refused, texts - refused, round_trips, not_fixed, check_differs, other_structure);
    }
};

// Runs one text. Every converted text must be a fixed point; for a text that
// passes the structure check (checkmolecule), its canonical text must pass it
// too and be its exact match both ways.
void check(const std::string& s, Counts& ordinary_counts, Counts& valid_counts, Counts& other_counts, bool quiet,
           bool refusals)
{
    bool valid = checkMolecule(s).empty();
    bool ordinary = valid && ordinaryValences(s);
    Counts& counts = ordinary ? ordinary_counts : valid ? valid_counts : other_counts;
    const char* kind = ordinary ? "" : valid ? "ODD-VALENCE " : "INVALID-INPUT ";
    counts.texts++;
    std::string t, t2;
    if (!canonical(s, t))
    {
        counts.refused++;
        if (refusals && valid)
            printf("%sREFUSED\t%s\t%s\n", kind, s.c_str(), vorzoGetError());
        return;
    }
    if (!canonical(t, t2))
    {
        counts.not_fixed++;
        if (!quiet)
            printf("%sREFUSED-BACK\t%s\t%s\t%s\n", kind, s.c_str(), t.c_str(), vorzoGetError());
        return;
    }
    if (t2 != t)
    {
        counts.not_fixed++;
        if (!quiet)
            printf("%sNOT-FIXED\t%s\t%s\t%s\n", kind, s.c_str(), t.c_str(), t2.c_str());
        return;
    }
    if (valid)
    {
        std::string t_check = checkMolecule(t);
        if (!t_check.empty())
        {
            counts.check_differs++;
            if (!quiet)
                printf("%sCHECK-REFUSES-TEXT\t%s\t%s\t%s\n", kind, s.c_str(), t.c_str(), t_check.c_str());
            return;
        }
        int forward = exact(t, s), backward = exact(s, t);
        if (forward != 1 || backward != 1)
        {
            counts.other_structure++;
            if (!quiet)
                printf("%sOTHER-STRUCTURE\t%s\t%s\t%d %d\n", kind, s.c_str(), t.c_str(), forward, backward);
            return;
        }
    }
    counts.round_trips++;
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    int mutations = 20;
    unsigned long long seed = 1;
    bool quiet = false, refusals = false;
    for (int i = 1; i < argc; i++)
    {
        if (strcmp(argv[i], "--mutations") == 0 && i + 1 < argc)
            mutations = atoi(argv[++i]);
        else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = strtoull(argv[++i], nullptr, 10);
        else if (strcmp(argv[i], "--quiet") == 0)
            quiet = true;
        else if (strcmp(argv[i], "--refusals") == 0)
            refusals = true;
        else
            path = argv[i];
    }
    std::vector<std::string> lines;
    if (!bench::readLinesOr(path, bench::SAMPLE_SMILES, 1, lines))
        return 2;

    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    vorzoSetContext(0);
    const char* refused = setDatabaseDefaults();
    if (refused != nullptr)
    {
        fprintf(stderr, "setting %s refused\n", refused);
        return 2;
    }

    Counts ordinary, valid, other;
    auto start = std::chrono::steady_clock::now();
    for (size_t n = 0; n < lines.size(); n++)
    {
        std::string text = bench::firstWord(lines[n]);
        Lcg rng(seed * 1000003ULL + n);
        check(text, ordinary, valid, other, quiet, refusals);
        for (int m = 0; m < mutations; m++)
            check(mutate(text, rng), ordinary, valid, other, quiet, refusals);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    vorzoReleaseSessionID(id);

    ordinary.print("ordinary valences");
    valid.print("passing the structure check with odd valences");
    other.print("failing the structure check");
    printf("%.1f s\n", seconds);
    return ordinary.faults() + valid.faults() + other.faults() > 0 ? 1 : 0;
}
