// Scope guard that makes the calling thread format numbers in the "C" locale.
#ifndef TARVIC_BASE_LOCALE_GUARD_H
#define TARVIC_BASE_LOCALE_GUARD_H

#include <locale.h>

namespace tarvic
{
    // While it lives, the calling thread (only it) formats numbers with the
    // "C" locale's decimal point. When the locale cannot be created it does
    // nothing.
    class LocaleGuard
    {
    public:
        LocaleGuard();
        ~LocaleGuard();
        LocaleGuard(const LocaleGuard&) = delete;
        LocaleGuard& operator=(const LocaleGuard&) = delete;

    private:
        locale_t _locale;
        locale_t _previous;
    };
} // namespace tarvic

#endif
