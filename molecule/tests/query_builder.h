// Shorthands for building query trees in tests, and the message of an error.
#pragma once

#include <string>

#include "base/exception.h"
#include "molecule/query_molecule.h"

namespace tarvic
{
namespace query_test
{

using QAtom = QueryMolecule::Atom;
using QBond = QueryMolecule::Bond;
using QM = QueryMolecule;

inline QAtom* num(int n)
{
    return new QAtom(QM::ATOM_NUMBER, n);
}

inline QAtom* charge(int c)
{
    return new QAtom(QM::ATOM_CHARGE, c);
}

inline QBond* order(int o)
{
    return new QBond(QM::BOND_ORDER, o);
}

// The message of the toolkit error f raises, or "" when it raises none.
template <typename F>
std::string errorOf(F f)
{
    try
    {
        f();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

} // namespace query_test
} // namespace tarvic
