// The planner's view of the access method: the share of rows each search
// operator keeps (the operators' restriction estimator) and the cost of an
// index scan. The figures were measured on the 5,000 NCI structures
// repeated to 100,000 rows, against the planner's unit taken from a scan of
// plain integers (one unit, a sequential page read, 2.6 to 4.4 us here;
// bench/sql_operator_cost.sh prints both).
#include <cmath>
#include <cstring>

#include "pg_am/pg_vorzo_am.h"
#include "pg_core/vorzo_pg_session_handler.h"
#include "search_core/sulvo_convert_c.h"

extern "C" {
#include "access/htup_details.h"
#include "access/xact.h"
#include "executor/executor.h"
#include "optimizer/cost.h"
#include "optimizer/optimizer.h"
#include "optimizer/pathnode.h"
#include "storage/proc.h"
#include "utils/selfuncs.h"
#include "utils/syscache.h"
#include "utils/typcache.h"
}

namespace
{
// What a scan pays before it looks at any section: the core session, the
// stored configuration and dictionary, and the query's preparation.
const double SCAN_SETUP_COST = 50.0;
// A screened section: one 8-KB page per fingerprint bit ANDed (its read
// and the AND of its 1000 words), more bits the more structures stay
// candidates, about 3 per doubling of the section's structures.
const double SECTION_FIXED_PAGES = 2.0;
const double PAGES_PER_DOUBLING = 3.0;
const double SECTION_STRUCTURES = 64000.0;
// The core's match of one candidate's stored record (11 to 18 us).
const double CANDIDATE_MATCH_COST = 5.0;
// The statement on the shadow tables that exact, formula and mass
// searches open: its planning and start.
const double SHADOW_STATEMENT_COST = 100.0;

// Kinds of search, by the query type on the operator's right side.
enum SearchKind
{
    KIND_UNKNOWN,
    KIND_SUB,
    KIND_SMARTS,
    KIND_EXACT,
    KIND_GROSS,
    KIND_SIM,
    KIND_MASS_LESS,
    KIND_MASS_GREATER,
    KIND_RSUB,
    KIND_RSMARTS,
    KIND_REXACT,
};

SearchKind kindOfOperator(Oid op)
{
    Oid left = InvalidOid, right = InvalidOid;
    op_input_types(op, &left, &right);
    HeapTuple tuple = SearchSysCache1(TYPEOID, ObjectIdGetDatum(right));
    if (!HeapTupleIsValid(tuple))
        return KIND_UNKNOWN;
    char name[NAMEDATALEN];
    strlcpy(name, NameStr(((Form_pg_type)GETSTRUCT(tuple))->typname), sizeof(name));
    ReleaseSysCache(tuple);
    static const struct
    {
        const char* type;
        SearchKind kind;
    } kinds[] = {{"sub", KIND_SUB},     {"smarts", KIND_SMARTS},   {"exact", KIND_EXACT},
                 {"gross", KIND_GROSS}, {"sim", KIND_SIM},         {"rsub", KIND_RSUB},
                 {"rsmarts", KIND_RSMARTS}, {"rexact", KIND_REXACT}};
    for (const auto& entry : kinds)
        if (strcmp(name, entry.type) == 0)
            return entry.kind;
    if (strcmp(name, "mass") == 0)
    {
        char* op_name = get_opname(op);
        return op_name != NULL && strcmp(op_name, "@>") == 0 ? KIND_MASS_GREATER : KIND_MASS_LESS;
    }
    return KIND_UNKNOWN;
}

// The fields of a constant query value: a constant of the composite type,
// or a row of constants; a NULL field has the invalid type. Returns the
// number of fields read, or -1.
int queryFields(Node* node, Datum* fields, Oid* types, int room)
{
    if (IsA(node, Const))
    {
        Const* value = (Const*)node;
        if (value->constisnull || !type_is_rowtype(value->consttype))
            return -1;
        HeapTupleHeader row = DatumGetHeapTupleHeader(value->constvalue);
        TupleDesc description = lookup_rowtype_tupdesc(HeapTupleHeaderGetTypeId(row), HeapTupleHeaderGetTypMod(row));
        int count = description->natts < room ? description->natts : room;
        for (int i = 0; i < count; i++)
            types[i] = TupleDescAttr(description, i)->atttypid;
        ReleaseTupleDesc(description);
        for (int i = 0; i < count; i++)
        {
            bool is_null = false;
            fields[i] = GetAttributeByNum(row, (AttrNumber)(i + 1), &is_null);
            if (is_null)
                types[i] = InvalidOid;
        }
        return count;
    }
    if (IsA(node, RowExpr))
    {
        int count = 0;
        ListCell* cell;
        foreach (cell, ((RowExpr*)node)->args)
        {
            Node* arg = (Node*)lfirst(cell);
            if (count == room || !IsA(arg, Const))
                return -1;
            fields[count] = ((Const*)arg)->constvalue;
            types[count] = ((Const*)arg)->constisnull ? InvalidOid : ((Const*)arg)->consttype;
            count++;
        }
        return count;
    }
    return -1;
}

// The bits the screening fingerprint of a substructure query sets, or -1
// when the core cannot make one (a query it reads only as a pattern): the
// fingerprint of the configured layout, in a core session of the
// estimator's own schema.
int fingerprintBits(Oid function, const char* query, int length)
{
    int bits = -1;
    vorzo_pg::EntryReport report;
    report.message[0] = 0;
    report.detail[0] = 0;
    Datum unused = 0;
    auto body = [&](vorzo_pg::EntryReport&) -> Datum {
        VorzoPgCommon::VorzoSessionHandler session(function);
        int size = 0;
        const unsigned char* fp = (const unsigned char*)sulvoFingerprint(query, length, "sub", &size);
        if (fp != nullptr)
        {
            bits = 0;
            for (int i = 0; i < size; i++)
                for (unsigned int byte = fp[i]; byte != 0; byte &= byte - 1)
                    bits++;
        }
        return 0;
    };
    if (!vorzo_pg::runEntryBody(body, report, unused))
        return -1;
    return bits;
}

// The last query's bits, for the several estimates of one plan.
struct BitsCache
{
    LocalTransactionId transaction;
    int bits;
    int length;
    char query[1024];
};
BitsCache bits_cache = {InvalidLocalTransactionId, -1, -1, {0}};

// fingerprintBits in a subtransaction of its own: planning never fails for
// the estimate, and whatever the core session did is undone when it fails.
int cachedFingerprintBits(Oid function, const char* query, int length)
{
    if (length < (int)sizeof(bits_cache.query) && bits_cache.transaction == MyProc->lxid &&
        bits_cache.length == length && memcmp(bits_cache.query, query, length) == 0)
        return bits_cache.bits;
    MemoryContext context = CurrentMemoryContext;
    ResourceOwner owner = CurrentResourceOwner;
    int bits = -1;
    BeginInternalSubTransaction(NULL);
    MemoryContextSwitchTo(context);
    PG_TRY();
    {
        bits = fingerprintBits(function, query, length);
        if (bits >= 0)
            ReleaseCurrentSubTransaction();
        else
            RollbackAndReleaseCurrentSubTransaction();
    }
    PG_CATCH();
    {
        MemoryContextSwitchTo(context);
        FlushErrorState();
        RollbackAndReleaseCurrentSubTransaction();
        bits = -1;
    }
    PG_END_TRY();
    MemoryContextSwitchTo(context);
    CurrentResourceOwner = owner;
    if (length < (int)sizeof(bits_cache.query))
    {
        bits_cache.transaction = MyProc->lxid;
        bits_cache.bits = bits;
        bits_cache.length = length;
        memcpy(bits_cache.query, query, length);
    }
    return bits;
}

double clampShare(double share, double low, double high)
{
    return share < low ? low : (share > high ? high : share);
}

// Of the NCI structures, a query with b fingerprint bits finds about
// 0.3 exp(-b / 80) of them (within a factor of 3 over 48 queries of 6 to
// 855 bits; single atoms scatter most).
double substructureShare(int bits)
{
    return clampShare(0.3 * exp(-bits / 80.0), 2e-4, 0.3);
}

// A similarity range keeps f(min) - f(max) with f(x) = 0.5 (1 - x)^3: a
// lower bound of 0.9 kept 0.1% of the NCI structures, one of 0.5 4%.
double similarityShare(double min_bound, double max_bound)
{
    auto above = [](double x) {
        double rest = 1.0 - clampShare(x, 0.0, 1.0);
        return 0.5 * rest * rest * rest;
    };
    return clampShare(above(min_bound) - above(max_bound), 1e-4, 0.5);
}

double defaultShare(SearchKind kind)
{
    switch (kind)
    {
    case KIND_EXACT:
    case KIND_REXACT:
        return 0.001;
    case KIND_GROSS:
        return 0.01;
    case KIND_MASS_LESS:
    case KIND_MASS_GREATER:
        return DEFAULT_INEQ_SEL;
    default:
        return 0.05;
    }
}

double floatField(Datum value, Oid type)
{
    if (type == FLOAT4OID)
        return DatumGetFloat4(value);
    if (type == FLOAT8OID)
        return DatumGetFloat8(value);
    return -1.0;
}

// The share of the constant query value kept by a search of the kind.
double queryShare(Oid function, SearchKind kind, Node* query)
{
    Datum fields[4];
    Oid types[4];
    int count = queryFields(query, fields, types, 4);
    if (kind == KIND_SUB && count >= 1 && types[0] == TEXTOID)
    {
        text* value = DatumGetTextPP(fields[0]);
        int bits = cachedFingerprintBits(function, VARDATA_ANY(value), VARSIZE_ANY_EXHDR(value));
        if (bits >= 0)
            return substructureShare(bits);
    }
    if (kind == KIND_GROSS && count >= 1 && types[0] == TEXTOID)
    {
        char* sign = TextDatumGetCString(fields[0]);
        return strcmp(sign, "=") == 0 ? 0.001 : 0.1;
    }
    if (kind == KIND_SIM && count >= 2)
    {
        double min_bound = floatField(fields[0], types[0]), max_bound = floatField(fields[1], types[1]);
        if (min_bound >= 0 && max_bound >= 0)
            return similarityShare(min_bound, max_bound);
    }
    return defaultShare(kind);
}

// Strategies whose scans read the shadow tables instead of screening:
// exact (2 for molecules and reactions), gross formula (4) and mass (5, 6).
bool isShadowStrategy(int strategy)
{
    return strategy == 2 || strategy == 4 || strategy == 5 || strategy == 6;
}

// The partial index's predicate clauses that the quals do not imply, ahead
// of the quals.
List* add_predicate_to_quals(IndexOptInfo* index, List* indexQuals)
{
    if (index->indpred == NIL)
        return indexQuals;
    List* predExtraQuals = NIL;
    ListCell* cell;
    foreach (cell, index->indpred)
    {
        Node* predQual = (Node*)lfirst(cell);
        List* oneQual = list_make1(predQual);
        if (!predicate_implied_by(oneQual, indexQuals, false))
            predExtraQuals = list_concat(predExtraQuals, oneQual);
    }
    return list_concat(predExtraQuals, indexQuals);
}

// The scan's startup (everything before the first candidate: set-up and
// screening or the shadow statement) and total cost, its selectivity and
// the index pages it reads.
void vorzoCostEstimate(PlannerInfo* root, IndexPath* path, Cost* indexStartupCost, Cost* indexTotalCost,
                       Selectivity* indexSelectivity, double* indexCorrelation, double* indexPages)
{
    IndexOptInfo* index = path->indexinfo;
    List* indexQuals = get_quals_from_indexclauses(path->indexclauses);
    List* selectivityQuals = add_predicate_to_quals(index, indexQuals);
    *indexSelectivity = clauselist_selectivity(root, selectivityQuals, index->rel->relid, JOIN_INNER, NULL);

    bool screened = false, shadow = false, shadow_scan = false;
    ListCell* cell;
    foreach (cell, path->indexclauses)
    {
        IndexClause* clause = (IndexClause*)lfirst(cell);
        Expr* expr = clause->rinfo->clause;
        if (!IsA(expr, OpExpr))
            continue;
        int strategy = get_op_opfamily_strategy(((OpExpr*)expr)->opno, index->opfamily[clause->indexcol]);
        if (isShadowStrategy(strategy))
        {
            shadow = true;
            // Formula and mass conditions filter the whole shadow table.
            shadow_scan = shadow_scan || strategy != 2;
        }
        else
            screened = true;
    }

    double structures = index->tuples > 1 ? index->tuples : 1;
    double matches = *indexSelectivity * structures;
    double sections = ceil(structures / SECTION_STRUCTURES);
    double section_structures = structures < SECTION_STRUCTURES ? structures : SECTION_STRUCTURES;
    double page_cost = seq_page_cost + 1000 * cpu_operator_cost;
    double startup = SCAN_SETUP_COST, pages = 1, candidates = 0;
    if (screened)
    {
        double section_pages = SECTION_FIXED_PAGES + PAGES_PER_DOUBLING * log2(1 + section_structures);
        startup += sections * section_pages * page_cost;
        pages += sections * section_pages;
        candidates = 2 * matches + sections;
    }
    if (shadow)
    {
        startup += SHADOW_STATEMENT_COST;
        if (shadow_scan)
            startup += structures * (cpu_tuple_cost + 4 * cpu_operator_cost) + structures / 200 * seq_page_cost;
        if (!screened)
            candidates = matches + 1;
    }
    if (candidates > structures)
        candidates = structures;
    pages += candidates / 20;

    // The query values of the quals are evaluated once, the operators never:
    // the index answers them.
    foreach (cell, indexQuals)
    {
        Node* qual = (Node*)lfirst(cell);
        if (!IsA(qual, OpExpr) || list_length(((OpExpr*)qual)->args) != 2)
            continue;
        QualCost argument_cost;
        cost_qual_eval_node(&argument_cost, (Node*)lsecond(((OpExpr*)qual)->args), root);
        startup += argument_cost.startup + argument_cost.per_tuple;
    }

    *indexStartupCost = startup;
    *indexTotalCost = startup + candidates * CANDIDATE_MATCH_COST;
    // Hits come in the order the structures were stored: the table's order
    // after a build.
    *indexCorrelation = -1.0;
    *indexPages = pages;
}
} // namespace

void vorzo_costestimate101(PlannerInfo* root, IndexPath* path, double, Cost* indexStartupCost, Cost* indexTotalCost,
                           Selectivity* indexSelectivity, double* indexCorrelation, double* indexPages)
{
    vorzoCostEstimate(root, path, indexStartupCost, indexTotalCost, indexSelectivity, indexCorrelation, indexPages);
}

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_costestimate);
PGDLLEXPORT Datum vorzo_costestimate(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(vorzo_matchsel);
PGDLLEXPORT Datum vorzo_matchsel(PG_FUNCTION_ARGS);
}

// The same estimate as a function of the server's function-call
// convention: planner info, index path, loop count and the four outputs.
Datum vorzo_costestimate(PG_FUNCTION_ARGS)
{
    PlannerInfo* root = (PlannerInfo*)PG_GETARG_POINTER(0);
    IndexPath* path = (IndexPath*)PG_GETARG_POINTER(1);
    Cost* indexStartupCost = (Cost*)PG_GETARG_POINTER(3);
    Cost* indexTotalCost = (Cost*)PG_GETARG_POINTER(4);
    Selectivity* indexSelectivity = (Selectivity*)PG_GETARG_POINTER(5);
    double* indexCorrelation = (double*)PG_GETARG_POINTER(6);
    double pages = 0;
    vorzoCostEstimate(root, path, indexStartupCost, indexTotalCost, indexSelectivity, indexCorrelation, &pages);
    PG_RETURN_VOID();
}

// The restriction estimator of the search operators: the share of rows a
// search keeps. A substructure query with a constant value is judged by
// its fingerprint; other constant queries by their comparison sign or
// similarity bounds; the rest by a fixed share of their kind.
Datum vorzo_matchsel(PG_FUNCTION_ARGS)
{
    PlannerInfo* root = (PlannerInfo*)PG_GETARG_POINTER(0);
    Oid op = PG_GETARG_OID(1);
    List* args = (List*)PG_GETARG_POINTER(2);
    int var_relid = PG_GETARG_INT32(3);
    SearchKind kind = kindOfOperator(op);
    double share = defaultShare(kind);
    VariableStatData variable;
    Node* other = NULL;
    bool var_on_left = false;
    if (get_restriction_variable(root, args, var_relid, &variable, &other, &var_on_left))
    {
        if (var_on_left)
            share = queryShare(fcinfo->flinfo->fn_oid, kind, other);
        ReleaseVariableStats(variable);
    }
    PG_RETURN_FLOAT8(clampShare(share, 0.0, 1.0));
}
