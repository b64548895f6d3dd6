// VorzoPgCommon::VorzoSessionHandler: the core session of one SQL function
// call, configured from the tables of the schema that holds the function as
// the statement sees them; and setDefaultOptions, a fixed default
// configuration.
#pragma once

#include "base/array.h"
#include "search_core/vorzo_core_c.h"

namespace VorzoPgCommon
{

class VorzoSessionHandler
{
public:
    // Takes the configuration of the function's schema (read once per
    // statement), then opens and configures the session. A failure before
    // the session is allocated leaves no session behind.
    explicit VorzoSessionHandler(unsigned int functionOid);
    virtual ~VorzoSessionHandler();

    VorzoSessionHandler(const VorzoSessionHandler&) = delete;
    VorzoSessionHandler& operator=(const VorzoSessionHandler&) = delete;

    // Makes this session current again, with context 0 selected.
    void refresh();

    void setFunctionName(const char* name);
    // Null until a name was set.
    const char* getFunctionName() const;

    vorzo_session_id getSessionId() const
    {
        return _sessionId;
    }

private:
    vorzo_session_id _sessionId;
    tarvic::Array<char> _functionName;
};

// Pushes the fixed default configuration into the current core session.
void setDefaultOptions();

} // namespace VorzoPgCommon
