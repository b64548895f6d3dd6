// RxnfileSaver: writes a reaction as an MDL rxnfile, V2000 or V3000, writing
// the reaction frame itself and every molecule with the molfile writer.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class BaseReaction;
class MolfileSaver;
class Output;
class QueryReaction;
class Reaction;

class RxnfileSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Rxnfile saver");

    explicit RxnfileSaver(Output& output);
    ~RxnfileSaver();

    RxnfileSaver(const RxnfileSaver&) = delete;
    RxnfileSaver& operator=(const RxnfileSaver&) = delete;

    // Text written before a molfile writer error stays in the output.
    void saveReaction(Reaction& reaction);
    void saveQueryReaction(QueryReaction& reaction);
    void saveBaseReaction(BaseReaction& reaction);

    // 0: V2000 unless some molecule needs V3000 (highlighting, or
    // stereocentres that V2000's chiral flag cannot express); 1: V2000;
    // 2: V3000.
    int mode;
    // Program lines without the current date and time.
    bool omit_date;
    bool add_stereo_descriptors;
    bool add_implicit_h;

protected:
    void _saveReaction();
    bool _needsV3000();
    void _writeRxnHeader();
    void _writeReactantsHeader();
    void _writeReactantsFooter();
    void _writeProductsHeader();
    void _writeProductsFooter();
    void _writeCatalystsHeader();
    void _writeCatalystsFooter();
    void _writeRxnFooter();
    void _writeMolHeader();
    void _writeMol(MolfileSaver& saver, int idx);

    Output& _output;
    BaseReaction* _reaction;
    Reaction* _plain_reaction;
    QueryReaction* _query_reaction;
    bool _v2000;
};

} // namespace tarvic
