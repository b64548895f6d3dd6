// Reaction conversion and check functions: atom-to-atom mapping, rxnfile,
// reaction CML and SMILES, fingerprints, the compact container and the
// structure check, each a shell around one core call in the session of its
// call site, under the conversion failure rule of the molecule functions.
#include "pg_am/pg_sulvo_utils.h"
#include "pg_am/pg_vorzo_server.h"
#include "search_core/kolvo_convert_c.h"
#include "search_core/vorzo_core_c.h"

using namespace vorzo_pg;

extern "C" {
PG_FUNCTION_INFO_V1(aam);
PGDLLEXPORT Datum aam(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(rxnfile);
PGDLLEXPORT Datum rxnfile(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(rcml);
PGDLLEXPORT Datum rcml(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(checkreaction);
PGDLLEXPORT Datum checkreaction(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(rsmiles);
PGDLLEXPORT Datum rsmiles(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(rfingerprint);
PGDLLEXPORT Datum rfingerprint(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(compactreaction);
PGDLLEXPORT Datum compactreaction(PG_FUNCTION_ARGS);
}

Datum aam(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "aam", [](ConversionCall& call) {
        return call.textResult(kolvoAAM(call.structure(), call.length(), call.stringArgument(1)));
    });
}

Datum rxnfile(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "rxnfile", [](ConversionCall& call) {
        return call.textResult(kolvoRxnfile(call.structure(), call.length()));
    });
}

Datum rcml(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "rcml", [](ConversionCall& call) {
        return call.textResult(kolvoRCML(call.structure(), call.length()));
    });
}

Datum rsmiles(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "rsmiles", [](ConversionCall& call) {
        return call.textResult(kolvoRSMILES(call.structure(), call.length()));
    });
}

// As checkmolecule: SQL NULL means a sound reaction.
Datum checkreaction(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "checkreaction", [](ConversionCall& call) {
        return call.checkResult(kolvoCheckReaction(call.structure(), call.length()));
    });
}

Datum rfingerprint(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "rfingerprint", [](ConversionCall& call) {
        int size = 0;
        const char* bytes = kolvoFingerprint(call.structure(), call.length(), call.stringArgument(1), &size);
        return call.byteaResult(bytes, size);
    });
}

Datum compactreaction(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "compactreaction", [fcinfo](ConversionCall& call) {
        int size = 0;
        const char* bytes = kolvoZCR(call.structure(), call.length(), PG_GETARG_BOOL(1) ? 1 : 0, &size);
        return call.byteaResult(bytes, size);
    });
}
