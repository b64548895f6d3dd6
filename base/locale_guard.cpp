// Per-thread "C" numeric locale.
#include "base/locale_guard.h"

using namespace tarvic;

// Installs a "C" locale for the calling thread and restores the previous one on destruction.
LocaleGuard::LocaleGuard() : _locale(nullptr), _previous(nullptr)
{
    _locale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    if (_locale != (locale_t)0)
        _previous = uselocale(_locale);
}

LocaleGuard::~LocaleGuard()
{
    if (_locale != (locale_t)0)
    {
        // Switch back first: a locale still in use must not be freed.
        uselocale(_previous);
        freelocale(_locale);
    }
}
