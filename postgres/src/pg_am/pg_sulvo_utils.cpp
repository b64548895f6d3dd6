// Molecule conversion and check functions: SMILES, canonical SMILES,
// molfile, CML, gross formula, masses, fingerprints, the compact container,
// InChI and InChIKey, the standardized molfile and the structure check,
// each a shell around one core call in the session of its call site; and
// the conversion failure rule they share with the reaction functions.
#include "pg_am/pg_sulvo_utils.h"

#include "base/array.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_core_failure.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using namespace vorzo_pg;

namespace vorzo_pg
{

ConversionCall::ConversionCall(FunctionCallInfo fcinfo, EntryReport& report, const char* name)
    : _fcinfo(fcinfo), _report(report), _name(name), _site(VorzoPgCommon::VorzoCallSite::enter(fcinfo)),
      _bytes(nullptr), _length(0)
{
    _structure.init(PG_GETARG_DATUM(0));
    _bytes = _structure.getText(_length);
}

const char* ConversionCall::structureString()
{
    return _structure.getString();
}

const char* ConversionCall::stringArgument(int i)
{
    FunctionCallInfo fcinfo = _fcinfo;
    _second.init(PG_GETARG_DATUM(i));
    return _second.getString();
}

Datum ConversionCall::textResult(const char* result)
{
    if (result == nullptr)
        return failed();
    VorzoPgText value;
    value.initFromString(result);
    return value.release();
}

Datum ConversionCall::byteaResult(const char* result, int length)
{
    if (result == nullptr)
        return failed();
    VorzoPgText value;
    value.initFromBuffer(result, length);
    return value.release();
}

Datum ConversionCall::checkResult(const char* problem)
{
    if (problem != nullptr)
        return textResult(problem);
    // Null with an error text is a check that could not run (the core's
    // settings check failed, or the time limit stopped it): that is no
    // sound structure.
    const char* error = vorzoGetError();
    if (error != nullptr && error[0] != 0)
    {
        setErrorDetail(_report, "structure: ", _bytes, _length, argumentIsBytea(_fcinfo, 0));
        throw coreFailure(VorzoPgError("%s: %s", _name, error));
    }
    _fcinfo->isnull = true;
    return (Datum)0;
}

Datum ConversionCall::failed()
{
    // The setting is read before the error text and its kind are taken: a
    // failed read (the setting never pushed) leaves 0 and its own text as
    // the error.
    int reject = 0;
    vorzoGetConfigInt("reject_invalid_structures", &reject);
    // A call stopped by its time limit (or a cancel) says nothing about the
    // structure: it fails the statement, as a search stopped so does.
    bool stopped = vorzoGetErrorKind() == VORZO_ERROR_STOPPED;
    Array<char> message;
    VorzoPgCommon::formatText(message, "%s: %s", _name, vorzoGetError());
    bool binary = argumentIsBytea(_fcinfo, 0);
    if (reject > 0 || stopped)
    {
        setErrorDetail(_report, "structure: ", _bytes, _length, binary);
        throw coreFailure(VorzoPgError("%s", message.ptr()));
    }
    char detail[DETAIL_SIZE];
    describeInput(detail, sizeof(detail), "structure: ", _bytes, _length, binary);
    warnWithDetail(message.ptr(), detail);
    _fcinfo->isnull = true;
    return (Datum)0;
}

} // namespace vorzo_pg

extern "C" {
PG_FUNCTION_INFO_V1(smiles);
PGDLLEXPORT Datum smiles(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(cansmiles);
PGDLLEXPORT Datum cansmiles(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(molfile);
PGDLLEXPORT Datum molfile(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(cml);
PGDLLEXPORT Datum cml(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(checkmolecule);
PGDLLEXPORT Datum checkmolecule(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(gross);
PGDLLEXPORT Datum gross(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(getweight);
PGDLLEXPORT Datum getweight(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(getmass);
PGDLLEXPORT Datum getmass(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(fingerprint);
PGDLLEXPORT Datum fingerprint(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(compactmolecule);
PGDLLEXPORT Datum compactmolecule(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(inchi);
PGDLLEXPORT Datum inchi(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(inchikey);
PGDLLEXPORT Datum inchikey(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(standardize);
PGDLLEXPORT Datum standardize(PG_FUNCTION_ARGS);
}

namespace
{
// The masses come as 64-bit floats; a status below 1 is a failure.
Datum massResult(ConversionCall& call, const char* type)
{
    double mass = 0;
    if (sulvoMassD(call.structure(), call.length(), type, &mass) < 1)
        return call.failed();
    return Float8GetDatum(mass);
}
} // namespace

Datum smiles(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "smiles", [](ConversionCall& call) {
        return call.textResult(sulvoSMILES(call.structure(), call.length(), 0));
    });
}

Datum cansmiles(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "cansmiles", [](ConversionCall& call) {
        return call.textResult(sulvoSMILES(call.structure(), call.length(), 1));
    });
}

Datum molfile(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "molfile", [](ConversionCall& call) {
        return call.textResult(sulvoMolfile(call.structure(), call.length()));
    });
}

Datum cml(PG_FUNCTION_ARGS)
{
    return runConversion(
        fcinfo, "cml", [](ConversionCall& call) { return call.textResult(sulvoCML(call.structure(), call.length())); });
}

Datum gross(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "gross", [](ConversionCall& call) {
        return call.textResult(sulvoGross(call.structure(), call.length()));
    });
}

Datum getweight(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "getweight",
                         [](ConversionCall& call) { return massResult(call, call.stringArgument(1)); });
}

Datum getmass(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "getmass", [](ConversionCall& call) { return massResult(call, nullptr); });
}

// The core reports every problem of the molecule as its text, so the
// failure rule never applies: SQL NULL means a sound molecule.
Datum checkmolecule(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "checkmolecule", [](ConversionCall& call) {
        return call.checkResult(sulvoCheckMolecule(call.structure(), call.length()));
    });
}

Datum fingerprint(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "fingerprint", [](ConversionCall& call) {
        int size = 0;
        const char* bytes = sulvoFingerprint(call.structure(), call.length(), call.stringArgument(1), &size);
        return call.byteaResult(bytes, size);
    });
}

Datum compactmolecule(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "compactmolecule", [fcinfo](ConversionCall& call) {
        int size = 0;
        const char* bytes = sulvoZCM(call.structure(), call.length(), PG_GETARG_BOOL(1) ? 1 : 0, &size);
        return call.byteaResult(bytes, size);
    });
}

// The InChI text up to its terminator; the length the core gives is not
// needed.
Datum inchi(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "inchi", [](ConversionCall& call) {
        int size = 0;
        return call.textResult(sulvoInChI(call.structure(), call.length(), call.stringArgument(1), &size));
    });
}

Datum inchikey(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "inchikey",
                         [](ConversionCall& call) { return call.textResult(sulvoInChIKey(call.structureString())); });
}

Datum standardize(PG_FUNCTION_ARGS)
{
    return runConversion(fcinfo, "standardize", [](ConversionCall& call) {
        return call.textResult(sulvoStandardize(call.structure(), call.length(), call.stringArgument(1)));
    });
}
