// ZcrLoader: reads the compact reaction container that ZcrSaver writes, and
// its older form.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class Reaction;
class Scanner;

class ZcrLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "ZCR loader");

    explicit ZcrLoader(Scanner& scanner);

    ZcrLoader(const ZcrLoader&) = delete;
    ZcrLoader& operator=(const ZcrLoader&) = delete;

    // A wrong magic leaves the reaction untouched.
    void loadReaction(Reaction& reaction);

protected:
    Scanner& _scanner;
};

} // namespace tarvic
