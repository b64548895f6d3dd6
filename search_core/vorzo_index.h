// VorzoIndex: the index record of one structure, molecule or reaction, as
// the indexing calls and the parallel indexer handle it.
#pragma once

namespace tarvic
{
class OsLock;
class Output;
class Scanner;
} // namespace tarvic

namespace vorzo_core
{

class VorzoContext;

// Records sit by value in arrays that move them with realloc as they grow:
// nothing in a record may point into the record itself.
class VorzoIndex
{
public:
    VorzoIndex();
    virtual ~VorzoIndex();

    VorzoIndex(const VorzoIndex&) = delete;
    VorzoIndex& operator=(const VorzoIndex&) = delete;

    // Binds the settings whose loader flags, fingerprint parameters and
    // dictionary prepare uses; before every prepare.
    void init(VorzoContext& context);

    // Reads one structure from the scanner and fills the record. The lock,
    // when given, guards the context's shared dictionary and is held only
    // while the compact record is written. A failure leaves the fields
    // undefined.
    virtual void prepare(tarvic::Scanner& scanner, tarvic::Output& output, tarvic::OsLock* lock) = 0;

    // The fingerprint is left as the previous record left it.
    bool skip_calculate_fp;

protected:
    VorzoContext* _context;
};

} // namespace vorzo_core
