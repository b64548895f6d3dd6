// VorzoPgSessionCache: what a backend keeps from one statement to the next
// for an index it works on, such as a core session that holds the index's
// stored configuration, so that each statement need not set one up again.
// An entry belongs to one file of one index relation and one kind of use:
// a rebuild of the index (REINDEX, TRUNCATE, a concurrent rebuild) gives
// the relation a new file, so the old entry is never found again; the
// server's invalidation of the relation (also by DROP) and the end of the
// backend drop it. An entry is used through a Use, which drops it when an
// exception unwinds through the use or the transaction aborts while it is
// in use: its state may then be half changed. Backend thread only.
#pragma once

class VorzoPgSessionCache
{
public:
    // What the cache keeps; the kind's owner derives its entry from it.
    class Entry
    {
    public:
        Entry();
        virtual ~Entry();

        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        friend class VorzoPgSessionCache;
        unsigned int _relation;
        unsigned int _file;
        int _kind;
        bool _inUse;
        bool _stale;
        unsigned long long _lastUse;
    };

    // Kinds of entries.
    enum Kind
    {
        // The build engine of inserts (VorzoPgBuild).
        INSERT_ENGINE = 1
    };

    // The use of an entry for one call: find() the entry of the index
    // relation and kind, or keep() a new one; the entry stays valid for the
    // life of the Use.
    class Use
    {
    public:
        Use(void* indexRelation, int kind);
        ~Use();

        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        // The entry kept for the relation's file and kind, or null.
        Entry* find();
        // Keeps entry (owned by the cache from now on) in place of any
        // other of the same relation and kind, and uses it.
        Entry* keep(Entry* entry);
        // Drops the used entry now, for instance when its state is found to
        // be inconsistent; find() is null afterwards.
        void drop();

    private:
        void* _relation;
        int _kind;
        Entry* _entry;
        int _uncaught;
    };

    // Drops every entry of the relation (its oid), or all with 0; entries
    // in use are dropped when their use ends.
    static void invalidate(unsigned int relation);

    // Entries kept at most: the least recently used one goes first.
    static const int MAX_ENTRIES = 16;

    // For the server's callbacks: marks the entries of the relation (all
    // with 0) stale, and those in use when the transaction aborts.
    static void _mark(unsigned int relation, bool inUseOnly);

private:
    // Deletes the stale entries that are not in use.
    static void _sweep();
    static void _delete(Entry* entry);
    static void _registerCallbacks();
};
