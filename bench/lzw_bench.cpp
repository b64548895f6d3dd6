// Rates of the compressed streams: LZW coding of 100,000 synthetic records
// through one shared (256, 16) dictionary, before and after a save/load round
// trip of the dictionary, and inflating a 10 MB gzip file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "io/gzip_output.h"
#include "io/gzip_scanner.h"
#include "io/lzw_decoder.h"
#include "io/lzw_encoder.h"

using namespace tarvic;

namespace
{

// Builds synthetic records from a fixed seed, codes them through one shared dictionary, decodes
// them and compares the result with the input, so a rate is printed for output that was checked.
// The dictionary carries state between the steps: records must be encoded before they are decoded,
// and decoded with the dictionary that coded them or a reloaded copy of it. The gzip part is
// independent and works on a temporary file. A wrong record ends the process with status 1.
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Records of 200 to 600 bytes shaped like compact structure records: a few
// frequent byte patterns, counts and coordinates.
std::vector<std::string> makeRecords(int count, unsigned int seed)
{
    // The C++ standard fixes this generator's sequence for a given seed, and the code takes plain
    // remainders of it, so equal seeds give equal records with any standard library.
    std::mt19937 rng(seed);
    const char* pieces[] = {"\x01\x06\x00", "\x01\x07\x00", "\x01\x08\x00", "\x02\x01", "\x02\x02", "\x03\x01\x01", "\x04"};
    std::vector<std::string> records;
    records.reserve(count);
    for (int i = 0; i < count; i++)
    {
        size_t len = 200 + rng() % 401;
        std::string r;
        while (r.size() < len)
        {
            if (rng() % 4 == 0)
                r += (char)(rng() % 256);
            else
                r += pieces[rng() % 7];
        }
        // The last piece can run past the length: at 299 of 300 bytes a three-byte piece makes
        // 302, and this cuts it back to 300.
        r.resize(len);
        records.push_back(r);
    }
    return records;
}

// Codes every record into its own array; returns the seconds taken.
double encodeAll(LzwDict& dict, const std::vector<std::string>& records, std::vector<Array<char>>& coded)
{
    // New arrays replace those of an earlier pass before the clock starts, and the vector has its
    // full size because ArrayOutput works on its elements in place.
    coded = std::vector<Array<char>>(records.size());
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < records.size(); i++)
    {
        ArrayOutput out(coded[i]);
        LzwEncoder encoder(dict, out);
        LzwOutput lzw(encoder);
        lzw.write(records[i].data(), (int)records[i].size());
        // Ends this record's codes while the encoder and its output still exist; the next record
        // starts with a new encoder on the same dictionary.
        encoder.finish();
    }
    return secondsSince(start);
}

// Decodes every record and checks it; returns the seconds taken.
double decodeAll(LzwDict& dict, const std::vector<std::string>& records, const std::vector<Array<char>>& coded)
{
    std::string decoded;
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < records.size(); i++)
    {
        BufferScanner in(coded[i]);
        LzwDecoder decoder(dict, in);
        decoded.clear();
        while (!decoder.isEOF())
            decoded += (char)decoder.get();
        if (decoded != records[i])
        {
            fprintf(stderr, "record %d decodes wrong\n", (int)i);
            exit(1);
        }
    }
    return secondsSince(start);
}

long long rawBytes(const std::vector<std::string>& records)
{
    long long raw = 0;
    for (const std::string& r : records)
        raw += (long long)r.size();
    return raw;
}

void report(const char* title, const LzwDict& dict, const std::vector<std::string>& records,
            const std::vector<Array<char>>& coded, double encode_s, double decode_s)
{
    // Both rates are over the uncoded bytes, and the ratio is coded to uncoded: 40 MB coded into
    // 10 MB gives 0.250.
    long long raw = rawBytes(records), packed = 0;
    for (const Array<char>& c : coded)
        packed += c.size();
    double mb = raw / 1e6;
    printf("%s: encode %.1f MB/s, decode %.1f MB/s, ratio %.3f, dictionary %d of 65279 entries\n", title, mb / encode_s,
           mb / decode_s, (double)packed / raw, dict.getSize());
}

void inflateFile()
{
    char path[] = "/tmp/lzw_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
    {
        perror("mkstemp");
        exit(1);
    }
    close(fd);

    const long long size = 10 * 1000 * 1000;
    std::vector<std::string> text = makeRecords(1000, 3);
    {
        FileOutput file(false, "%s", path);
        GZipOutput out(file, 6);
        long long written = 0;
        // Repeats the 1000 records until 10,000,000 bytes are reached; the last one is written
        // whole, so the total can exceed that by up to 599 bytes.
        for (int i = 0; written < size; i = (i + 1) % 1000)
        {
            out.write(text[i].data(), (int)text[i].size());
            written += (long long)text[i].size();
        }
    }

    // Both outputs are destroyed by now, the gzip stream before the file under it, and only then
    // is the file opened for reading.
    Clock::time_point start = Clock::now();
    Array<char> data;
    {
        FileScanner file("%s", path);
        GZipScanner in(file);
        in.readAll(data);
    }
    double s = secondsSince(start);
    unlink(path);
    printf("gzip: inflate %.1f MB/s over %.1f MB\n", data.size() / 1e6 / s, data.size() / 1e6);
}

} // namespace

int main()
{
    try
    {
        std::vector<std::string> records = makeRecords(100000, 1);
        LzwDict dict(256, 16);
        std::vector<Array<char>> coded;
        double encode_s = encodeAll(dict, records, coded);
        double decode_s = decodeAll(dict, records, coded);
        report("lzw", dict, records, coded, encode_s, decode_s);

        Array<char> saved;
        {
            ArrayOutput out(saved);
            dict.save(out);
        }
        LzwDict loaded;
        BufferScanner in(saved);
        loaded.load(in);
        // The stored records decode with the reloaded dictionary; new ones
        // find no loaded pair (a short-form load leaves the chains empty).
        double old_decode_s = decodeAll(loaded, records, coded);
        printf("lzw after save/load (%d bytes): decode of the stored records %.1f MB/s\n", saved.size(),
               rawBytes(records) / 1e6 / old_decode_s);
        // Encoding replaces the coded arrays, so the decode of the stored records has to come
        // before this line.
        encode_s = encodeAll(loaded, records, coded);
        decode_s = decodeAll(loaded, records, coded);
        report("lzw after save/load, coded again", loaded, records, coded, encode_s, decode_s);

        inflateFile();
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }
    return 0;
}
