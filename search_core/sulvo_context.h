// SulvoContext: the molecule searchers of one context id in one session,
// bound to the settings context of the same id.
#pragma once

#include "base/exception.h"
#include "search_core/sulvo_exact.h"
#include "search_core/sulvo_gross.h"
#include "search_core/sulvo_similarity.h"
#include "search_core/sulvo_substructure.h"
#include "search_core/sulvo_tautomer.h"

namespace vorzo_core
{

class VorzoContext;

class SulvoContext
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "sulvo context");

    explicit SulvoContext(VorzoContext& context);
    virtual ~SulvoContext();

    SulvoContext(const SulvoContext&) = delete;
    SulvoContext& operator=(const SulvoContext&) = delete;

    // Registry of the calling thread's session, under one process-wide
    // lock. get creates the context (and its settings context) on first
    // use; existing raises when there is none; remove deletes it if present.
    static SulvoContext* get(int id);
    static SulvoContext* existing(int id);
    static void remove(int id);
    // Deletes every context of the session id.
    static void removeSession(unsigned long long session);

    // The session's context ids in ascending order: begin, next, ..., end;
    // all three are 0 when the session has none.
    static int begin();
    static int end();
    static int next(int id);

    int id() const;

    // Built in this order, destroyed in the reverse one.
    SulvoSubstructure substructure;
    SulvoSimilarity similarity;
    SulvoExact exact;
    SulvoTautomer tautomer;
    SulvoGross gross;

private:
    static SulvoContext* _get(int id);

    [[maybe_unused]] VorzoContext* _context;
    // The settings context's id, kept so that the registry never reads
    // through _context.
    int _id;
};

} // namespace vorzo_core
