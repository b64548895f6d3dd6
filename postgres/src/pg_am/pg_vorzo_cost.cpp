// The cost estimate of the access method: a fixed total cost of 1.0, with
// the selectivity from the server's clause estimators and a startup cost
// from the cost of the qualification's arguments.
#include "pg_am/pg_vorzo_am.h"

extern "C" {
#include "optimizer/cost.h"
#include "optimizer/optimizer.h"
#include "optimizer/pathnode.h"

#include "utils/selfuncs.h"
}

namespace
{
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

void genericcostestimate92(PlannerInfo* root, IndexPath* path, Cost* indexStartupCost, Cost* indexTotalCost,
                           Selectivity* indexSelectivity, double* indexCorrelation)
{
    IndexOptInfo* index = path->indexinfo;
    List* indexQuals = get_quals_from_indexclauses(path->indexclauses);
    List* indexOrderBys = path->indexorderbys;
    List* selectivityQuals = add_predicate_to_quals(index, indexQuals);
    *indexSelectivity = clauselist_selectivity(root, selectivityQuals, index->rel->relid, JOIN_INNER, NULL);

    QualCost index_qual_cost;
    cost_qual_eval(&index_qual_cost, indexQuals, root);
    QualCost orderby_cost;
    cost_qual_eval(&orderby_cost, indexOrderBys, root);
    double qual_arg_cost =
        index_qual_cost.startup + index_qual_cost.per_tuple + orderby_cost.startup + orderby_cost.per_tuple;
    double qual_op_cost = cpu_operator_cost * (list_length(indexQuals) + list_length(indexOrderBys));
    qual_arg_cost -= qual_op_cost;
    if (qual_arg_cost < 0)
        qual_arg_cost = 0;
    *indexStartupCost = qual_arg_cost;
    *indexTotalCost = 1.0;
    *indexCorrelation = -1.0;
}
} // namespace

void vorzo_costestimate101(PlannerInfo* root, IndexPath* path, double, Cost* indexStartupCost, Cost* indexTotalCost,
                           Selectivity* indexSelectivity, double* indexCorrelation, double* indexPages)
{
    genericcostestimate92(root, path, indexStartupCost, indexTotalCost, indexSelectivity, indexCorrelation);
    *indexPages = 1.0;
}

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_costestimate);
PGDLLEXPORT Datum vorzo_costestimate(PG_FUNCTION_ARGS);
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
    genericcostestimate92(root, path, indexStartupCost, indexTotalCost, indexSelectivity, indexCorrelation);
    PG_RETURN_VOID();
}
