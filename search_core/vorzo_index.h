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

    // Codes the compact record that a prepare with defer_coding left plain,
    // on the context's dictionary as it is now; the lock as in prepare. An
    // inserting database backend builds its record before it takes the
    // index's writer lock and codes it under that lock, against the
    // dictionary the index holds then.
    virtual void codeRecord(tarvic::OsLock* lock) = 0;

    // The fingerprint is left as the previous record left it.
    bool skip_calculate_fp;
    // With it set, prepare keeps the compact record plain and writes
    // nothing of it to the output; codeRecord codes it.
    bool defer_coding;

protected:
    VorzoContext* _context;
};

} // namespace vorzo_core
