// Test helper: a cancellation handler that counts the polls of the search
// under test and reports a cancellation from a given poll on, so that a test
// can stop a search midway, or count how often it polls.
#pragma once

#include "base/cancellation_handler.h"

namespace tarvic
{
namespace test
{

class CancelAtPoll : public CancellationHandler
{
public:
    // Polls are counted in *polls; from poll cancel_at on (counted from 1)
    // the search is told to stop, with the given message.
    CancelAtPoll(int* polls, int cancel_at, const char* message = "stop now")
        : _polls(polls), _cancelAt(cancel_at), _message(message)
    {
    }
    bool isCancelled() override
    {
        return ++*_polls >= _cancelAt;
    }
    const char* cancelledRequestMessage() override
    {
        return _message;
    }

private:
    int* _polls;
    int _cancelAt;
    const char* _message;
};

} // namespace test
} // namespace tarvic
