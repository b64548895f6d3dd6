// VorzoPgOwnerScope: runs the statements on an index's shadow tables as the
// tables' owner (the owner of their schema pg_vorzo), in a
// security-restricted operation, with the search path "pg_catalog, pg_temp"
// at a new setting nest level, undone when the scope ends however it ends.
// So the tables stay private to their owner, no caller (the index's owner
// included) can reach them through rights of their own, a change of the
// index's owner leaves them as they are, and nothing the caller put on the
// search path takes part in the statements. The statements are the
// system's own: fixed text, quoted names of tables checked to be the
// index's, and bound values. Statements planned
// in the scope are planned as by default, whatever the caller set for its
// own plans: a caller that disables sequential scans to reach the index
// would otherwise have the shadow statements planned around them and
// compiled by JIT for their inflated cost.
#pragma once

class VorzoPgOwnerScope
{
public:
    // owner is the role's oid. A temporary index gets no security
    // restriction (temporary tables cannot be made under one), only the
    // change of user. planning false leaves the planner settings as they
    // are: for fetches of a statement planned already.
    VorzoPgOwnerScope(unsigned int owner, bool temporary, bool planning = true);
    // For the owner of the index relation's shadow tables.
    explicit VorzoPgOwnerScope(void* indexRelation, bool planning = true);
    ~VorzoPgOwnerScope();

    VorzoPgOwnerScope(const VorzoPgOwnerScope&) = delete;
    VorzoPgOwnerScope& operator=(const VorzoPgOwnerScope&) = delete;

private:
    void _enter(unsigned int owner, bool temporary, bool planning);

    unsigned int _savedUser;
    int _savedContext;
    int _nestLevel;
};
