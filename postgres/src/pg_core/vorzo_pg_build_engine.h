// VorzoPgBuildEngine: what the paged index asks of the build engine that
// fills it: the fingerprint size in bits, the index type and the stored
// form of the compression dictionary.
#pragma once

class VorzoPgBuildEngine
{
public:
    virtual ~VorzoPgBuildEngine()
    {
    }

    virtual int getFpSize() = 0;
    // 1 molecules, 2 reactions.
    virtual int getType() = 0;
    // The dictionary's stored form; the bytes stay the engine's.
    virtual const char* getDictionary(int& size) = 0;
};
