// KolvoContext: the reaction searchers and the atom-mapping object of one
// context id in one session, bound to the settings context of the same id.
#pragma once

#include "base/exception.h"
#include "search_core/kolvo_aam.h"
#include "search_core/kolvo_exact.h"
#include "search_core/kolvo_substructure.h"

namespace vorzo_core
{

class VorzoContext;

class KolvoContext
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "kolvo context");

    explicit KolvoContext(VorzoContext& context);
    virtual ~KolvoContext();

    KolvoContext(const KolvoContext&) = delete;
    KolvoContext& operator=(const KolvoContext&) = delete;

    // Registry of the calling thread's session, under one process-wide
    // lock. get creates the context (and its settings context) on first
    // use; existing raises when there is none; remove deletes it if present.
    static KolvoContext* get(int id);
    static KolvoContext* existing(int id);
    static void remove(int id);
    // Deletes every context of the session id.
    static void removeSession(unsigned long long session);

    // The session's context ids in ascending order: begin, next, ..., end;
    // all three are 0 when the session has none.
    static int begin();
    static int end();
    static int next(int id);

    int id() const;

    KolvoSubstructure substructure;
    KolvoExact exact;
    KolvoAAM aam;

private:
    static KolvoContext* _get(int id);

    [[maybe_unused]] VorzoContext* _context;
    // The settings context's id, kept so that the registry never reads
    // through _context.
    int _id;
};

} // namespace vorzo_core
